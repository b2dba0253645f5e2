// Curve over normalised time 0 to 1 through keys with their own in and out
// tangents; the particle systems drive parameters over a lifetime with it.
//
// Add the keys, call Prepare, then evaluate. Evaluation caches the last segment
// found (consecutive times are usually close), so a spline is not to be evaluated
// from two threads at once. Depends on the checks and the Hermite segment.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Spline/Hermite.h"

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
    // Inline: particles evaluate their splines every frame.
    inline float GetValue(float t) const;
    // The slope per unit of the segment's own parameter (not divided by the
    // segment's duration); 0 with fewer than two keys and outside the keys' span.
    float GetDerivative(float t) const;

    size_t KeyCount() const { return _keys.size(); }

    // Bytes held by the spline and its key storage.
    size_t MemorySize() const;

private:
    // The index i of the segment (key i - 1 to key i) holding t, searched from
    // the cached one and kept within the keys; needs at least two keys.
    inline size_t FindSegment(float t) const;

    std::vector<Key> _keys;
    mutable uint16_t _segment = 1;
};

inline size_t KeySpline::FindSegment(float t) const {
    const size_t last = _keys.size() - 1;
    size_t i = std::min<size_t>(std::max<size_t>(_segment, 1), last);
    const float a = t + 0.0001f;
    while (i > 1 && _keys[i - 1].time > a) {
        --i;
    }
    while (i < last && a > _keys[i].time) {
        ++i;
    }
    _segment = static_cast<uint16_t>(std::min<size_t>(i, 0xFFFF));
    return i;
}

inline float KeySpline::GetValue(float t) const {
    if (_keys.empty()) {
        return 0.0f;
    }
    if (_keys.size() == 1) {
        return _keys.front().value;
    }
    if (t < 0.0001f) {
        _segment = 1;
        return _keys.front().value;
    }
    if (t > 0.9999f) {
        _segment = 1;
        return _keys.back().value;
    }
    if (t <= _keys.front().time) {
        return _keys.front().value;
    }
    if (t >= _keys.back().time) {
        return _keys.back().value;
    }
    const size_t i = FindSegment(t);
    const Key& k0 = _keys[i - 1];
    const Key& k1 = _keys[i];
    const float T = k1.time - k0.time;
    if (!(T > 0.0f)) {
        return k1.value;
    }
    const float u = (t - k0.time) / T;
    return spline::Hermite(k0.value, k1.value, k0.outTangent * T, k1.inTangent * T, u);
}
