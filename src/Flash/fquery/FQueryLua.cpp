// BindFQuery: the fquery Lua API in its registration order. Each piece of the
// class "fQueryObject" adds its methods through FQueryLuaParts.h.
#include "Flash/fquery/FQueryLua.h"

#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fquery/fquery.h"
#include "FQueryLuaParts.h"

namespace {

using fquery::FQuerySelector;

FQuerySelector FQueryOfCurrentObject() {
    return FQuerySelector(fquery::currentObject);
}

// The value is not used: true and false both select nothing.
FQuerySelector FQueryOfBoolean(bool) {
    return FQuerySelector();
}

FQuerySelector FQueryOfPath(const std::string& path) {
    return FQuerySelector(fquery::currentObject).children(path);
}

FQuerySelector FQueryOfPathFrom(const std::string& path, IFlashDisplayObject* root) {
    return FQuerySelector(root).children(path);
}

FQuerySelector FQueryOfObject(IFlashDisplayObject* object) {
    return FQuerySelector(object);
}

}  // namespace

void BindFQuery(lua_State* L) {
    using namespace luabind;

    // 1. The factory.
    module(L)[def("fQuery", &FQueryOfCurrentObject), def("fQuery", &FQueryOfBoolean),
              def("fQuery", &FQueryOfPath), def("fQuery", &FQueryOfPathFrom),
              def("fQuery", &FQueryOfObject)];

    // 2. The classes: the event classes, then the selection class.
    module(L)[fquery_lua::EventClasses()];

    fquery_lua::SelectionClass selection("fQueryObject");
    fquery_lua::AddSelectionMethods(selection);
    fquery_lua::AddEventMethods(selection);
    // The UI behaviours' methods are added here.
    fquery_lua::AddUIBehaviourMethods(selection);
    fquery_lua::AddValueBehaviourMethods(selection);
    fquery_lua::AddScrollerMethods(selection);
    module(L)[selection];

    // 3. The handler table.
    fquery_lua::SetHandlerTable(L);

    // 4. "_" is the very function value of "fQuery": rebinding "fQuery" later
    // leaves it alone.
    lua_getglobal(L, "fQuery");
    lua_setglobal(L, "_");

    // 5. The touch event-name constants.
    fquery_lua::SetTouchConstants(L);
}
