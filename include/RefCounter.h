// Intrusive reference counting for shared engine objects.
//
// Owners hold objects through boost::intrusive_ptr. The count is a plain 16-bit
// word (not atomic): objects cross threads only under a lock of their owner.
// Depends on the checks (Utils/Checks.h).
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "Utils/Checks.h"

namespace details {

class RefCounterBase {
public:
    RefCounterBase() : counter_(0), noDelete_(0) {}
    // A copy is a new object: its count starts at zero.
    RefCounterBase(const RefCounterBase&) : counter_(0), noDelete_(0) {}
    RefCounterBase& operator=(const RefCounterBase&) { return *this; }

    virtual ~RefCounterBase() { Assert(counter_ == 0); }

    // The count at which it saturates: once reached, the object is never destroyed
    // by a release, since the true number of owners is no longer known.
    static constexpr uint16_t kSaturated = 0xffff;

    uint16_t counter_;
    // Non-zero: the last release runs the destructor but leaves the memory to its owner.
    uint16_t noDelete_;
};

}  // namespace details

class RefCounter : public virtual details::RefCounterBase {
public:
    virtual ~RefCounter() {}
};

// Reaching the saturated count is reported once, when it happens; further
// references to a saturated object are not reported again.
inline void intrusive_ptr_add_ref(RefCounter* p) {
    if (p->counter_ < details::RefCounterBase::kSaturated) {
        ++p->counter_;
        Assert(p->counter_ < 0xffff);
    }
}

inline void intrusive_ptr_release(RefCounter* p) {
    Assert(p->counter_ > 0);
    if (p->counter_ == 0 || p->counter_ == details::RefCounterBase::kSaturated) {
        return;
    }
    if (--p->counter_ == 0) {
        if (p->noDelete_ != 0) {
            p->~RefCounter();
        } else {
            delete p;
        }
    }
}
