/*
 * Checks the math helpers: rounding, power-of-two rounding, scalar functions, and a seeded random
 * generator whose raw draws follow the mt19937 sequence, with int, unsigned and float ranges built
 * from those draws. The random tests reseed first because the generator's state carries from one
 * call to the next. Each expected value therefore depends on how many draws came before it.
 */
#include <gtest/gtest.h>

#include <set>

#include "Utils/Math.h"

TEST(Math, CeilPowerOfTwo) {
    // Zero and negative inputs give 1, and a power of two comes back unchanged.
    const int cases[][2] = {{0, 1},       {1, 1},       {2, 2},
                            {3, 4},       {1000, 1024}, {1024, 1024},
                            {1025, 2048}, {-7, 1},      {1 << 30, 1 << 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(math::CeilPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

TEST(Math, RoundHalvesAwayFromZeroAndFloor) {
    // Round sends halves away from zero (-2.5 to -3), while Floor goes down (-0.5 to -1).
    const struct {
        float x;
        int expected;
    } cases[] = {{0.5f, 1}, {-0.5f, -1}, {2.4999f, 2}, {-2.5f, -3}, {0.0f, 0}, {-0.4f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(math::Round(c.x), c.expected) << c.x;
    }
    EXPECT_EQ(math::Floor(-0.5f), -1);
    EXPECT_EQ(math::Floor(1.9f), 1);
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(math::Reciprocal(4.0f), 0.25f);
    EXPECT_FLOAT_EQ(math::InvSqrt(4.0f), 0.5f);
    EXPECT_FLOAT_EQ(math::Abs(-3.0f), 3.0f);
    EXPECT_FLOAT_EQ(math::Sin(3.14159265f / 2), 1.0f);
    EXPECT_FLOAT_EQ(math::Cos(0.0f), 1.0f);
    // The tolerance is inclusive: a difference of exactly 0.5 counts as equal, 0.6 does not.
    EXPECT_TRUE(math::IsEqual(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(math::IsEqual(1.0f, 1.6f, 0.5f));
    EXPECT_TRUE(math::IsEqual(1.0f, 0.5f, 0.5f));
}

TEST(Random, SeedGivesTheStandardMt19937Sequence) {
    // 5489 is the default seed of the standard mt19937, so the first draws must match its
    // well-known outputs.
    math::SetRandomSeed(5489);
    const unsigned int expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (unsigned int e : expected) {
        EXPECT_EQ(math::RandomUInt(0, 0xFFFFFFFFu), e);
    }
    // The standard's own check: the 10000th output of a default-seeded mt19937.
    math::SetRandomSeed(5489);
    unsigned int last = 0;
    for (int i = 0; i < 10000; ++i) {
        // The bounds are given in reverse here, and the raw full-range draw still comes back
        // unchanged.
        last = math::RandomUInt(0xFFFFFFFFu, 0);
    }
    EXPECT_EQ(last, 4123659995u);
}

TEST(Random, EqualBoundsDrawNothing) {
    math::SetRandomSeed(5489);
    EXPECT_EQ(math::RandomInt(5, 5), 5);
    EXPECT_EQ(math::RandomUInt(7, 7), 7u);
    // The two equal-bound calls consumed no draw, so this is still the first value of the
    // sequence.
    EXPECT_EQ(math::RandomUInt(0, 0xFFFFFFFFu), 3499211612u);
}

TEST(Random, IntRangesByBucketedDraws) {
    // Buckets of 0xFFFFFFFF / 10: the first draws 3499211612 and 581869302 fall
    // into buckets 8 and 1.
    math::SetRandomSeed(5489);
    // 3499211612 / 429496729 is 8.15, so bucket 8 gives 1 + 8 = 9, and reversed bounds give the
    // same range as (1, 10). The next draw, 581869302, gives 1.35, so 1 + 1 = 2.
    EXPECT_EQ(math::RandomInt(10, 1), 9);
    EXPECT_EQ(math::RandomInt(1, 10), 2);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = math::RandomInt(10, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 10);
        seen.insert(v);
    }
    // Seeing all ten values checks that both ends of the reversed range are reached.
    EXPECT_EQ(seen.size(), 10u);

    for (int i = 0; i < 200; ++i) {
        const int n = math::RandomInt(-3, -1);
        ASSERT_GE(n, -3);
        ASSERT_LE(n, -1);
    }
}

TEST(Random, FullIntRangeIsOneDrawAboveTheLowerBound) {
    math::SetRandomSeed(5489);
    // -2^31 + 3499211612, wrapped into an int.
    EXPECT_EQ(math::RandomInt(2147483647, -2147483647 - 1), 1351727964);
}

TEST(Random, FloatsStayInTheHalfOpenRange) {
    math::SetRandomSeed(5489);
    // 3499211612 / 2^32 is 0.8147, which times 10 gives 8.147. The next draw, 581869302 / 2^32, is
    // 0.1355; with bounds (1, 0) the value is measured from the first bound towards the second, so
    // the result is 1 - 0.1355.
    EXPECT_FLOAT_EQ(math::RandomFloat(0.0f, 10.0f), 8.1472367f);
    EXPECT_FLOAT_EQ(math::RandomFloat(1.0f, 0.0f), 1.0f - 0.13547701f);
    for (int i = 0; i < 1000; ++i) {
        const float f = math::RandomFloat(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LT(f, 3.0f);
    }
}
