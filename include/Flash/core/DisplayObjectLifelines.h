// DisplayObjectLifelines: the lifelines (Utils/Lifeline.h) of display objects, for
// values that must not keep their object alive yet must never reach it once it is
// gone (the plain Lua values of display objects,
// Flash/bindings/DisplayObjectLuaValue.h; DisplayObjectLink).
//
// Each display object holds its own lifeline in its DisplayObjectLifelinePart, a
// base of FlashDisplayObject<T> beside its display interface (the interfaces hold
// no data and their operations keep a fixed order). The cell is made when it is
// first asked for (a script receives the object, a link is set to it) and ends
// when the object is destroyed: a new object that later gets the same address has
// a part of its own, and values of the old one keep answering "gone". What it
// costs: an object nobody asked a lifeline for, one test of a null pointer on its
// destruction; one that has a lifeline, one allocation when it is first asked for
// and the cell's end and release on its destruction.
//
// Acquire finds the part of an object known only by its interface through the
// object's dynamic type: the offset from the whole object to its part is found
// once per type (a dynamic_cast, which searches the class graph) and then read
// from a small table of types.
// Main thread only; nothing here is atomic or locked. Depends on Lifeline.
#pragma once

#include <cstddef>

#include "Utils/Lifeline.h"

class IFlashDisplayObject;

class DisplayObjectLifelinePart {
public:
    DisplayObjectLifelinePart() = default;
    // A copy (an instance made from a prototype) is another object: it starts
    // without a lifeline.
    DisplayObjectLifelinePart(const DisplayObjectLifelinePart&) {}
    DisplayObjectLifelinePart& operator=(const DisplayObjectLifelinePart&) { return *this; }
    // The object is gone: its lifeline, if it has one, ends.
    ~DisplayObjectLifelinePart() {
        if (_lifeline != nullptr) {
            --_objectCount;
            _lifeline->End();
            _lifeline->Release();
        }
    }

    // The object's lifeline, with one count for the caller.
    Lifeline* acquireLifeline() {
        if (_lifeline == nullptr) {
            _lifeline = Lifeline::Create();
            ++_objectCount;
        }
        _lifeline->AddRef();
        return _lifeline;
    }

private:
    friend class DisplayObjectLifelines;

    Lifeline* _lifeline = nullptr;
    static inline size_t _objectCount = 0;
};

class DisplayObjectLifelines {
public:
    // The lifeline of a live object, with one count for the caller.
    static Lifeline* Acquire(const IFlashDisplayObject* object);

    // The number of live objects that have a lifeline.
    static size_t GetObjectCount() { return DisplayObjectLifelinePart::_objectCount; }
};
