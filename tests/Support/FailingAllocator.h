// A Lua state's allocator wrapped so that one allocation can be made to fail, as it
// fails in a state out of memory: Arm(n) makes the n-th growing allocation from
// then on (0: the next one; an allocation grows when it asks for more bytes than
// the block had) return null once; Arm(-1) disarms. Scripts reach it as
// failalloc(n) and allocfailed(), which answers whether the armed allocation has
// failed since the last arming.
// Made and destroyed on the thread that runs Lua, under the Lua lock; the
// allocator and the two globals go with it.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace testsupport {

class FailingAllocator {
public:
    explicit FailingAllocator(lua_State* L);
    ~FailingAllocator();
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    void Arm(int n);
    bool Failed() const { return _failed; }

private:
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static int FailAllocFromLua(lua_State* L);
    static int AllocFailedFromLua(lua_State* L);

    lua_State* _state;
    lua_Alloc _original;
    void* _originalData = nullptr;
    int _countdown = -1;
    bool _failed = false;
};

}  // namespace testsupport
