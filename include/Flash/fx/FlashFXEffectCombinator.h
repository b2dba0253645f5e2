// fx::FlashFXEffectCombinator: the abstract effect that a timed effect
// (fx::FlashFXEffectorLocal, Flash/fx/FXCombinators.h) applies at every update. An
// effect writes one or more display-object properties for a progress t from 0 (the
// start of the run) to 1 (its end). Effects are shared, not copied, by every timed
// effect that runs them, so a value an effect remembers between two applications
// carries over from one run to the next.
// Main thread only. Depends on RefCounter.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"

namespace fx {

class FlashFXEffectCombinator : public virtual RefCounter {
public:
    // Writes the properties for progress t.
    virtual void apply(float t) = 0;
};

using FXEffectPtr = boost::intrusive_ptr<FlashFXEffectCombinator>;

}  // namespace fx
