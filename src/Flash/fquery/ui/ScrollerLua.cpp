// The Lua method "scroller" (onChanged, options) of "fQueryObject": equips every
// selected object with a scroller made from the option table (each gets a copy of
// the same options) and binds onChanged to its "changed" events.
#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "../FQueryLuaParts.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fquery/ui/Scroller.h"
#include "Utils/Checks.h"

namespace {

using fquery::FQuerySelector;
using fquery::ui::ScrollerOptions;

// options[key] as Lua gives it (metamethods included), in the running call: an
// error raised there (options that cannot be indexed, an __index that raises)
// goes on to the script as it was raised, whatever its value.
luabind::object ScrollerLuaOptionField(const luabind::object& options, const char* key) {
    lua_State* L = options.interpreter();
    options.push(L);
    lua_pushstring(L, key);
    lua_gettable(L, -2);
    luabind::object field(luabind::from_stack(L, -1));
    lua_pop(L, 2);
    return field;
}

// The field converted to T, or the fallback when it is absent or of another type.
template <class T>
T ScrollerLuaOption(const luabind::object& options, const char* key, T fallback) {
    const boost::optional<T> value =
        luabind::object_cast_nothrow<T>(ScrollerLuaOptionField(options, key));
    return value ? *value : fallback;
}

FQuerySelector& ScrollerLuaMethod(FQuerySelector& selection, const luabind::object& onChanged,
                                  const luabind::object& options) {
    if (!fquery_lua::LuaTruth(onChanged)) {
        Halt("scroller callback is nil");
        return selection;
    }
    const ScrollerOptions defaults;
    ScrollerOptions read;
    read.minimum = ScrollerLuaOption(options, "min", defaults.minimum);
    read.maximum = ScrollerLuaOption(options, "max", defaults.maximum);
    read.step = ScrollerLuaOption(options, "step", defaults.step);
    read.initialValue = ScrollerLuaOption(options, "initial", defaults.initialValue);
    read.breakDistance = ScrollerLuaOption(options, "distanceToBreak", defaults.breakDistance);
    read.hardBreak = ScrollerLuaOption(options, "hardBreak", defaults.hardBreak);
    // Made before anything is equipped: a callback that is no function stops the
    // call here with its Lua error.
    const EventManager::Callback handler = fquery_lua::makeHandler(onChanged);
    fquery::ui::CreateScrollers(selection, read);
    return fquery::bind(selection, fquery::EventNames::Changed, handler);
}

}  // namespace

namespace fquery_lua {

void AddScrollerMethods(SelectionClass& selection) {
    using namespace luabind;
    selection.def("scroller", &ScrollerLuaMethod, return_reference_to(_1));
}

}  // namespace fquery_lua
