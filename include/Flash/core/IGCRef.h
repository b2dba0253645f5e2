// IGCRef: the root interface of the display list's object model.
//
// Every display object, symbol prototype, SWL library, clip decoder and fquery
// behaviour object is reached through IGCRef: a reference count and a 16-bit mark
// for the display-object collector (Flash/core/FlashMarkSweep.h). The live classes
// are made from the templates in Flash/core/CGCRef.h, which implement these
// operations; the interfaces themselves hold no data and are never deleted through.
//
// Native holders of collected objects count them with AddRefIfAlive and
// ReleaseIfAlive, which leave alone an object the collector has declared dead.
// boost::intrusive_ptr<IGCRef> (and of any interface derived from it once) counts
// with addRef and release.
// Main thread only; nothing here is atomic or locked. Depends on nothing.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

class IGCRef {
public:
    // The mark of an object the collector has declared dead.
    static constexpr int16_t kDeadMark = 255;

    // Adds one to the count; returns the new count.
    virtual int addRef() = 0;
    virtual int getRefCount() const = 0;
    // Subtracts one; when the count was 1 the object destroys itself. Returns the
    // new count.
    virtual int release() = 0;
    virtual void setMark(int16_t mark) = 0;
    // The mark, sign-extended.
    virtual int getMark() const = 0;
    // Hands every collected object this one references to the collector's write
    // barrier (FlashMarkSweep::writeBarrier).
    virtual void markChildren() = 0;

protected:
    ~IGCRef() = default;
};

// One reference more, unless the object is null or marked dead.
inline void AddRefIfAlive(IGCRef* object) {
    if (object != nullptr && object->getMark() != IGCRef::kDeadMark) {
        object->addRef();
    }
}

// One reference less, unless the object is null or marked dead.
inline void ReleaseIfAlive(IGCRef* object) {
    if (object != nullptr && object->getMark() != IGCRef::kDeadMark) {
        object->release();
    }
}

// The counting hooks of the holding pointers, also of the values that scripts
// hold (the display objects' "hardPtr").
inline void GCAddRef(IGCRef* object) {
    object->addRef();
}

inline void GCRelease(IGCRef* object) {
    object->release();
}

inline void intrusive_ptr_add_ref(IGCRef* object) {
    GCAddRef(object);
}

inline void intrusive_ptr_release(IGCRef* object) {
    GCRelease(object);
}
