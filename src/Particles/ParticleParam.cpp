// Instantiation of parameter curves into per-particle splines.
#include "Particles/ParticleParam.h"

#include <cstdint>

#include "Utils/Math.h"

namespace {

// Values closer than this count as equal when checking ranges and constancy.
constexpr float kRangeTolerance = 0.01f;

float Blend(float lower, float upper, float u) {
    if (u < 0.01f) {
        return lower;
    }
    if (u > 0.99f) {
        return upper;
    }
    return lower + (upper - lower) * u;
}

// True when the key has no random spread in value or in either slope.
bool NoRange(const ParticleParam::Key& k) {
    return k.valueUpper < k.valueLower + kRangeTolerance &&
           k.lgradUpper < k.lgradLower + kRangeTolerance &&
           k.rgradUpper < k.rgradLower + kRangeTolerance;
}

// The 16-bit step that varies the keys of one particle's curve.
uint32_t NextKeyStep(uint32_t d) {
    return (d * 19993u + 1u) % 65536u;
}

}  // namespace

bool ParticleParam::IsConstant() const {
    // One key is constant; two keys are when neither has a spread and the first's lower values
    // match the second's upper values within 0.01; three or more never are.
    if (keys.size() == 1) {
        return true;
    }
    if (keys.size() != 2) {
        return false;
    }
    const Key& a = keys[0];
    const Key& b = keys[1];
    return NoRange(a) && NoRange(b) && math::IsEqual(a.valueLower, b.valueUpper, kRangeTolerance) &&
           math::IsEqual(a.lgradLower, b.lgradUpper, kRangeTolerance) &&
           math::IsEqual(a.rgradLower, b.rgradUpper, kRangeTolerance);
}

void ParticleParam::AddKey(KeySpline& spline, const Key& key, float u) const {
    // Value and slopes are scaled by factor, with removal added to the value first.
    spline.AddKey(key.time, (Blend(key.valueLower, key.valueUpper, u) + removal) * factor,
                  factor * Blend(key.lgradLower, key.lgradUpper, u),
                  factor * Blend(key.rgradLower, key.rgradUpper, u), key.fixedGrad);
}

float ParticleParam::Instantiate(KeySpline& spline) const {
    // Gives the curve's value at time 0; an empty curve gives 0 and leaves the spline untouched.
    if (keys.empty()) {
        return 0.0f;
    }
    if (IsConstant()) {
        spline.Clear();
        AddKey(spline, keys[0], math::RandomFloat(0.0f, 1.0f));
    } else {
        // A random 16-bit start per instantiation; e.g. d 1 steps to 19994, giving u of about
        // 0.305.
        uint32_t d = static_cast<uint32_t>(math::RandomInt(0, 65535));
        // Clear keeps the spline's storage, so rebirths reuse it.
        spline.Clear();
        d = NextKeyStep(d);
        float u = d / 65535.0f;
        for (const Key& key : keys) {
            AddKey(spline, key, u);
            // With similar set every key uses the same u, so the particle keeps one position
            // within each key's band; otherwise u changes from key to key.
            if (!similar) {
                d = NextKeyStep(d);
                u = d / 65535.0f;
            }
        }
    }
    spline.Prepare();
    return spline.GetValue(0.0f);
}

size_t ParticleParam::GetMemoryInUse() const {
    return keys.capacity() * sizeof(Key) + sizeof(*this);
}
