// Curve keys the particle tests build their parameters from.
// Depends on: Particles/ParticleParam.h.
#pragma once

#include <vector>

#include "Particles/ParticleParam.h"

namespace particletest {

constexpr float kPi = 3.14159265358979323846f;

// A curve that holds one value over the whole life.
inline std::vector<ParticleParam::Key> Flat(float value) {
    ParticleParam::Key a;
    a.time = 0.0f;
    a.valueLower = a.valueUpper = value;
    ParticleParam::Key b = a;
    b.time = 1.0f;
    return {a, b};
}

}  // namespace particletest
