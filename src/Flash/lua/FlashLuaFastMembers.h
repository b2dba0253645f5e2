// Plain Lua C functions in place of luabind's for a few hot members of a bound
// class (see BindFlashDisplayObjects).
//
// luabind resolves every call of a bound function by scoring each argument
// against each overload and casting self through its class graph, which costs
// several times the native call it leads to. A fast member takes only the one call
// shape that luabind resolves without doubt to the same native call: the member's
// count of arguments, self a value of the class (or of a class derived from it)
// that is neither const nor null, numbers after it. It makes that call itself, and
// turns a C++ exception into a Lua error through luabind's handlers as luabind
// does. Every other call goes on to luabind's own function, kept as the fast
// member's first upvalue, so what a script sees of a call that matches no
// overload (the error, its text, no native call) and of nil and null stays
// luabind's.
//
// Install after the classes are registered: the fast member replaces luabind's
// function in the class and in every class that took it from there (a class
// registered later takes the fast member from its base, as luabind copies a base's
// members). A property keeps its place and luabind's __index and __newindex; its
// getter and setter are replaced.
// Depends on Lua and luabind's class registry and instance internals (read only).
#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/exception_handler.hpp>

namespace flashlua {

// The object of argument 1 when the call has Arity arguments, the first a value
// luabind converts to a non-const Self, the others numbers; null for any other
// call. luabind gives every instance of every class its one instance metatable,
// the fast member's upvalue 2: a userdata with that metatable is what luabind
// takes for an instance (luabind::detail::get_instance tests the same table by its
// tag), and the cast to Self is luabind's own. With an object, that metatable
// stays on the stack above the arguments (results are taken from the top, and
// popping it would cost another call); with null the stack is as it was.
template <class Self, int Arity>
inline Self* FastMemberSelf(lua_State* L) {
    if (lua_gettop(L) != Arity) {
        return nullptr;
    }
    for (int i = 2; i <= Arity; ++i) {
        if (lua_type(L, i) != LUA_TNUMBER) {
            return nullptr;
        }
    }
    auto* instance = static_cast<luabind::detail::object_rep*>(lua_touserdata(L, 1));
    if (instance == nullptr || !lua_getmetatable(L, 1)) {
        return nullptr;
    }
    Self* self = nullptr;
    if (lua_rawequal(L, -1, lua_upvalueindex(2)) && !instance->is_const()) {
        const std::pair<void*, int> cast =
            instance->get_instance(luabind::detail::registered_class<Self>::id);
        self = cast.second >= 0 ? static_cast<Self*>(cast.first) : nullptr;
    }
    if (self == nullptr) {
        lua_settop(L, Arity);
    }
    return self;
}

// Calls luabind's function (the fast member's upvalue) with all the arguments and
// returns all its results.
inline int CallLuabindMember(lua_State* L) {
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// A fast member: Native(L, self) makes the native call on a call of `Arity`
// arguments of the fast shape (arguments 2 to Arity are numbers) and pushes the
// results; any other call is luabind's.
//
// Finding self may throw too: the value of a display object that is gone refuses
// its cast (DisplayObjectLuaValue.h), and the error is luabind's, as for the call.
// luabind's handler passes a Lua error raised meanwhile on unchanged
// (Core/LuaError.h).
template <class Self, int Arity, int (*Native)(lua_State*, Self*)>
int FastMember(lua_State* L) {
    int results = 0;
    bool fast = true;
    bool failed = false;
    try {
        Self* self = FastMemberSelf<Self, Arity>(L);
        if (self == nullptr) {
            fast = false;
        } else {
            results = Native(L, self);
        }
    } catch (...) {
        failed = true;
        luabind::detail::handle_exception_aux(L);
    }
    if (failed) {
        return lua_error(L);
    }
    return fast ? results : CallLuabindMember(L);
}

// Native calls of the shapes the fast members have.
template <class Self, void (Self::*Get)(float&, float&) const>
int PushFloatPair(lua_State* L, Self* self) {
    float a, b;
    (self->*Get)(a, b);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    return 2;
}
template <class Self, void (Self::*Set)(float, float)>
int SetFloatPair(lua_State* L, Self* self) {
    (self->*Set)(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
    return 0;
}
template <class Self, float (*Get)(Self*)>
int PushFloat(lua_State* L, Self* self) {
    lua_pushnumber(L, Get(self));
    return 1;
}
template <class Self, void (*Set)(Self*, float)>
int SetFloat(lua_State* L, Self* self) {
    Set(self, static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

// Pushes the closure of fast with luabind's function (on the top, which it
// replaces) and luabind's instance metatable as its upvalues.
inline void PushFastMember(lua_State* L, lua_CFunction fast) {
    lua_rawgeti(L, LUA_REGISTRYINDEX,
                luabind::detail::class_registry::get_registry(L)->cpp_instance());
    lua_pushcclosure(L, fast, 2);
}

// Pushes the table of members of Self's Lua class.
template <class Self>
void PushClassMembers(lua_State* L) {
    luabind::detail::class_rep* cls =
        luabind::detail::class_registry::get_registry(L)->find_class(typeid(Self));
    if (cls == nullptr) {
        throw std::logic_error(std::string("fast member of an unregistered class ") +
                               typeid(Self).name());
    }
    cls->get_table(L);
}

// Pushes the member `name` of the table at the top, which it must have.
inline void PushRequiredMember(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        throw std::logic_error(std::string("fast member in place of no member: ") + name);
    }
}

// Puts fast (with luabind's method as its first upvalue) in place of the method `name`
// of Self's class and of every class that took that method from it.
template <class Self>
void InstallFastMethod(lua_State* L, const char* name, lua_CFunction fast) {
    PushClassMembers<Self>(L);
    PushRequiredMember(L, name);
    const int luabindMethod = lua_gettop(L);
    lua_pushvalue(L, luabindMethod);
    PushFastMember(L, fast);
    for (const auto& registered : luabind::detail::class_registry::get_registry(L)->get_classes()) {
        registered.second->get_table(L);
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        const bool inherited = lua_rawequal(L, -1, luabindMethod) != 0;
        lua_pop(L, 1);
        if (inherited) {
            lua_pushstring(L, name);
            lua_pushvalue(L, luabindMethod + 1);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 3);
}

// Puts get and set (each with luabind's as its first upvalue) in place of the getter and
// setter of the property `name` of Self's class. The property is one value that
// the derived classes share, so this reaches them too.
template <class Self>
void InstallFastProperty(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
    PushClassMembers<Self>(L);
    PushRequiredMember(L, name);
    if (lua_tocfunction(L, -1) != &luabind::detail::property_tag) {
        throw std::logic_error(std::string("fast property in place of a method: ") + name);
    }
    for (const std::pair<int, lua_CFunction>& accessor :
         {std::make_pair(1, get), std::make_pair(2, set)}) {
        lua_getupvalue(L, -1, accessor.first);
        if (!lua_isfunction(L, -1)) {
            throw std::logic_error(std::string("fast accessor in place of none: ") + name);
        }
        PushFastMember(L, accessor.second);
        lua_setupvalue(L, -2, accessor.first);
    }
    lua_pop(L, 2);
}

}  // namespace flashlua
