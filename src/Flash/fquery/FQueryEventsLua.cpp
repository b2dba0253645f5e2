// The event side of the fquery Lua API: the selection's event methods of
// "fQueryObject", the event classes "FlashEvent", "TouchEvent", "BoolValueEvent" and
// "NumberValueEvent", the handler table "fquery_handlers" and the touch event-name
// constants.
//
// An event handed to a handler is lent for the call (it belongs to whoever sends
// it); a "TouchEvent" made with its constructor belongs to Lua, and may outlive the
// objects it was sent to: once one is gone, reading "target", "currentTarget" or
// "targetName" of it is the Lua error of every value of a gone display object.
// Methods that
// change nothing of the selection but send or bind return the very value they were
// called on.
#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "FQueryLuaParts.h"
#include "Core/LuaLifelineValue.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fx/FXLuaCall.h"

namespace {

using fquery::FQuerySelector;

// "bind" without useCapture.
FQuerySelector& FQueryLuaBind(FQuerySelector& selection, const std::string& type,
                              const luabind::object& function) {
    return fquery_lua::bindFunction(selection, type, function, false);
}

FQuerySelector& FQueryLuaUnbindAll(FQuerySelector& selection) {
    return fquery::unbindAll(selection);
}

FQuerySelector& FQueryLuaSendType(FQuerySelector& selection, const std::string& type) {
    return fquery::send(selection, type);
}

FQuerySelector& FQueryLuaSendEvent(FQuerySelector& selection, FlashEvent& event) {
    return fquery::send(selection, event);
}

FQuerySelector& FQueryLuaCheck(FQuerySelector& selection) {
    return fquery::check(selection);
}
FQuerySelector& FQueryLuaUncheck(FQuerySelector& selection) {
    return fquery::uncheck(selection);
}
FQuerySelector& FQueryLuaEnable(FQuerySelector& selection) {
    return fquery::enable(selection);
}
FQuerySelector& FQueryLuaDisable(FQuerySelector& selection) {
    return fquery::disable(selection);
}

FQuerySelector& FQueryLuaBoolValue(FQuerySelector& selection, bool value) {
    return fquery::value(selection, value);
}
FQuerySelector& FQueryLuaNumberValue(FQuerySelector& selection, double value) {
    return fquery::value(selection, value);
}

bool FQueryLuaQueryBool(FQuerySelector& selection, bool fallback) {
    return fquery::queryBool(selection, fallback);
}
double FQueryLuaQueryNumber(FQuerySelector& selection, double fallback) {
    return fquery::queryNumber(selection, fallback);
}

std::string FQueryLuaEventType(const FlashEvent& event) {
    return event.getType();
}

// The event's objects as scripts read them: a gone one raises.
void RaiseIfGone(bool gone) {
    if (gone) {
        throw Core::LuaValueGone(flashlua::kDisplayObjectGone);
    }
}
IFlashDisplayObject* FQueryLuaEventTarget(const FlashEvent& event) {
    RaiseIfGone(event.isTargetGone());
    return event.getTarget();
}
std::string FQueryLuaEventTargetName(const FlashEvent& event) {
    RaiseIfGone(event.isTargetGone());
    return event.getTargetName();
}
IFlashDisplayObject* FQueryLuaEventCurrentTarget(const FlashEvent& event) {
    RaiseIfGone(event.isCurrentTargetGone());
    return event.getCurrentTarget();
}

void SetFQueryLuaGlobalString(lua_State* L, const char* name, const char* value) {
    lua_pushstring(L, value);
    lua_setglobal(L, name);
}

}  // namespace

namespace fquery_lua {

void AddEventMethods(SelectionClass& selection) {
    using namespace luabind;
    const auto self = return_reference_to(_1);
    selection.def("bind", &bindFunction, self)
        .def("bind", &FQueryLuaBind, self)
        .def("unbind", &unbindFunction, self)
        .def("unbindAll", &FQueryLuaUnbindAll, self)
        .def("send", &FQueryLuaSendType, self)
        .def("send", &FQueryLuaSendEvent, self)
        .def("check", &FQueryLuaCheck, self)
        .def("uncheck", &FQueryLuaUncheck, self)
        .def("enable", &FQueryLuaEnable, self)
        .def("disable", &FQueryLuaDisable, self)
        .def("value", &FQueryLuaNumberValue, self)
        .def("value", &FQueryLuaBoolValue, self)
        .def("queryBool", &FQueryLuaQueryBool)
        .def("queryNumber", &FQueryLuaQueryNumber);
}

luabind::scope EventClasses() {
    using namespace luabind;
    Core::RegisterLuaValueGoneError();
    // The binding layer needs a base class registered before the classes derived
    // from it: "FlashEvent" comes first.
    return class_<FlashEvent>("FlashEvent")
               .property("target", &FQueryLuaEventTarget)
               .property("targetName", &FQueryLuaEventTargetName)
               .property("currentTarget", &FQueryLuaEventCurrentTarget)
               .property("type", &FQueryLuaEventType)
               .def("stopPropagation", &FlashEvent::stopPropagation)
               .def("stopImmediatePropagation", &FlashEvent::stopImmediatePropagation),
           class_<ValueEvent<double>, FlashEvent>("NumberValueEvent")
               .property("value", &ValueEvent<double>::getValue),
           class_<ValueEvent<bool>, FlashEvent>("BoolValueEvent")
               .property("value", &ValueEvent<bool>::getValue),
           class_<TouchEvent, FlashEvent>("TouchEvent")
               .def(constructor<const std::string&, int32_t, float, float>())
               .property("localX", &TouchEvent::getLocalX)
               .property("localY", &TouchEvent::getLocalY)
               .property("globalX", &TouchEvent::getGlobalX)
               .property("globalY", &TouchEvent::getGlobalY)
               .property("touchId", &TouchEvent::getTouchId);
}

void SetHandlerTable(lua_State* L) {
    // A Lua error of a handler reaches the script that sent the event as that error.
    fx::RegisterLuaCallErrorHandler();
    lua_newtable(L);
    lua_setglobal(L, "fquery_handlers");
}

void SetTouchConstants(lua_State* L) {
    SetFQueryLuaGlobalString(L, "TouchBegin", FlashEventNames::TouchBegin);
    SetFQueryLuaGlobalString(L, "TouchEnd", FlashEventNames::TouchEnd);
    SetFQueryLuaGlobalString(L, "TouchCancel", FlashEventNames::TouchCancel);
    SetFQueryLuaGlobalString(L, "TouchMove", FlashEventNames::TouchMove);
    SetFQueryLuaGlobalString(L, "TouchPassiveMove", FlashEventNames::TouchPassiveMove);
    SetFQueryLuaGlobalString(L, "TouchRollOut", FlashEventNames::Rollout);
    SetFQueryLuaGlobalString(L, "TouchRollOver", FlashEventNames::Rollover);
}

}  // namespace fquery_lua
