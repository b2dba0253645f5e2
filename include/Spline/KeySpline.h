// Curve over normalised time 0 to 1 through keys with their own in and out
// tangents; the particle systems drive parameters over a lifetime with it.
//
// Add the keys, call Prepare, then evaluate. Evaluation caches the last segment
// found (consecutive times are usually close), so a spline is not to be evaluated
// from two threads at once. Depends on the checks and the Hermite segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KeySpline {
public:
    struct Key {
        float value;
        float inTangent;        // slope per unit of time arriving at the key
        float outTangent;       // slope per unit of time leaving the key
        float time;             // 0 to 1
        uint8_t fixedTangents;  // Prepare leaves both tangents as given
    };

    // A time outside 0 to 1 is reported; the key is added all the same.
    void AddKey(float time, float value, float inTangent, float outTangent, bool fixedTangents);
    void Clear();
    // Sorts the keys by time and computes the tangents that are not fixed.
    void Prepare();

    // No keys: 0; one key: its value. Times outside the keys' span hold the
    // value of the nearest end key.
    float GetValue(float t) const;
    // The slope per unit of the segment's own parameter (not divided by the
    // segment's duration); 0 with fewer than two keys and outside the keys' span.
    float GetDerivative(float t) const;

    // Bytes held by the spline and its key storage.
    size_t MemorySize() const;

private:
    // The index i of the segment (key i - 1 to key i) holding t, searched from
    // the cached one and kept within the keys; needs at least two keys.
    size_t FindSegment(float t) const;

    std::vector<Key> _keys;
    mutable uint16_t _segment = 1;
};
