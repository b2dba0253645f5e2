/*
 * Swaps a Lua state's allocator for one that passes each request on to the previous allocator,
 * except the armed growing one, which gets null. AllocationSweep repeats a piece of work with a
 * fresh allocator for each try, moving the failing allocation one further along each time.
 */
#include "Support/FailingAllocator.h"

#include <mutex>

#include "Core/Script.h"

namespace testsupport {

FailingAllocator::FailingAllocator(lua_State* L)
    : _state(L), _original(lua_getallocf(L, &_originalData)) {
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &FailAllocFromLua, 1);
    lua_setglobal(L, "failalloc");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &AllocFailedFromLua, 1);
    lua_setglobal(L, "allocfailed");
    // Installed only after the globals are set, so the closures and globals made here are not
    // counted.
    lua_setallocf(L, &Allocate, this);
}

FailingAllocator::~FailingAllocator() {
    lua_setallocf(_state, _original, _originalData);
    lua_pushnil(_state);
    lua_setglobal(_state, "failalloc");
    lua_pushnil(_state);
    lua_setglobal(_state, "allocfailed");
}

void FailingAllocator::Arm(int n) {
    _countdown = n;
    _failed = false;
}

void* FailingAllocator::Allocate(void* self, void* block, size_t oldSize, size_t newSize) {
    auto* allocator = static_cast<FailingAllocator*>(self);
    // Frees and shrinks pass untouched. After Arm(2), two growing requests pass, the third gets
    // null, and the countdown drops to -1, so later ones pass again.
    if (newSize > oldSize && allocator->_countdown >= 0) {
        if (allocator->_countdown == 0) {
            allocator->_countdown = -1;
            allocator->_failed = true;
            return nullptr;
        }
        --allocator->_countdown;
    }
    return allocator->_original(allocator->_originalData, block, oldSize, newSize);
}

int FailingAllocator::FailAllocFromLua(lua_State* L) {
    auto* allocator = static_cast<FailingAllocator*>(lua_touserdata(L, lua_upvalueindex(1)));
    allocator->Arm(static_cast<int>(luaL_checkinteger(L, 1)));
    return 0;
}

int FailingAllocator::AllocFailedFromLua(lua_State* L) {
    auto* allocator = static_cast<FailingAllocator*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushboolean(L, allocator->Failed());
    return 1;
}

bool AllocationSweep::Next() {
    // _failed starts true, so the first call always returns true.
    if (!_failed || _tries >= _most) {
        return false;
    }
    ++_tries;
    return true;
}

void AllocationSweep::Run(const std::function<void()>& work) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    FailingAllocator allocator(_state);
    // Try 1 arms 0, failing the first growing allocation; try k fails the k-th.
    allocator.Arm(_tries - 1);
    work();
    _failed = allocator.Failed();
}

}  // namespace testsupport
