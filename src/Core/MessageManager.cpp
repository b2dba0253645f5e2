// The message queues and the layer message handlers.
#include "Core/MessageManager.h"

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Log.h"
#include "Core/LuaError.h"
#include "Core/Script.h"
#include "Utils/TextLimits.h"

namespace Core {

namespace {

const char kPostPrefix[] = "post:";
const size_t kPostLength = 5;

bool IsDeferred(const std::string& publisher) {
    return publisher.compare(0, kPostLength, kPostPrefix) == 0;
}

}  // namespace

void MessageManagerImpl::putMessage(const Message& message) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (IsDeferred(message.getPublisher())) {
        _deferred.push_front(message);
    } else {
        _main.push_front(message);
    }
}

void MessageManagerImpl::ProcessPosted() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::deque<Message> stay;
    for (Message& message : _deferred) {
        const std::string& publisher = message._publisher;
        message._publisher =
            publisher.size() > kPostLength ? publisher.substr(kPostLength) : std::string();
        if (IsDeferred(message._publisher)) {
            stay.push_back(message);
        } else {
            _main.push_front(message);
        }
    }
    _deferred.swap(stay);
}

bool MessageManagerImpl::HasMessages() const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return !_main.empty();
}

Message MessageManagerImpl::PopMessage() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_main.empty()) {
        return Message();
    }
    Message message = _main.back();
    _main.pop_back();
    return message;
}

void MessageManagerImpl::ClearAll() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _main.clear();
    _deferred.clear();
}

MessageManagerImpl& GlobalMessageManager() {
    static MessageManagerImpl manager;
    return manager;
}

namespace {

// Looks up the global named by argument 1 and calls it with argument 2, so that an
// error of the lookup (a script that guards its globals) is an error of the call.
int CallNamedGlobal(lua_State* L) {
    lua_pushvalue(L, 1);
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    return 0;
}

// The start of the log line of a handler's failed call, with the handler's name cut
// as a value's text is.
std::string FailedCallHead(const std::string& functionName) {
    return "LUA: Error in call \"" + TextLimits::Cut(functionName, Script::kValueTextLimit) +
           "\": ";
}

}  // namespace

void CallLuaMessageHandler(const std::string& functionName, const Message& message) {
    lua_State* L = Script::GetCurrentState();
    if (!L) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // The handler's errors are reported, never raised, wherever the message comes
    // from: its lookup and the pushes run in a protected call as well. The call's
    // message handler reports an error with the handler's own frames.
    Script::CallProtected(L, [&functionName, &message](lua_State* L) {
        const int top = lua_gettop(L);
        Script::PushErrorHandler(L);
        lua_pushcfunction(L, &Core::LuaFunction<&CallNamedGlobal>);
        lua_pushlstring(L, functionName.data(), functionName.size());
        try {
            luabind::object(L, message).push(L);
        } catch (const std::exception& e) {
            // The Message class is not registered with Lua.
            lua_settop(L, top);
            lua_pushstring(L, e.what());
            Script::ReportLuaError(L, FailedCallHead(functionName) + e.what());
            lua_settop(L, top);
            return;
        }
        if (Script::PcallReported(L, top + 1, 2, 0) != 0) {
            WriteError(Script::ErrorLine(FailedCallHead(functionName), L, -1));
        }
        lua_settop(L, top);
    });
}

}  // namespace Core

void MessageFunc::Call(const Message&) {}

boost::intrusive_ptr<MessageFunc> MessageFunc::Create() {
    return boost::intrusive_ptr<MessageFunc>(new MessageFunc);
}

void LuaHandlerFunc::Call(const Message& message) {
    Core::CallLuaMessageHandler(_functionName, message);
}
