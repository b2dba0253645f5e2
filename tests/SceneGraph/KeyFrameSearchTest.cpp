// The key search: the hint and the two keys after it, the guess of one key per
// tick, bisection, hints outside the array, the nudge of 0.0001 and times that
// are not a number, negative or huge (never a read outside the array).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SceneGraph/KeyFrameSearch.h"

namespace {

// Each key carries nothing but a time, so the cases below differ only in where their keys fall.
struct TimedKey {
    float time;
};

std::vector<TimedKey> KeysAt(std::vector<float> times) {
    std::vector<TimedKey> keys;
    for (float t : times) {
        keys.push_back({t});
    }
    return keys;
}

// The expected index is the last key whose time is at most t. It is clamped to 0 for times before
// the first key, for an empty or one-key array and for NaN, and to the last index for times past
// the end. This holds whatever the hint is.
TEST(KeyFrameSearchTest, FindsTheKeyFromTheHintTheGuessOrBisection) {
    const std::vector<TimedKey> perTick = KeysAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<TimedKey> sparse = KeysAt({0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    const std::vector<TimedKey> one = KeysAt({4});
    const std::vector<TimedKey> none;
    // Every comparison with NaN is false, so a NaN time has to land on index 0 rather than fall
    // through every check.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case {
        const char* what;
        const std::vector<TimedKey>* keys;
        float t;
        int hint;
        int expected;
    };
    // The nudge case works out as 3.99995 + 0.0001 = 4.00005, which is at least 4, so key 4 is
    // found instead of 3. For "sparse: bisection", 55 lies between 50 and 60, giving index 5.
    // Hints of 25 and -4 lie outside the ten keys and must still give the plain answer.
    const Case cases[] = {
        {"hint still fits", &perTick, 3.5f, 3, 3},
        {"next key", &perTick, 4.5f, 3, 4},
        {"at a key's time", &perTick, 4.0f, 3, 4},
        {"nudge of 0.0001 reaches the key", &perTick, 3.99995f, 3, 4},
        {"beyond the next two: guess", &perTick, 7.2f, 0, 7},
        {"before the hint: guess", &perTick, 1.5f, 6, 1},
        {"last key as hint", &perTick, 9.5f, 9, 9},
        {"last key as hint, earlier time", &perTick, 2.5f, 9, 2},
        {"hint past the end", &perTick, 9.5f, 25, 9},
        {"hint past the end, earlier time", &perTick, 1.5f, 25, 1},
        {"negative hint", &perTick, 2.5f, -4, 2},
        {"hint 0 and an earlier time", &perTick, -1.0f, 0, 0},
        {"sparse: bisection", &sparse, 55.0f, 0, 5},
        {"sparse: within the hint", &sparse, 5.5f, 0, 0},
        {"sparse: guess beyond the range", &sparse, 7.5f, 8, 0},
        {"sparse: last key", &sparse, 95.0f, 4, 9},
        {"one key", &one, 7.0f, 0, 0},
        {"no key", &none, 7.0f, 3, 0},
        {"not a number", &perTick, nan, 3, 0},
        {"not a number, last hint", &perTick, nan, 9, 0},
        {"negative", &perTick, -5.0f, 5, 0},
        {"huge", &perTick, 1e30f, 2, 9},
        {"huge, sparse", &sparse, 1e30f, 0, 9},
        {"infinite", &perTick, inf, 1, 9},
        {"minus infinity", &perTick, -inf, 8, 0},
    };
    // SCOPED_TRACE prints the case's description with any failure, since every case shares the one
    // EXPECT_EQ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SceneGraph::FindKey(*c.keys, c.t, c.hint), c.expected);
    }
}

}  // namespace
