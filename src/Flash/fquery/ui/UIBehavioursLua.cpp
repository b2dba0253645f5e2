// The Lua methods of "fQueryObject" that equip the selected objects with the base
// UI behaviours and bind the script's callbacks to the events they send:
// "button" (f): "click" -> f; "press" (a, b, c): "click" -> c, "press" -> a,
// "release" -> b; "anchor" (edges). A missing callback (nil or false) is reported
// and the call ends there, neither equipping nor binding anything. Each returns the
// very selection it was called on.
#include <cstdint>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fquery/ui/Anchor.h"
#include "Flash/fquery/ui/Button.h"
#include "Flash/fquery/ui/Pressable.h"
#include "../FQueryLuaParts.h"
#include "Utils/Checks.h"

namespace {

using fquery::FQuerySelector;

// Every callback must be given; the first missing one is reported.
bool UIBehaviourCallbacksGiven(std::initializer_list<const luabind::object*> callbacks) {
    for (const luabind::object* callback : callbacks) {
        if (!fquery_lua::LuaTruth(*callback)) {
            Halt("button callback is nil");
            return false;
        }
    }
    return true;
}

FQuerySelector& FQueryLuaButton(FQuerySelector& s, const luabind::object& onClick) {
    if (!UIBehaviourCallbacksGiven({&onClick})) {
        return s;
    }
    // Made before anything is equipped: a callback that is no function stops the
    // call here with its Lua error.
    const EventManager::Callback click = fquery_lua::makeHandler(onClick);
    fquery::ui::CreateButtons(s);
    return fquery::bind(s, fquery::EventNames::Click, click);
}

FQuerySelector& FQueryLuaPress(FQuerySelector& s, const luabind::object& onPress,
                               const luabind::object& onRelease, const luabind::object& onClick) {
    if (!UIBehaviourCallbacksGiven({&onPress, &onRelease, &onClick})) {
        return s;
    }
    const EventManager::Callback click = fquery_lua::makeHandler(onClick);
    const EventManager::Callback press = fquery_lua::makeHandler(onPress);
    const EventManager::Callback release = fquery_lua::makeHandler(onRelease);
    fquery::ui::CreatePressables(s);
    fquery::bind(s, fquery::EventNames::Click, click);
    fquery::bind(s, fquery::EventNames::Press, press);
    return fquery::bind(s, fquery::EventNames::Release, release);
}

FQuerySelector& FQueryLuaAnchor(FQuerySelector& s, int32_t edges) {
    return fquery::ui::CreateAnchors(s, edges);
}

}  // namespace

namespace fquery_lua {

void AddUIBehaviourMethods(SelectionClass& selection) {
    using namespace luabind;
    const auto self = return_reference_to(_1);
    selection.def("button", &FQueryLuaButton, self)
        .def("press", &FQueryLuaPress, self)
        .def("anchor", &FQueryLuaAnchor, self);
}

}  // namespace fquery_lua
