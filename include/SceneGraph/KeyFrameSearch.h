// SceneGraph::FindKey: the key of a time-sorted key array at a time, found in
// amortised constant time while a clock moves forwards: it tries the key found
// last time (the hint) and the two after it, then a guess of one key per tick,
// and only then bisects. Any time (not a number, negative, huge) and any hint are
// safe: nothing outside the array is read.
// Depends on nothing but the standard library; a key is any record with a float
// field `time`.
#pragma once

#include <cmath>
#include <vector>

namespace SceneGraph {

namespace keysearch {

template <class Key>
int Bisect(const std::vector<Key>& keys, float t, int s, int e) {
    if (s == e || e - s == 1) {
        return t > keys[e].time ? e : s;
    }
    if (s >= e) {
        return s;
    }
    while (s < e) {
        const int m = (s + e + 1) / 2;
        if (t > keys[m].time) {
            s = m;
        } else {
            e = m - 1;
        }
    }
    return s;
}

// The key of t in a..b (a <= b), starting from the guess of one key per tick.
template <class Key>
int SearchFromGuess(const std::vector<Key>& keys, float t, int a, int b) {
    if (a == b || b - a == 1) {
        return t > keys[b].time ? b : a;
    }
    // The guess indexes the array only for a time that names a key.
    const bool guessable = std::isfinite(t) && t >= 0.0f && t < static_cast<float>(keys.size());
    if (!guessable) {
        return Bisect(keys, t, a, b);
    }
    const int g = static_cast<int>(std::floor(t));
    if (g >= b) {
        return g == b && t > keys[g].time ? g : Bisect(keys, t, a, b);
    }
    if (t > keys[g].time) {
        return t < keys[g + 1].time ? g : Bisect(keys, t, g, b);
    }
    return Bisect(keys, t, a, g);
}

}  // namespace keysearch

// The index i of the last key whose time t passes (0 when t is before every key),
// for keys sorted by time. The hint is the index found last time; a hint outside
// the array counts as its nearest end.
template <class Key>
int FindKey(const std::vector<Key>& keys, float t, int hint) {
    const int n = static_cast<int>(keys.size());
    if (n < 2) {
        return 0;
    }
    t += 0.0001f;
    if (hint < 0) {
        hint = 0;
    }
    if (hint >= n - 1) {
        hint = n - 1;
        return t > keys[hint].time ? hint : keysearch::SearchFromGuess(keys, t, 0, n - 1);
    }
    if (t > keys[hint].time) {
        if (t < keys[hint + 1].time) {
            return hint;
        }
        if (hint >= n - 2 || t < keys[hint + 2].time) {
            return hint + 1;
        }
        return keysearch::SearchFromGuess(keys, t, hint + 2, n - 1);
    }
    if (hint == 0) {
        return 0;
    }
    return keysearch::SearchFromGuess(keys, t, 0, hint - 1);
}

}  // namespace SceneGraph
