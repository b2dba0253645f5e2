// KeySpline preparation and evaluation.
#include "Spline/KeySpline.h"

#include <algorithm>

#include "Spline/Hermite.h"
#include "Utils/Checks.h"

void KeySpline::AddKey(float time, float value, float inTangent, float outTangent,
                       bool fixedTangents) {
    Assert(time >= 0 && time <= 1);
    _keys.push_back(Key{value, inTangent, outTangent, time, uint8_t(fixedTangents ? 1 : 0)});
}

void KeySpline::Clear() {
    _keys.clear();
}

void KeySpline::Prepare() {
    auto earlier = [](const Key& a, const Key& b) { return a.time < b.time; };
    // Keys usually come in time order; those are left as they are. (The sort keeps
    // sorted keys where they are too, for short lists and for strictly increasing
    // times, so skipping it changes nothing.)
    const bool sorted = std::is_sorted(_keys.begin(), _keys.end(), earlier) &&
                        (_keys.size() <= 16 || std::adjacent_find(_keys.begin(), _keys.end(),
                                                                  [](const Key& a, const Key& b) {
                                                                      return !(a.time < b.time);
                                                                  }) == _keys.end());
    if (!sorted) {
        std::sort(_keys.begin(), _keys.end(), earlier);
    }
    if (_keys.size() < 2) {
        return;
    }
    if (!_keys.front().fixedTangents) {
        _keys.front().outTangent = 0.0f;
    }
    if (!_keys.back().fixedTangents) {
        _keys.back().inTangent = 0.0f;
    }
    for (size_t i = 1; i + 1 < _keys.size(); ++i) {
        Key& k = _keys[i];
        if (k.fixedTangents) {
            continue;
        }
        const float dt = _keys[i + 1].time - _keys[i - 1].time;
        // Neighbours at one time would give an infinite slope: flat instead.
        const float slope = dt > 0.0f ? (_keys[i + 1].value - _keys[i - 1].value) / dt : 0.0f;
        k.inTangent = slope;
        k.outTangent = slope;
    }
    _segment = 1;
}

float KeySpline::GetDerivative(float t) const {
    if (_keys.size() < 2) {
        return 0.0f;
    }
    if (t < 0.0001f) {
        _segment = 1;
        return _keys.front().outTangent;
    }
    if (t > 0.9999f) {
        return _keys.back().inTangent;
    }
    if (t < _keys.front().time || t > _keys.back().time) {
        return 0.0f;
    }
    const size_t i = FindSegment(t);
    const Key& k0 = _keys[i - 1];
    const Key& k1 = _keys[i];
    const float T = k1.time - k0.time;
    if (!(T > 0.0f)) {
        return 0.0f;
    }
    const float u = (t - k0.time) / T;
    return spline::HermiteDerivative(k0.value, k1.value, k0.outTangent * T, k1.inTangent * T, u);
}

size_t KeySpline::MemorySize() const {
    return _keys.capacity() * sizeof(Key) + sizeof(*this);
}
