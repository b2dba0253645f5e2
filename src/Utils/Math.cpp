// Scalar helpers and the process-wide mt19937 with its range draws.
#include "Utils/Math.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace math {

float Reciprocal(float x) {
    return 1.0f / x;
}
float Sqrt(float x) {
    return std::sqrt(x);
}
float InvSqrt(float x) {
    return 1.0f / std::sqrt(x);
}
float Abs(float x) {
    return std::fabs(x);
}

float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float Cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

int Floor(float x) {
    return static_cast<int>(std::floor(x));
}

int Round(float x) {
    return static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f);
}

bool IsEqual(float a, float b, float eps) {
    return a - eps <= b && b <= a + eps;
}

int CeilPowerOfTwo(int n) {
    if (n <= 1) {
        return 1;
    }
    // Unsigned so that a value above 2^30 wraps instead of overflowing a signed int.
    uint32_t v = static_cast<uint32_t>(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

namespace {

// Created on first use so that static initialisers elsewhere may already draw.
std::mt19937& Generator() {
    static std::mt19937 generator(5489u);
    return generator;
}

uint32_t Draw() {
    return static_cast<uint32_t>(Generator()());
}

// A uniform value in [0, r] by bucketed rejection: no modulo bias.
uint32_t DrawUpTo(uint32_t r) {
    if (r == 0xFFFFFFFFu) {
        return Draw();
    }
    uint32_t bucket = 0xFFFFFFFFu / (r + 1);
    if (0xFFFFFFFFu % (r + 1) == r) {
        ++bucket;
    }
    uint32_t d;
    do {
        d = Draw() / bucket;
    } while (d > r);
    return d;
}

// Uniform in [0, 1): the float conversion can round a draw up to 2^32, so redraw.
float DrawUnit() {
    float u;
    do {
        u = static_cast<float>(static_cast<double>(Draw())) * (1.0f / 4294967296.0f);
    } while (!(u < 1.0f));
    return u;
}

}  // namespace

int RandomInt(int a, int b) {
    if (a == b) {
        return a;
    }
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    return static_cast<int>(static_cast<uint32_t>(lo) + DrawUpTo(range));
}

unsigned int RandomUInt(unsigned int a, unsigned int b) {
    if (a == b) {
        return a;
    }
    const uint32_t lo = a < b ? a : b;
    const uint32_t hi = a < b ? b : a;
    return lo + DrawUpTo(hi - lo);
}

float RandomFloat(float a, float b) {
    return a + (b - a) * DrawUnit();
}

void SetRandomSeed(unsigned int seed) {
    Generator().seed(seed);
}

}  // namespace math
