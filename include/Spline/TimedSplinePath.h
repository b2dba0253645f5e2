// Spline through keys at arbitrary times, with Catmull-Rom style tangents
// weighted by the neighbouring intervals. Scripts add its keys; the fx easing
// curve evaluates it between the first and the last key's time.
//
// Evaluation caches the last segment found, so a path is not to be evaluated
// from two threads at once. Depends on the checks and the Hermite segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TimedSplinePath {
public:
    struct Key {
        float value;
        float addedValue;  // the value as it was added; kept, not used in evaluation
        float time;
        // Slopes per unit of the segment's own parameter (0 to 1), not per unit of
        // time.
        float inTangent;
        float outTangent;
    };

    // Appends a key with flat tangents; Prepare computes the real ones.
    void addKey(float time, float value);

    // Sorts the keys by time and computes the tangents. Closed: a copy of the
    // first key is appended at time 1.0 first.
    void Prepare(bool closed);

    // Needs at least two keys (fewer is reported: no keys give 0, one key its
    // value). Before the first key the first segment is continued, after the last
    // key the last segment.
    float GetValue(float x) const;

    size_t GetKeyCount() const { return _keys.size(); }

private:
    std::vector<Key> _keys;
    mutable uint32_t _segment = 1;
};
