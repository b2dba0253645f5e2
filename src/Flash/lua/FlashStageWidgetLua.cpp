// The Lua side of the stage widget: the registrations of the display list's Lua
// API, in their order, and last the widget class "FlashWidget".
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashLuabindUtilities.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/fquery/FQueryLua.h"
#include "Flash/lua/FlashFXLua.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "GUI/Widget.h"

namespace {

FlashRegistrationObserver& TheFlashRegistrationObserver() {
    static FlashRegistrationObserver observer;
    return observer;
}

void RunFlashRegistration(const char* name, void (*registration)(lua_State*), lua_State* L) {
    if (TheFlashRegistrationObserver()) {
        TheFlashRegistrationObserver()(name);
    }
    registration(L);
}

void BindFlashWidgetClass(lua_State* L) {
    using namespace luabind;
    module(L)[class_<FlashStageWidget, GUI::Widget>("FlashWidget")
                  .def("DisplayObject", &FlashStageWidget::DisplayObject)];
}

}  // namespace

void SetFlashRegistrationObserver(FlashRegistrationObserver observer) {
    TheFlashRegistrationObserver() = std::move(observer);
}

void BindFlashStageWidget(lua_State* L) {
    // Later registrations hand display objects to Lua as the classes of the
    // first; the widget class comes last.
    RunFlashRegistration("BindFlashDisplayObjects", &BindFlashDisplayObjects, L);
    RunFlashRegistration("BindFlashFX", &BindFlashFX, L);
    RunFlashRegistration("BindFlashFXSplines", &BindFlashFXSplines, L);
    RunFlashRegistration("BindFlashLuabindUtilities", &BindFlashLuabindUtilities, L);
    RunFlashRegistration("BindFQuery", &BindFQuery, L);
    RunFlashRegistration("FlashWidget", &BindFlashWidgetClass, L);
}
