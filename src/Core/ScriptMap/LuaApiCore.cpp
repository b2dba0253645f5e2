// The main Lua API's part of the scripting core, the application and the log:
// controllers, messages and variable sets, the core's free functions, the message
// manager, time machines and script threads, and their global objects.
#include <luabind/dependency_policy.hpp>
#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <luabind/shared_ptr_converter.hpp>
#include <luabind/yield_policy.hpp>

#include <cstdlib>

#include "Core/ControllerManager.h"
#include "Core/Log.h"
#include "Core/LuaApi.h"
#include "Core/LuaError.h"
#include "Core/LuaLifelineValue.h"
#include "Core/LuaThread.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "Core/ScriptFunctions.h"
#include "Core/TimeMachine.h"
#include "Core/VarlistObjectFactory.h"
#include "GUI/EditBox.h"
#include "GUI/Widget.h"

namespace Core {
namespace luaApi {

namespace {

// The factory's result is shared with Lua: a controller that the script never hands
// to the manager is freed with its last Lua reference.
boost::intrusive_ptr<IController> CreateController(const ControllerFactory& factory,
                                                   const std::string& type,
                                                   VariableSet& variables) {
    return boost::intrusive_ptr<IController>(factory.Create(type, variables));
}

// Hooks of a remote debugger that this engine does not have; scripts may call them.
void DbgServerSend(const luabind::object&) {}
void LuaBreak() {}

void AssertTrue(bool expr) {
    LuaC::ScriptAssert(expr);
}
void AssertWithTitle(bool expr, const std::string& message) {
    LuaC::ScriptAssert(expr, message);
}

// A thread that Lua got as a plain pointer ("Thread") reaches the shared overload
// wrapped by luabind in a stand-in owner; only a really shared thread may be kept.
void AttachFromLua(LuaThread& self, boost::shared_ptr<LuaThread> child) {
    if (child && boost::get_deleter<luabind::detail::shared_ptr_deleter>(child)) {
        self.Attach(child.get());
        return;
    }
    self.Attach(child);
}

// The classes' __tostring: each keeps to the room its text has where it is made (a
// report, a value's text), or to a value's bound when a script calls tostring.
std::string MessageText(const Message& message) {
    return Script::NativeText([&message](size_t room) { return message.ToString(room); });
}
std::string VariableSetText(const VariableSet& set) {
    return Script::NativeText([&set](size_t room) { return set.ToString(room); });
}
std::string ThreadText(const LuaThread& thread) {
    return Script::NativeText([&thread](size_t room) { return thread.ToString(room); });
}

Message& MessageTo(Message& message, const std::string& layer) {
    return message.To(layer);
}
bool MessageIs1(const Message& m, const std::string& publisher) {
    return m.is(publisher);
}
bool MessageIs2(const Message& m, const std::string& publisher, const std::string& data) {
    return m.is(publisher, data);
}
// The message's own set, changed in place. Its value keeps the message's value
// alive (dependency), and the message's lifeline: luabind destroys a message right
// after its finalizer, whatever depends on it, so a set that the finalizer kept
// (or any kept past the message) answers every use with a Lua error.
luabind::object MessageVariables(Message& m, lua_State* L) {
    return Core::LifelineValue(L, &m.getVariables(),
                               boost::intrusive_ptr<Lifeline>(m.AcquireLifeline(), false),
                               "the message is gone (its variables went with it)");
}
std::string MessagePublisher(const Message& m) {
    return m.getPublisher();
}
std::string MessageData(const Message& m) {
    return m.getData();
}
std::string MessageTarget(const Message& m) {
    return m.getTargetLayer();
}

boost::shared_ptr<LuaThread> Spawn1(const luabind::object& f) {
    return ::SpawnLuaThread(f);
}
boost::shared_ptr<LuaThread> Spawn2(const luabind::object& f, const luabind::object& t) {
    return ::SpawnLuaThread(f, t);
}
// The running script thread as a plain value (LuaThread::PlainValue); nil outside
// one.
luabind::object CurrentThread(lua_State* L) {
    LuaThread* thread = ::GetCurrent();
    return thread != nullptr ? thread->PlainValue(L) : luabind::object();
}

void Run1(const luabind::object& f) {
    ::RunLuaThread(f);
}
void Run2(const luabind::object& f, const luabind::object& t) {
    ::RunLuaThread(f, t);
}

void BindControllers(lua_State* L) {
    using namespace luabind;
    module(L)[class_<ControllerManager>("ControllerManager")
                  .def("addController", &ControllerManager::addController),
              class_<ControllerFactory>("TControllerFactory").def("Create", &CreateController),
              class_<IController, boost::intrusive_ptr<IController>>("IController")];
}

void BindMessages(lua_State* L) {
    using namespace luabind;
    module(L)[class_<Message>("Message")
                  .def(constructor<const std::string&>())
                  .def(constructor<const std::string&, int>())
                  .def(constructor<const std::string&, const std::string&>())
                  .def(constructor<const std::string&, const std::string&, int>())
                  .def("is", &MessageIs1)
                  .def("is", &MessageIs2)
                  .def("getPublisher", &MessagePublisher)
                  .def("getData", &MessageData)
                  .def("getIntegerParam", &Message::getIntegerParam)
                  .def("getVariables", &MessageVariables, dependency(result, _1))
                  .def("setTargetLayer", &Message::setTargetLayer)
                  .def("getTargetLayer", &MessageTarget)
                  .def("To", &MessageTo, return_reference_to(_1))
                  .def("__tostring", &MessageText),
              class_<VariableSet>("VariableSet")
                  .def(constructor<>())
                  .def("findName", &VariableSet::findName)
                  .def("eraseName", &VariableSet::eraseName)
                  .def("reset", &VariableSet::reset)
                  .def("setBool", &VariableSet::setBool)
                  .def("setInt", &VariableSet::setInt)
                  .def("setFloat", &VariableSet::setFloat)
                  .def("setString", &VariableSet::setString)
                  .def("setColor", &VariableSet::setColor)
                  .def("setPoint", &VariableSet::setPoint)
                  .def("setFPoint", &VariableSet::setFPoint)
                  .def("setVector3", &VariableSet::setVector3)
                  .def("setWidget", &VariableSet::setWidget)
                  .def("setLuaObject", &VariableSet::setLuaObject)
                  .def("getBool", &VariableSet::getBool)
                  .def("getInt", &VariableSet::getInt)
                  .def("getFloat", &VariableSet::getFloat)
                  .def("getString", &VariableSet::getString)
                  .def("getColor", &VariableSet::getColor)
                  .def("getPoint", &VariableSet::getPoint)
                  .def("getFPoint", &VariableSet::getFPoint)
                  .def("getVector3", &VariableSet::getVector3)
                  .def("getWidget", &VariableSet::getWidget)
                  .def("getLuaObject", &VariableSet::getLuaObject)
                  .def("__tostring", &VariableSetText)];
}

// os.exit of scripts: Lua's own rule for its argument (a number, or none for
// EXIT_SUCCESS; anything else is Lua's "bad argument" error), then the application's
// quit at once with that status.
int ExitFromLua(lua_State* L) {
    LuaC::ExitApplication(static_cast<int>(luaL_optint(L, 1, EXIT_SUCCESS)));
}

void BindFunctions(lua_State* L) {
    // In the table "os", which is also package.loaded.os, in place of Lua's own, whose
    // exit() would run the static destructors without the orderly shutdown.
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &Core::LuaFunction<&ExitFromLua>);
        lua_setfield(L, -2, "exit");
    }
    lua_pop(L, 1);

