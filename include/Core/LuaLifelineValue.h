// Plain Lua values of engine objects that Lua does not own, made safe against the
// object's end: each keeps the object's Lifeline (Utils/Lifeline.h) beside the
// pointer, and once the lifeline has ended every use of the value is the Lua error
// "<function>: <what the value's kind says is gone>" instead of a read of freed
// memory.
//
// Every use of a luabind value goes through its instance holder (as the self of a
// method or property, as an argument, in luabind's operators), and the holder
// here asks the lifeline first: after the end it throws LuaValueGone, which
// luabind turns into the Lua error above (its handler is registered with the
// first such value). Apart from that the value is what luabind makes of a raw
// pointer: of the Lua class of the object's dynamic type where that is
// registered, else of T's; null pushes nil; it counts nothing of the object.
//
// Users: the display objects (Flash/bindings/DisplayObjectLuaValue.h), the
// kinetic scrollers of their scrolling containers, the events lent to handlers,
// and the script threads.
// Main thread, under the Lua lock. Depends on luabind's instance holders and
// Lifeline.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/intrusive_ptr.hpp>
// luabind's instance holder uses these without including them.
#include <boost/mpl/bool.hpp>
#include <lua.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/object.hpp>

#include "Utils/Lifeline.h"

namespace Core {

// Thrown by a use of a value whose lifeline has ended; what() is the value's
// text of what is gone.
class LuaValueGone : public std::exception {
public:
    explicit LuaValueGone(const char* text) : _text(text) {}
    const char* what() const noexcept override { return _text; }

private:
    const char* _text;
};

// The name luabind registered the function running in L under: a luabind
// function, or a C closure standing in for one as its first upvalue (the display
// list's fast members). Empty when there is none (luabind names no property
// accessor and no operator).
std::string RunningLuabindFunctionName(lua_State* L);

// Registers luabind's handler of LuaValueGone, once per process.
void RegisterLuaValueGoneError();

// The instance holder of a plain value of T (perhaps const).
template <class T>
class LifelineValueHolder : public luabind::detail::instance_holder {
public:
    LifelineValueHolder(T* object, boost::intrusive_ptr<Lifeline> lifeline, const char* goneText,
                        luabind::detail::class_id dynamicId, void* dynamicPtr) noexcept
        : instance_holder(std::is_const<T>::value),
          _object(object),
          _lifeline(std::move(lifeline)),
          _goneText(goneText),
          _dynamicId(dynamicId),
          _dynamicPtr(dynamicPtr) {}

    // As luabind's holder of a raw pointer casts, once the lifeline says that the
    // object lives.
    std::pair<void*, int> get(luabind::detail::cast_graph const& casts,
                              luabind::detail::class_id target) const override {
        if (!_lifeline->IsAlive()) {
            throw LuaValueGone(_goneText);
        }
        return casts.cast(const_cast<void*>(static_cast<const void*>(_object)),
                          luabind::detail::registered_class<std::remove_const_t<T>>::id, target,
                          _dynamicId, _dynamicPtr);
    }

    // luabind's adopt: a value that owns nothing has nothing to hand over.
    void release() override {
        throw std::runtime_error("luabind: smart pointer does not allow ownership transfer");
    }

private:
    T* _object;
    boost::intrusive_ptr<Lifeline> _lifeline;
    const char* _goneText;
    luabind::detail::class_id _dynamicId;
    void* _dynamicPtr;
};

// Pushes the plain value of object, kept by lifeline (taken by the caller while
// the object surely lives: Lua may run a collection as it allocates the value),
// whose uses after the lifeline's end raise "<function>: <goneText>" (a string
// that lives for the whole run). Nil for null.
template <class T>
void PushLifelineValue(lua_State* L, T* object, boost::intrusive_ptr<Lifeline> lifeline,
                       const char* goneText) {
    using namespace luabind::detail;
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    RegisterLuaValueGoneError();
    const std::pair<class_id, void*> dynamic = get_dynamic_class(L, object);
    class_rep* cls = get_pointee_class(L, object, dynamic.first);
    if (cls == nullptr) {
        throw std::runtime_error("Trying to use unregistered class");
    }
    object_rep* instance = push_new_instance(L, cls);
    using Holder = LifelineValueHolder<T>;
    void* storage = instance->allocate(sizeof(Holder));
    instance->set_instance(
        new (storage) Holder(object, std::move(lifeline), goneText, dynamic.first, dynamic.second));
}

// The same value as a luabind::object, for a binding to return.
template <class T>
luabind::object LifelineValue(lua_State* L, T* object, boost::intrusive_ptr<Lifeline> lifeline,
                              const char* goneText) {
    PushLifelineValue(L, object, std::move(lifeline), goneText);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

}  // namespace Core
