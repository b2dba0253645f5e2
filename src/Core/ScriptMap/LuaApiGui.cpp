// Lua classes of the widget base ("Widget") and of layers ("Layer"). Lua holds
// plain pointers to both: their layers and the GUI registry own them.
#include "LuaApiParts.h"

#include <luabind/luabind.hpp>

#include "GUI/Widget.h"
#include "Layer/Layer.h"

namespace Core {
namespace luaApi {

namespace {

IPoint GetInitPosition(const GUI::Widget& widget) {
    return widget.initPosition;
}

void SetInitPosition(GUI::Widget& widget, const IPoint& p) {
    widget.initPosition = p;
}

}  // namespace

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
                  .def("setPosition", &GUI::Widget::setPosition)
                  .def("getParentPosition", &GUI::Widget::getParentPosition)
                  .def("getChild", &GUI::Widget::getChild)
                  .def("setInitPosition", &GUI::Widget::setInitPosition)
                  .def("SetCenterPosition", &GUI::Widget::SetCenterPosition)
                  .def("GetCenterPosition", &GUI::Widget::GetCenterPosition)
                  .def("setStatic", &GUI::Widget::setStatic)
                  .def("setClientRect", &GUI::Widget::setClientRect)
                  .def_readonly("name", &GUI::Widget::name)
                  .def_readonly("position", &GUI::Widget::position)
                  .def_readonly("clientRect", &GUI::Widget::clientRect)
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
                  .def("GetFlags", &Layer::GetFlags)];
}

}  // namespace luaApi
}  // namespace Core
