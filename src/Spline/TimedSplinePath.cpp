// TimedSplinePath tangents and evaluation.
#include "Spline/TimedSplinePath.h"

#include <algorithm>

#include "Spline/Hermite.h"
#include "Utils/Checks.h"

// Keys are appended unsorted with zero tangents, so Prepare must run before GetValue to sort them
// and fill the tangents; resetting _segment restarts the cached search at the first segment.
void TimedSplinePath::addKey(float time, float value) {
    _keys.push_back(Key{value, value, time, 0.0f, 0.0f});
    _segment = 1;
}

void TimedSplinePath::Prepare(bool closed) {
    std::sort(_keys.begin(), _keys.end(),
              [](const Key& a, const Key& b) { return a.time < b.time; });
    // A closed path repeats the first key at time 1, so the last segment leads back to the
    // starting value.
    if (closed && !_keys.empty()) {
        Key k = _keys.front();
        k.time = 1.0f;
        _keys.push_back(k);
    }
    const size_t n = _keys.size();
    if (n < 2) {
        return;
    }
    // End tangents are the value change times half the time span: values 0 and 2 at times 0 and
    // 0.5 give 2 * 0.5 * 0.5 = 0.5.
    _keys[0].outTangent =
        (_keys[1].value - _keys[0].value) * 0.5f * (_keys[1].time - _keys[0].time);
    _keys[n - 1].inTangent =
        (_keys[n - 1].value - _keys[n - 2].value) * 0.5f * (_keys[n - 1].time - _keys[n - 2].time);
    for (size_t i = 1; i + 1 < n; ++i) {
        // Interior tangents split the central difference by the neighbouring gaps: gaps 0.25 and
        // 0.75 give 0.5m in and 1.5m out, and equal gaps give m on both sides.
        const float m = (_keys[i + 1].value - _keys[i - 1].value) * 0.5f;
        const float dPrev = _keys[i].time - _keys[i - 1].time;
        const float dNext = _keys[i + 1].time - _keys[i].time;
        const float sum = dPrev + dNext;
        // Three keys at one time: weigh both sides equally instead of dividing by 0.
        _keys[i].inTangent = sum != 0.0f ? m * 2 * dPrev / sum : m;
        _keys[i].outTangent = sum != 0.0f ? m * 2 * dNext / sum : m;
    }
}

float TimedSplinePath::GetValue(float x) const {
    const size_t size = _keys.size();
    Assert(size > 1);
    if (size < 2) {
        return size == 0 ? 0.0f : _keys.front().value;
    }
    // The walk starts at the cached segment and moves back, then forward, with a 0.0001 margin.
    // For times 0, 0.5, 1 and x = 0.75 it ends at index 2 with t = 0.5. Past the last key the
    // index is clamped to the last segment and t exceeds 1.
    size_t index = std::min<size_t>(_segment, size);
    if (x < 0.0001f) {
        index = 1;
    }
    while (index != 0 && x - 0.0001f < _keys[index - 1].time) {
        --index;
    }
    while (index < size && x - 0.0001f > _keys[index].time) {
        ++index;
    }
    if (index == 0) {
        index = 1;
    } else if (index == size) {
        index = size - 1;
    }
    _segment = static_cast<uint32_t>(index);

    const Key& k0 = _keys[index - 1];
    const Key& k1 = _keys[index];
    const float dt = k1.time - k0.time;
    if (dt == 0.0f) {
        return k1.value;
    }
    return spline::Hermite(k0.value, k1.value, k0.outTangent, k1.inTangent, (x - k0.time) / dt);
}
