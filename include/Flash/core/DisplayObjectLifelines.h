// DisplayObjectLifelines: the lifelines (Utils/Lifeline.h) of display objects, for
// values that must not keep their object alive yet must never reach it once it is
// gone (the plain Lua values of display objects,
// Flash/bindings/DisplayObjectLuaValue.h).
//
// The display interfaces hold no data and their operations keep a fixed order, so
// an object's lifeline is not a member: it is found by the object's address in a
// table, made on first request. Every display object ends its lifeline when its
// destructor runs (FlashDisplayObject<T> calls ForgetObject), which also takes it
// out of the table: a new object that later gets the same address gets a new
// lifeline, and values of the old one keep answering "gone". What a destruction
// costs: while no live object has a lifeline, one test of the table's size; once
// any has one, every destruction looks its address up in the table (a hash of the
// address and a walk of one bucket), also for objects that never had a lifeline.
// Main thread only; nothing here is atomic or locked. Depends on Lifeline.
#pragma once

#include <cstddef>

#include "Utils/Lifeline.h"

class IFlashDisplayObject;

class DisplayObjectLifelines {
public:
    // The lifeline of a live object, with one count for the caller.
    static Lifeline* Acquire(const IFlashDisplayObject* object);

    // Called by a display object's destructor: its lifeline, if it has one, ends.
    static void ForgetObject(const IFlashDisplayObject* object) {
        if (_objectCount != 0) {
            ForgetListedObject(object);
        }
    }

    // The number of live objects that have a lifeline.
    static size_t GetObjectCount() { return _objectCount; }

private:
    static void ForgetListedObject(const IFlashDisplayObject* object);

    static inline size_t _objectCount = 0;
};
