// Scalar maths on floats and the engine's single random-number generator.
//
// The generator is one process-wide mt19937, created on first use with the
// standard seed 5489 and re-seeded by the application at start-up. It has no
// lock: draw from it on the main thread only. Depends on nothing but the C++
// library.
#pragma once

namespace math {

float Reciprocal(float x);
float Sqrt(float x);
float InvSqrt(float x);
float Abs(float x);

// Computed in double precision, returned as float.
float Sin(float x);
float Cos(float x);

int Floor(float x);
// Halves round away from zero: 0.5 gives 1, -2.5 gives -3.
int Round(float x);

// True when b lies within [a - eps, a + eps].
bool IsEqual(float a, float b, float eps);

// The smallest power of two that is at least n; 1 for n <= 1.
int CeilPowerOfTwo(int n);

// A uniform value between the smaller and the larger argument, both included;
// equal arguments give that value without drawing.
int RandomInt(int a, int b);
unsigned int RandomUInt(unsigned int a, unsigned int b);
// a + (b - a) * u with u uniform in [0, 1); a may be larger than b.
float RandomFloat(float a, float b);
void SetRandomSeed(unsigned int seed);

}  // namespace math
