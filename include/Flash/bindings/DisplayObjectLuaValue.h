// The plain Lua value of a display object: what luabind makes of every
// display-object pointer handed to Lua (results, properties, event targets, query
// elements, globals set from native code).
//
// A plain value holds no count of its object: it stays usable while the display
// list keeps the object alive, and once the object has been destroyed every use
// of it is the Lua error "<function>: the display object is gone (the collector
// freed it)", found from the object's lifeline (Flash/core/DisplayObjectLifelines.h)
// without reading the object (Core/LuaLifelineValue.h). "hardPtr" and the creation
// functions give counted values instead (boost::intrusive_ptr holders), which
// this does not touch.
//
// The converters below are the ones that IFlashDisplayObject.h declares for every
// pointer to a display class (to a const object or not, in a const variable or
// not): include this header wherever such a pointer is handed to luabind. Nil
// converts to null and null to nil.
// Main thread, under the Lua lock. Depends on luabind's pointer converters,
// LuaLifelineValue and DisplayObjectLifelines.
#pragma once

#include <type_traits>

#include <boost/intrusive_ptr.hpp>
#include <lua.hpp>
#include <luabind/detail/policy.hpp>

#include "Core/LuaLifelineValue.h"
#include "Flash/core/DisplayObjectLifelines.h"
#include "Flash/core/IFlashDisplayObject.h"

namespace flashlua {

// What a use of a value whose display object is gone says.
inline constexpr const char* kDisplayObjectGone =
    "the display object is gone (the collector freed it)";

// Pushes the plain value of a display object (nil for null).
template <class T>
void PushDisplayObjectValue(lua_State* L, T* object) {
    boost::intrusive_ptr<Lifeline> lifeline;
    if (object != nullptr) {
        // A concrete class reaches its lifeline part directly; an interface through
        // the object's dynamic type.
        if constexpr (std::is_base_of<DisplayObjectLifelinePart, T>::value) {
            lifeline.reset(const_cast<std::remove_const_t<T>*>(object)->acquireLifeline(), false);
        } else {
            lifeline.reset(DisplayObjectLifelines::Acquire(object), false);
        }
    }
    Core::PushLifelineValue(L, object, std::move(lifeline), kDisplayObjectGone);
}

}  // namespace flashlua

namespace luabind {

// Every pointer to a display class: from Lua as luabind's pointer converters take
// it (the value's holder refuses a gone object), to Lua as a plain value above.
template <class T>
struct default_converter<
    T*, typename std::enable_if<std::is_base_of<IFlashDisplayObject, T>::value>::type>
    : std::conditional<std::is_const<T>::value, detail::const_pointer_converter,
                       detail::pointer_converter>::type {
    using Base = typename std::conditional<std::is_const<T>::value, detail::const_pointer_converter,
                                           detail::pointer_converter>::type;
    using Base::apply;

    void apply(lua_State* L, T* object) { flashlua::PushDisplayObjectValue(L, object); }
};

// The same for a const pointer variable: luabind::object(L, pointer) and
// luabind::push name the converter by the value's own type.
template <class T>
struct default_converter<
    T* const, typename std::enable_if<std::is_base_of<IFlashDisplayObject, T>::value>::type>
    : default_converter<T*> {};

}  // namespace luabind
