// Methods of a bound class written as free functions of the object: the object
// arrives as a pointer, and luabind converts nil to a null pointer for a pointer
// parameter. A script that calls such a method with '.' where ':' was meant
// (obj.getChildByName(nil, "x")) would run native code through null.
//
// Bind such a function as NonNilSelf<&Function> instead of &Function: the
// object then crosses as a LuaSelf, whose converter raises the Lua error
// "<name>: self is nil" for nil (the name luabind registered the running
// function under) before any native call, and takes every other value as the
// pointer converter does (so a value of another class, or a const one, still
// matches no overload). The other parameters are untouched: nil stays a null
// pointer wherever the function accepts one. A global function of one object
// ("getTextFieldContentMetrics") takes it the same way. Member functions need
// none of this: luabind converts their object by reference and refuses nil.
//
// An object argument that a method cannot do without (the other object of
// "applyTransform") crosses the same way as a LuaObject<T, N>, N counting the
// method's arguments from 1 after its object: nil raises "<name>: argument N is
// nil". LuaSelf<T> is LuaObject<T, 0>.
// Depends on Lua and luabind's converters and function objects (read only).
#pragma once

#include <string>
#include <utility>

#include <lua.hpp>
#include <luabind/detail/call.hpp>
#include <luabind/detail/format_signature.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/error.hpp>
#include <luabind/make_function.hpp>

#include "Core/LuaLifelineValue.h"

namespace flashlua {

// An object a method requires: the one it is called on (Position 0) or its
// argument number Position; never null.
template <class T, int Position>
class LuaObject {
public:
    explicit LuaObject(T* object) : _object(object) {}
    T* get() const { return _object; }

private:
    T* _object;
};

// The object a free-function method is called on.
template <class T>
using LuaSelf = LuaObject<T, 0>;

// Raises "<name>: self is nil" (Position 0) or "<name>: argument <Position> is
// nil" for the luabind function running in L, as a Lua error once luabind has
// unwound (luabind::error leaves the message on the stack for luabind's handler
// to raise).
[[noreturn]] inline void RaiseNilObject(lua_State* L, int position) {
    std::string name = Core::RunningLuabindFunctionName(L);
    if (name.empty()) {
        name = "method";
    }
    if (position == 0) {
        lua_pushfstring(L, "%s: self is nil", name.c_str());
    } else {
        lua_pushfstring(L, "%s: argument %d is nil", name.c_str(), position);
    }
    throw luabind::error(L);
}

template <auto Function>
struct NonNilSelfMethod;

template <class R, class Self, class... Args, R (*Function)(Self*, Args...)>
struct NonNilSelfMethod<Function> {
    static R Call(LuaSelf<Self> self, Args... args) {
        return Function(self.get(), std::forward<Args>(args)...);
    }
};

// The function to bind in place of Function, a free function whose first
// parameter is the object.
template <auto Function>
constexpr auto NonNilSelf = &NonNilSelfMethod<Function>::Call;

}  // namespace flashlua

namespace luabind {

template <class T, int Position>
struct default_converter<flashlua::LuaObject<T, Position>> {
    typedef flashlua::LuaObject<T, Position> Object;
    typedef boost::mpl::false_ is_native;

    int consumed_args() const { return 1; }

    // nil matches (as the pointer converter scores it) so that its call fails
    // with its own error rather than as a call that fits no overload.
    int match(lua_State* L, detail::by_value<Object>, int index) {
        if (lua_isnil(L, index)) {
            return 0;
        }
        return pointer.match(L, detail::by_pointer<T>(), index);
    }

    Object apply(lua_State* L, detail::by_value<Object>, int index) {
        if (lua_isnil(L, index)) {
            flashlua::RaiseNilObject(L, Position);
        }
        return Object(pointer.apply(L, detail::by_pointer<T>(), index));
    }

    void converter_postcall(lua_State*, detail::by_value<Object>, int) {}

    detail::pointer_converter pointer;
};

namespace detail {

// Signatures in luabind's errors show the object as the pointer it is.
template <class T, int Position>
struct type_to_string<flashlua::LuaObject<T, Position>> {
    static void get(lua_State* L) { type_to_string<T*>::get(L); }
};

}  // namespace detail
}  // namespace luabind
