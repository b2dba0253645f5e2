#include "Core/LuaValueHolder.h"

#include <luabind/object.hpp>

namespace Core {

std::atomic<int> LuaValueHolder::_liveCount(0);

LuaValueHolder::LuaValueHolder(const luabind::object& value) : _value(value) {
    ++_liveCount;
}

LuaValueHolder::~LuaValueHolder() {
    // The registry reference goes with the LuaRef, under the Lua lock.
    _value.Reset();
    --_liveCount;
}

LuaValueHolder::Ptr LuaValueHolder::create(const luabind::object& value) {
    return Ptr(new LuaValueHolder(value));
}

luabind::object LuaValueHolder::get() const {
    return _value.ToObject();
}

int LuaValueHolder::GetLiveCount() {
    return _liveCount.load();
}

}  // namespace Core
