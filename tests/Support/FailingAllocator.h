// A Lua state's allocator wrapped so that one allocation can be made to fail, as it
// fails in a state out of memory: Arm(n) makes the n-th growing allocation from
// then on (0: the next one; an allocation grows when it asks for more bytes than
// the block had) return null once; Arm(-1) disarms. Scripts reach it as
// failalloc(n) and allocfailed(), which answers whether the armed allocation has
// failed since the last arming.
// Made and destroyed on the thread that runs Lua, under the Lua lock; the
// allocator and the two globals go with it.
//
// AllocationSweep tries a piece of work once for each growing allocation it makes,
// failing the n-th of them in the n-th try, until a try fails none:
//   testsupport::AllocationSweep sweep(L, 200);
//   while (sweep.Next()) {
//       SCOPED_TRACE(sweep.Name());
//       sweep.Run([&] { ... });
//       ... sweep.Failed() ...
//   }
//   EXPECT_LT(sweep.Tries(), 200);
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

class AllocationSweep {
public:
    // At most `most` tries.
    AllocationSweep(lua_State* L, int most) : _state(L), _most(most) {}

    // Whether another try is due: the first always, then each after a try whose
    // allocation failed, up to the most.
    bool Next();
    // Runs the try's work with a FailingAllocator armed for its allocation, installed
    // for the work alone, under the Lua lock.
    void Run(const std::function<void()>& work);
    // Whether the try's allocation failed (the work reached it).
    bool Failed() const { return _failed; }
    // The tries begun so far.
    int Tries() const { return _tries; }
    // "allocation <n>" for the current try, for SCOPED_TRACE.
    std::string Name() const { return "allocation " + std::to_string(_tries - 1); }

private:
    lua_State* _state;
    int _most;
    int _tries = 0;
    bool _failed = true;
};

}  // namespace testsupport
