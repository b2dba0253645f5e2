// The main Lua API's part of the screen, layers and widgets: the screen
// ("ScreenImpl"), the layer registry ("GUIManager"), the widget base ("Widget") and
// layers ("Layer"), the edit box ("FTEditBox"), the globals "GUI" and "Screen", and
// the smooth buttons' shared lock-out time ("SetSmoothButtonEnableTime"). Lua holds
// plain pointers to all of them: the engine owns them.
#include <mutex>

#include <luabind/lua_include.hpp>
#include <luabind/luabind.hpp>

#include "Core/GUIManager.h"
#include "Core/Log.h"
#include "Core/LuaApi.h"
#include "Core/LuaRef.h"
#include "Core/Message.h"
#include "Core/Screen.h"
#include "Core/Script.h"
#include "GUI/EditBox.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/SmoothButton.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"

namespace Core {
namespace luaApi {

namespace {

// Places and sizes from scripts are held within the range layer files have
// (GUI::HeldPoint), quietly: a widget a script parks far off the screen stays off
// it, and nothing the widgets make of a place leaves int.

IPoint GetInitPosition(const GUI::Widget& widget) {
    return widget.initPosition;
}

// The read-only place and hit rectangle are read as copies: luabind hands out a
// member of class type as a reference into the widget, whose fields a script could
// then write past the hold and out of step with each other and with the size.
IPoint GetPosition(const GUI::Widget& widget) {
    return widget.position;
}

IRect GetClientRect(const GUI::Widget& widget) {
    return widget.clientRect;
}

void SetInitPosition(GUI::Widget& widget, const IPoint& p) {
    widget.initPosition = GUI::HeldPoint(p);
}

void SetPosition(GUI::Widget& widget, const IPoint& p) {
    widget.setPosition(GUI::HeldPoint(p));
}

void SetClientRect(GUI::Widget& widget, const IRect& r) {
    widget.setClientRect(GUI::HeldRect(r));
}

// The centre is held, and so is the place it gives: the centre minus half a size,
// which C++ code may have made as large as int allows.
void SetCenterPosition(GUI::Widget& widget, const IPoint& p) {
    widget.SetCenterPosition(GUI::HeldPoint(p));
    widget.position = GUI::HeldPoint(widget.position);
}

// Calls an edit box's change callback with the new text on the current Lua state
// (the running script thread's coroutine, else the main state): the state the
// callback was registered from may be a coroutine that has ended since. A value
// that is not a function is not called; a Lua error is reported as the errors of
// layer handlers are and the text stands.
void CallEditBoxChangeCallback(const LuaRef& callback, const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_State* L = Script::GetCurrentState();
    if (L == nullptr) {
        return;
    }
    // The text's push runs in the protected call too: typed by the user, the change
    // reaches Lua from the frame.
    Script::CallProtected(L, [&callback, &text](lua_State* L) {
        const int top = lua_gettop(L);
        callback.Push(L);
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            lua_settop(L, top);
            return;
        }
        Script::PushErrorHandler(L);
        lua_insert(L, -2);
        lua_pushlstring(L, text.data(), text.size());
        if (Script::PcallReported(L, top + 1, 1, 0) != 0) {
            WriteError(Script::ErrorLine("LUA: Error in edit box change callback: ", L, -1));
        }
        lua_settop(L, top);
    });
}

// "SetChangeCallback": the box keeps the value through a counted registry
// reference, which stays valid after the coroutine it came from is gone.
void SetEditBoxChangeCallback(GUI::FTEditBox& box, const luabind::object& value) {
    const LuaRef callback(value);
    box.SetChangeCallback(
        [callback](const std::string& text) { CallEditBoxChangeCallback(callback, text); });
}

void BindScreen(lua_State* L) {
    using namespace luabind;
    typedef ScreenImpl S;
    typedef const std::string& Str;
    module(L)[class_<S>("ScreenImpl")
                  .def("fadeToLayer", (void(S::*)(Layer*, Str, int)) & S::fadeToLayer)
                  .def("fadeToLayer", (void(S::*)(Str, Str, int)) & S::fadeToLayer)
                  .def("fadeToLayerAsync", (void(S::*)(Layer*, Str, int)) & S::fadeToLayerAsync)
                  .def("fadeToLayerAsync", (void(S::*)(Str, Str, int)) & S::fadeToLayerAsync)
                  .def("appendLayer", (void(S::*)(Layer*, Str, int)) & S::appendLayer)
                  .def("appendLayer", (void(S::*)(Str, Str, int)) & S::appendLayer)
                  .def("appendLayerAsync", (void(S::*)(Layer*, Str, int)) & S::appendLayerAsync)
                  .def("appendLayerAsync", (void(S::*)(Str, Str, int)) & S::appendLayerAsync)
                  .def("eliminateLayer", (void(S::*)(Str, int)) & S::eliminateLayer)
                  .def("eliminateLayer", (void(S::*)(Str, Str, int)) & S::eliminateLayer)
                  .def("eliminateLayers", &S::eliminateLayers)
                  .def("popBackgroundUntilLayer", (void(S::*)(Layer*)) & S::popBackgroundUntilLayer)
                  .def("popBackgroundUntilLayer", (void(S::*)(Str)) & S::popBackgroundUntilLayer)
                  .def("pushLayer", (void(S::*)(Layer*)) & S::pushLayer)
                  .def("pushLayer", (void(S::*)(Str)) & S::pushLayer)
                  .def("pushLayerBefore", &S::pushLayerBefore)
                  .def("pushLayerAfter", &S::pushLayerAfter)
                  .def("popLayer", &S::popLayer)
                  .def("setDebugLayer", (void(S::*)(Layer*)) & S::setDebugLayer)
                  .def("setDebugLayer", (void(S::*)(Str)) & S::setDebugLayer)
                  .def("getMainLayerName", &S::getMainLayerName)
                  .def("ProcessMessage", &S::ProcessMessage)
                  .def("Clear", &S::Clear)
                  .def("RemoveLayer", &S::RemoveLayer)
                  .def("StoreSnapShot", &S::StoreSnapShot)
                  .def("LoadSnapShot", &S::LoadSnapShot)
                  .def("isLayerOnScreen", &S::isLayerOnScreen)
                  .def("isLocked", &S::isLocked)
                  .def("Lock", &S::Lock)
                  .def("Unlock", &S::Unlock)
                  .def("GetInactivityTime", &S::GetInactivityTime)
                  .def("ResetInactivityTime", &S::ResetInactivityTime)
                  .def("isLayerAccessible", (bool(S::*)(Layer*)) & S::isLayerAccessible)
                  .def("isLayerAccessible", (bool(S::*)(Str)) & S::isLayerAccessible)
                  .def("GetTopLayer", &S::GetTopLayer)
                  .def("GetSecondLayer", &S::GetSecondLayer)
                  .def("GetLayerNextTo", &S::GetLayerNextTo)
                  .def("GetLayerNameNextTo", &S::GetLayerNameNextTo)
                  .def("getLayersCount", &S::getLayersCount)
                  .def("getLayer", &S::getLayer),
              class_<GUIManager>("GUIManager")
                  .def("getLayer", &GUIManager::getLayer)
                  .def("getLayerAlt", &GUIManager::getLayerAlt)
                  .def("isLayerLoaded", &GUIManager::isLayerLoaded)
                  .def("LoadLayers", &GUIManager::LoadLayers)];
}

void BindGui(lua_State* L) {
    using namespace luabind;
    module(L)[class_<GUI::Widget>("Widget")
                  .def("AcceptMessage", &GUI::Widget::AcceptMessage)
                  .def("QueryState", &GUI::Widget::QueryState)
                  .def("setColor", &GUI::Widget::setColor)
                  .def("getColor", &GUI::Widget::getColor)
                  .def("setVisible", &GUI::Widget::setVisible)
                  .def("isVisible", &GUI::Widget::isVisible)
                  .def("ResetPosition", &GUI::Widget::ResetPosition)
                  .def("setPosition", &SetPosition)
                  .def("getParentPosition", &GUI::Widget::getParentPosition)
                  .def("getChild", &GUI::Widget::getChild)
                  .def("setInitPosition", &GUI::Widget::setInitPosition)
                  .def("SetCenterPosition", &SetCenterPosition)
                  .def("GetCenterPosition", &GUI::Widget::GetCenterPosition)
                  .def("setStatic", &GUI::Widget::setStatic)
                  .def("setClientRect", &SetClientRect)
                  .def_readonly("name", &GUI::Widget::name)
                  .property("position", &GetPosition)
                  .property("clientRect", &GetClientRect)
                  .property("initPosition", &GetInitPosition, &SetInitPosition),
              class_<Layer>("Layer")
                  .enum_("constants")[value("ENABLE_ALL", Layer::ENABLE_ALL),
                                      value("DISABLE_DRAW", Layer::DISABLE_DRAW),
                                      value("DISABLE_UPDATE", Layer::DISABLE_UPDATE)]
                  .def_readonly("name", &Layer::name)
                  .def_readwrite("position", &Layer::position)
                  .def_readwrite("centerRotation", &Layer::centerRotation)
                  .def_readwrite("angleZ", &Layer::angleZ)
                  .def_readwrite("scale", &Layer::scale)
                  .def_readwrite("color", &Layer::color)
                  .def_readwrite("allowDeinit", &Layer::allowDeinit)
                  .def_readwrite("inputDisabled", &Layer::inputDisabled)
                  .def("MouseCancel", &Layer::MouseCancel)
                  .def("AcceptMessage", &Layer::AcceptMessage)
                  .def("BroadcastMessage", &Layer::BroadcastMessage)
                  .def("GetFirstWidget", &Layer::GetFirstWidget)
                  .def("getWidget", &Layer::getWidget)
                  .def("IsWidgetExists", &Layer::IsWidgetExists)
                  .def("UpdateRotateCenter", &Layer::UpdateRotateCenter)
                  .def("SetAllowDeinit", &Layer::SetAllowDeinit)
                  .def("IsAllowDeinit", &Layer::IsAllowDeinit)
                  .def("SetFlags", &Layer::SetFlags)
                  .def("GetFlags", &Layer::GetFlags),
              class_<GUI::FTEditBox, bases<GUI::Widget>>("FTEditBox")
                  .def("SetChangeCallback", &SetEditBoxChangeCallback)];
}

}  // namespace

void RegisterWidgetSettings(lua_State* L) {
    luabind::module(L)[luabind::def("SetSmoothButtonEnableTime", &GUI::SetSmoothButtonEnableTime)];
}

void RegisterGui(lua_State* L) {
    BindScreen(L);
    BindGui(L);

    luabind::globals(L)["GUI"] = &GUIManager::Instance();
    luabind::globals(L)["Screen"] = &ScreenImpl::Instance();
}

}  // namespace luaApi
}  // namespace Core
