// DisplayObjectLink: a display object that native code keeps past the call that
// gave it, without counting it, and never reaches once it is gone.
//
// It holds the object's lifeline (Flash/core/DisplayObjectLifelines.h) beside the
// pointer, so it keeps nothing alive: the collector frees the object as it would
// without the link, and from then on get() answers null and isGone() true, asked
// of the lifeline alone. Set it only while the object surely lives (to an object
// the caller holds or was just handed); null sets "no object".
// Main thread only. Depends on DisplayObjectLifelines.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/DisplayObjectLifelines.h"
#include "Utils/Lifeline.h"

class DisplayObjectLink {
public:
    DisplayObjectLink() = default;

    void reset(IFlashDisplayObject* object = nullptr) {
        if (object == _object) {
            // Also after the end: a live object at the old address has a new lifeline.
            if (object == nullptr || _lifeline->IsAlive()) {
                return;
            }
        }
        _object = object;
        _lifeline.reset(object != nullptr ? DisplayObjectLifelines::Acquire(object) : nullptr,
                        false);
    }

    // The object while it lives; null when none was set or it is gone.
    IFlashDisplayObject* get() const { return isGone() ? nullptr : _object; }

    // Set to an object that has been destroyed since.
    bool isGone() const { return _lifeline != nullptr && !_lifeline->IsAlive(); }

private:
    IFlashDisplayObject* _object = nullptr;
    boost::intrusive_ptr<Lifeline> _lifeline;
};
