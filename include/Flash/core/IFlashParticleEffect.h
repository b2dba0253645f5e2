// IFlashParticleEffect: a particle effect shown as a display object.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Main thread only. Depends on IFlashDisplayObject.
#pragma once

#include <cstdint>

#include "Flash/core/IFlashDisplayObject.h"

class IFlashParticleEffect : public IFlashDisplayObject {
public:
    static constexpr int32_t kInterfaceId = 7;

    virtual bool isEnd() = 0;
    virtual void reset() = 0;
    virtual void finish() = 0;
    virtual void pause() = 0;
    // Lua's "continue" (a C++ keyword).
    virtual void continue_() = 0;

protected:
    ~IFlashParticleEffect() = default;
};
