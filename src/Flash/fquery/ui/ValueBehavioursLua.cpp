// The fQueryObject methods that equip the selected objects with check boxes,
// toggle buttons and radios and bind the script's callbacks to the events they
// send. A missing callback (nil or false) is reported and the call ends without
// equipping or binding anything.
#include <cstdint>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fquery/ui/Checkbox.h"
#include "Flash/fquery/ui/Radio.h"
#include "Flash/fquery/ui/ToggleButton.h"
#include "../FQueryLuaParts.h"
#include "Utils/Checks.h"

namespace {

using fquery::FQuerySelector;

// Equips the selection with the two-state behaviour that create makes, then binds
// the on and off callbacks.
FQuerySelector& ValueBehaviourToggled(FQuerySelector& selection, const luabind::object& on,
                                      const luabind::object& off,
                                      FQuerySelector& (*create)(FQuerySelector&)) {
    if (!fquery_lua::LuaTruth(on) || !fquery_lua::LuaTruth(off)) {
        Halt("button callback is nil");
        return selection;
    }
    // Made before anything is equipped: a callback that is no function stops the
    // call here with its Lua error.
    const EventManager::Callback toggledOn = fquery_lua::makeHandler(on);
    const EventManager::Callback toggledOff = fquery_lua::makeHandler(off);
    create(selection);
    fquery::bind(selection, fquery::EventNames::ToggledOn, toggledOn);
    return fquery::bind(selection, fquery::EventNames::ToggledOff, toggledOff);
}

FQuerySelector& ValueBehaviourCheckbox(FQuerySelector& selection, const luabind::object& on,
                                       const luabind::object& off) {
    return ValueBehaviourToggled(selection, on, off, &fquery::ui::createCheckboxes);
}

FQuerySelector& ValueBehaviourToggleButton(FQuerySelector& selection, const luabind::object& on,
                                           const luabind::object& off) {
    return ValueBehaviourToggled(selection, on, off, &fquery::ui::createToggleButtons);
}

FQuerySelector& ValueBehaviourRadio(FQuerySelector& selection, const luabind::object& onSelected,
                                    int32_t initial) {
    if (!fquery_lua::LuaTruth(onSelected)) {
        Halt("radio callback is nil");
        return selection;
    }
    const EventManager::Callback selected = fquery_lua::makeHandler(onSelected);
    fquery::ui::createRadioGroup(selection, initial);
    return fquery::bind(selection, fquery::EventNames::Selected, selected);
}

}  // namespace

namespace fquery_lua {

void AddValueBehaviourMethods(SelectionClass& selection) {
    using namespace luabind;
    const auto self = return_reference_to(_1);
    selection.def("checkbox", &ValueBehaviourCheckbox, self)
        .def("toggleButton", &ValueBehaviourToggleButton, self)
        .def("radio", &ValueBehaviourRadio, self);
}

}  // namespace fquery_lua