    using namespace luabind;
    module(L)[def("DbgServerSend", &DbgServerSend), def("LuaBreak", &LuaBreak),
              def("GetFTEditBox", &LuaC::GetFTEditBox), def("getPeriod", &LuaC::getPeriod),
              def("lerp", &LuaC::lerp), def("ease", &LuaC::ease),
              def("SetWindowedMode", &LuaC::ToggleWindowMode),
              def("SetFullscreenMode", &LuaC::ToggleWindowMode),
              def("StopApplication", &LuaC::StopApplication), def("WriteMessage", &::WriteMessage),
              def("WriteDebugMessage", &::WriteDebugMessage), def("WriteError", &::WriteError),
              def("Assert", &AssertTrue), def("Assert", &AssertWithTitle)];
}

void BindMessageManagerAndTimeMachine(lua_State* L) {
    using namespace luabind;
    module(L)[class_<MessageManagerImpl>("MessageManager")
                  .def("putMessage", &MessageManagerImpl::putMessage)
                  .def("ClearAll", &MessageManagerImpl::ClearAll),
              class_<TimeMachine>("TimeMachine")
                  .def("doString", &TimeMachine::doString)
                  .def("doMessage", &TimeMachine::doMessage)
                  .def("cancelJob", &TimeMachine::cancelJob)
                  .def("getState", &TimeMachine::getState)];
}

void BindThreads(lua_State* L) {
    using namespace luabind;
    module(
        L)[class_<LuaThreadManager>("LuaThreadManager")
               .def("isEmpty", &LuaThreadManager::isEmpty)
               .def("TerminateAll", &LuaThreadManager::TerminateAll)
               .def("Pause", &LuaThreadManager::Pause)
               .def("Unpause", &LuaThreadManager::Unpause),
           def("RunLuaThread", &Run1), def("RunLuaThread", &Run2), def("SpawnLuaThread", &Spawn1),
           def("SpawnLuaThread", &Spawn2), def("Thread", &CurrentThread),
           class_<LuaThread, boost::shared_ptr<LuaThread>>("LuaThread")
               .def("GetPtr", &LuaThread::GetPtr)
               .def("Attach", &AttachFromLua)
               .def("Detach", &LuaThread::Detach)
               .def("DetachChildren", &LuaThread::DetachChildren)
               .def("Terminate", &LuaThread::Terminate)
               .def("TerminateChildren", &LuaThread::TerminateChildren)
               .def("Pause", &LuaThread::Pause)
               .def("PauseChildren", &LuaThread::Pause)
               .def("Unpause", &LuaThread::Unpause)
               .def("UnpauseChildren", &LuaThread::Unpause)
               .def("hasChildren", &LuaThread::hasChildren)
               .def("Local", &LuaThread::Local)
               .def("Update", &LuaThread::Update)
               .def("isFinished", &LuaThread::isFinished)
               .def("Wait", &LuaThread::Wait, yield)
               .def("WaitAdd", &LuaThread::WaitAdd)
               .def("SetWait", &LuaThread::SetWait)
               .def("ResetWait", &LuaThread::ResetWait)
               .def("__tostring", &ThreadText)];
    lua_register(L, "Include", &Core::LuaFunction<&Script::IncludeFromLua>);
}

}  // namespace

void RegisterCore(lua_State* L) {
    BindControllers(L);
    BindMessages(L);
    BindFunctions(L);
    BindMessageManagerAndTimeMachine(L);
    BindThreads(L);

    luabind::globals(L)["controlFactory"] = &GetControllerFactory();
    luabind::globals(L)["kernel"] = &ControllerManager::Instance();
    luabind::globals(L)["messageManager"] = &GlobalMessageManager();
    luabind::globals(L)["timeMachine"] = &GlobalTimeMachine();
    luabind::globals(L)["luaThreadManager"] = &GlobalLuaThreadManager();
}

}  // namespace luaApi
}  // namespace Core
