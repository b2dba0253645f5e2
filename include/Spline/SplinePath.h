// Spline through evenly spaced keys, each a value and a gradient (Catmull-Rom
// style gradients from CalculateGradient). Scripts build it key by key and read
// it by sector or over the whole path; sector indices from scripts are clamped
// to the path, so no read leaves the keys.
// Depends on the checks and the Hermite segment.
#pragma once

#include <cmath>
#include <vector>

#include "Spline/Hermite.h"
#include "Utils/Checks.h"

template <class T>
class SplinePath {
public:
    struct Key {
        T value;
        T gradient;
    };

    // Appends a key whose value and gradient both start as `value`;
    // CalculateGradient sets the real gradients afterwards.
    void addKey(const T& value) { keys.push_back(Key{value, value}); }

    // Removes the keys and frees their storage.
    void Clear() { std::vector<Key>().swap(keys); }

    // Closed: a copy of the first key is appended (on every call) so that the curve
    // returns to its start.
    void CalculateGradient(bool closed) {
        const size_t n = keys.size();
        if (closed) {
            if (n == 0) {
                return;
            }
            keys.push_back(keys.front());
            // The first key's neighbours: key 1 and, round the loop, the key
            // before the appended copy.
            const T g = (keys[1].value - keys[n - 1].value) * 0.5f;
            keys.front().gradient = g;
            keys.back().gradient = g;
        } else if (n >= 2) {
            keys.front().gradient = keys[1].value - keys[0].value;
            keys.back().gradient = keys[n - 1].value - keys[n - 2].value;
        }
        for (size_t i = 1; i + 1 < keys.size(); ++i) {
            keys[i].gradient = (keys[i + 1].value - keys[i - 1].value) * 0.5f;
        }
    }

    // keys - 1; an empty path is reported and has no sectors.
    int getSectors() const {
        Assert(keys.size() > 0);
        return keys.empty() ? 0 : static_cast<int>(keys.size()) - 1;
    }

    // The value at local parameter t of a sector.
    T getFrame(int sector, float t) const {
        if (keys.size() < 2) {
            return keys.empty() ? T() : keys.front().value;
        }
        const size_t s = ClampSector(sector);
        return spline::Hermite(keys[s].value, keys[s + 1].value, keys[s].gradient,
                               keys[s + 1].gradient, t);
    }

    // The derivative with respect to t at local parameter t of a sector.
    T getGradient(int sector, float t) const {
        if (keys.size() < 2) {
            return T();
        }
        const size_t s = ClampSector(sector);
        return spline::HermiteDerivative(keys[s].value, keys[s + 1].value, keys[s].gradient,
                                         keys[s + 1].gradient, t);
    }

    // The value at x from 0 to 1 over the whole path, each sector an equal share.
    T getGlobalFrame(float x) const {
        const int n = getSectors();
        if (n < 1) {
            return T();
        }
        const float w = 1.0f / n;
        const float s = std::trunc(x / w);
        // Compared as floats: converting a huge or NaN quotient to int is undefined.
        if (!(s < n)) {
            return keys.back().value;
        }
        if (s < 0) {
            // Before the start: the first sector continued backwards.
            return getFrame(0, x / w);
        }
        const int sector = static_cast<int>(s);
        return getFrame(sector, (x - sector * w) / w);
    }

private:
    size_t ClampSector(int sector) const {
        const int last = static_cast<int>(keys.size()) - 2;
        return static_cast<size_t>(sector < 0 ? 0 : (sector > last ? last : sector));
    }

    std::vector<Key> keys;
};
