// Core::LuaValueHolder: a counted native hold on one Lua value, for engine objects
// that must keep a script's value (a function, a table) alive while they live.
//
// The value is kept through a reference in the registry of the main Lua state,
// released when the last intrusive pointer to the holder goes; handles taken with
// get carry references of their own and stay valid after that. A process-wide
// count of live holders is kept for leak checks.
// Creation, get and destruction take the global Lua lock. Depends on RefCounter and
// LuaRef (the registry reference).
#pragma once

#include <atomic>

#include <boost/intrusive_ptr.hpp>
#include <luabind/object_fwd.hpp>

#include "Core/LuaRef.h"
#include "RefCounter.h"

namespace Core {

class LuaValueHolder : public RefCounter {
public:
    using Ptr = boost::intrusive_ptr<LuaValueHolder>;

    static Ptr create(const luabind::object& value);
    // A new handle to the held value (the holder keeps its own reference).
    luabind::object get() const;

    // The number of holders alive in the process.
    static int GetLiveCount();

    ~LuaValueHolder() override;
    LuaValueHolder(const LuaValueHolder&) = delete;
    LuaValueHolder& operator=(const LuaValueHolder&) = delete;

private:
    explicit LuaValueHolder(const luabind::object& value);

    LuaRef _value;
    static std::atomic<int> _liveCount;
};

}  // namespace Core
