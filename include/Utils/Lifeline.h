// Lifeline: a counted cell that says whether an object is still alive, for values
// that refer to the object without owning it (plain Lua values of engine objects,
// Core/LuaLifelineValue.h).
//
// Whoever knows when the object goes ends the lifeline: the object itself through
// a LifelineOwner member (below), or a registry that finds objects' lifelines by
// address where the object can have no such member. Holders ask IsAlive before
// they reach the object. The answer comes from the cell alone, so it stays safe to ask
// after the object's memory has been freed or reused. Holders and the object's
// side each keep a count; the last release frees the cell.
// Not thread-safe: one thread owns both sides. Depends on nothing.
#pragma once

#include <cstdint>

class Lifeline {
public:
    // A live lifeline with one count, the caller's.
    static Lifeline* Create() { return new Lifeline; }

    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    void AddRef() { ++_count; }
    // One count less; the last frees the cell.
    void Release() {
        if (--_count == 0) {
            delete this;
        }
    }

    bool IsAlive() const { return _alive; }
    // The object is gone: IsAlive answers false from now on.
    void End() { _alive = false; }

private:
    Lifeline() = default;
    ~Lifeline() = default;

    uint32_t _count = 1;
    bool _alive = true;
};

// The counting hooks of boost::intrusive_ptr<Lifeline>.
inline void intrusive_ptr_add_ref(Lifeline* lifeline) {
    lifeline->AddRef();
}

inline void intrusive_ptr_release(Lifeline* lifeline) {
    lifeline->Release();
}

// The object's side of its lifeline, as a member of the object: the lifeline is
// made on first request and ends when the member is destroyed with the object. A
// copy of the object is another object: it starts without a lifeline.
class LifelineOwner {
public:
    LifelineOwner() = default;
    LifelineOwner(const LifelineOwner&) {}
    LifelineOwner& operator=(const LifelineOwner&) { return *this; }
    ~LifelineOwner() {
        if (_lifeline != nullptr) {
            _lifeline->End();
            _lifeline->Release();
        }
    }

    // The lifeline, with one count for the caller.
    Lifeline* Acquire() {
        if (_lifeline == nullptr) {
            _lifeline = Lifeline::Create();
        }
        _lifeline->AddRef();
        return _lifeline;
    }

private:
    Lifeline* _lifeline = nullptr;
};
