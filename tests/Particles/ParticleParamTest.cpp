/*
 * Checks how ParticleParam turns a band of keys into one particle's KeySpline. One random draw
 * seeds a 16-bit step, each key takes its fraction of the way from lower to upper bound, and
 * removal and factor shift and scale the result. It also checks the per-particle state that
 * ParticleSystem derives from those curves: colour clamping, orientation from motion,
 * velocity-mode integration, animation frame stepping and copies of particles. Tests that predict
 * draws reseed the shared generator so the code sees the same sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Particles/Particle.h"
#include "Particles/ParticleParam.h"
#include "Particles/ParticleSystem.h"
#include "Support/ReportRecorder.h"
#include "Utils/Math.h"
#include "ParticleKeys.h"

namespace {

using particletest::kPi;

ParticleParam::Key MakeKey(float time, float lower, float upper, float lgLower = 0.0f,
                           float lgUpper = 0.0f, float rgLower = 0.0f, float rgUpper = 0.0f,
                           bool fixed = false) {
    ParticleParam::Key k;
    k.time = time;
    k.valueLower = lower;
    k.valueUpper = upper;
    k.lgradLower = lgLower;
    k.lgradUpper = lgUpper;
    k.rgradLower = rgLower;
    k.rgradUpper = rgUpper;
    k.fixedGrad = fixed;
    return k;
}

// Mirrors the blend the tests expect: a fraction under 0.01 snaps to the lower bound and one over
// 0.99 to the upper. Between 0 and 100, u = 0.5 gives 50 and u = 0.995 gives exactly 100.
float Blend(float lower, float upper, float u) {
    return u < 0.01f ? lower : (u > 0.99f ? upper : lower + (upper - lower) * u);
}

// The step the tests expect key fractions to follow, taken as d / 65535. From d = 1 it gives
// (19993 + 1) % 65536 = 19994, and for any d below 65536 the product stays inside 32 unsigned
// bits.
uint32_t Step16(uint32_t d) {
    return (d * 19993u + 1u) % 65536u;
}

TEST(ParticleParam, WithoutKeysGivesZeroAndLeavesTheSpline) {
    ParticleParam param;
    KeySpline spline;
    spline.AddKey(0.0f, 5.0f, 0.0f, 0.0f, false);
    spline.Prepare();
    EXPECT_EQ(param.Instantiate(spline), 0.0f);
    EXPECT_EQ(spline.GetValue(0.5f), 5.0f);
}

TEST(ParticleParam, OneKeyOrTwoEqualKeysAreAConstantFromOneDraw) {
    ParticleParam oneKey;
    oneKey.keys = {MakeKey(0.0f, 10.0f, 20.0f)};
    ParticleParam twoEqual;  // as a description without the curve gives, with an offset
    twoEqual.keys = {MakeKey(0.0f, 3.0f, 3.0f), MakeKey(1.0f, 3.005f, 3.005f)};
    for (ParticleParam* param : {&oneKey, &twoEqual}) {
        param->removal = 1.5f;
        param->factor = 2.0f;
        // Drawing u and the value after it and then reseeding lets the test predict Instantiate's
        // draw and check afterwards that it took exactly one.
        math::SetRandomSeed(77);
        const float u = math::RandomFloat(0.0f, 1.0f);
        const float next = math::RandomFloat(0.0f, 1.0f);
        math::SetRandomSeed(77);
        KeySpline spline;
        const float expected =
            (Blend(param->keys[0].valueLower, param->keys[0].valueUpper, u) + 1.5f) * 2.0f;
        EXPECT_FLOAT_EQ(param->Instantiate(spline), expected);
        EXPECT_FLOAT_EQ(spline.GetValue(0.7f), expected);      // one key: constant
        EXPECT_FLOAT_EQ(math::RandomFloat(0.0f, 1.0f), next);  // exactly one draw
    }
}

TEST(ParticleParam, KeysTakeFractionsFromTheSixteenBitStep) {
    ParticleParam param;
    param.keys = {MakeKey(0.0f, 0.0f, 100.0f), MakeKey(0.5f, 200.0f, 300.0f),
                  MakeKey(1.0f, 400.0f, 500.0f)};
    math::SetRandomSeed(2024);
    // One RandomInt draw seeds d, and each key then takes the next Step16 value, so keys 0, 1 and
    // 2 get u[0], u[1] and u[2] in that order.
    uint32_t d = static_cast<uint32_t>(math::RandomInt(0, 65535));
    float u[3];
    for (float& f : u) {
        d = Step16(d);
        f = d / 65535.0f;
    }
    math::SetRandomSeed(2024);
    KeySpline spline;
    EXPECT_FLOAT_EQ(param.Instantiate(spline), Blend(0.0f, 100.0f, u[0]));
    EXPECT_FLOAT_EQ(spline.GetValue(0.5f), Blend(200.0f, 300.0f, u[1]));
    EXPECT_FLOAT_EQ(spline.GetValue(1.0f), Blend(400.0f, 500.0f, u[2]));

    // Similar: every key takes the first fraction; the band moves as a whole.
    param.similar = true;
    math::SetRandomSeed(2024);
    param.Instantiate(spline);
    const float shift = spline.GetValue(0.0f);
    EXPECT_FLOAT_EQ(shift, Blend(0.0f, 100.0f, u[0]));
    // Each key sits at its lower bound plus shift, which here is what u[0] gives every band
    // because all three bands are 100 wide.
    EXPECT_FLOAT_EQ(spline.GetValue(0.5f), 200.0f + shift);
    EXPECT_FLOAT_EQ(spline.GetValue(1.0f), 400.0f + shift);
}

TEST(ParticleParam, KeysOutOfOrderAreSortedAndTimesOutsideAreReported) {
    ParticleParam param;
    param.keys = {MakeKey(1.0f, 50.0f, 50.0f), MakeKey(0.0f, 10.0f, 10.0f),
                  MakeKey(0.5f, 30.0f, 30.0f)};
    KeySpline spline;
    // The keys are given at times 1, 0 and 0.5 but are expected sorted, so time 0 reads 10 and
    // time 1 reads 50.
    EXPECT_FLOAT_EQ(param.Instantiate(spline), 10.0f);
    EXPECT_FLOAT_EQ(spline.GetValue(1.0f), 50.0f);

    // A key at 1.5 lies outside [0, 1], and Instantiate is expected to report it through the
    // recorder.
    param.keys.push_back(MakeKey(1.5f, 0.0f, 0.0f));
    testsupport::ReportRecorder rec;
    param.Instantiate(spline);
    EXPECT_TRUE(rec.HasMessage("time >= 0 && time <= 1"));
}

// A system of one particle, born at once, with a life of one second, whose curves
// are given by the test.
class ParticleStateTest : public testing::Test {
protected:
    void SetUp() override {
        sys.particleCount = 1;
        sys.equalCreateTime = true;
        sys.life = 1.0f;
    }
    Particle& Only() { return sys.GetParticles().at(0); }
    static ParticleParam Ramp(float from, float to) {
        ParticleParam p;
        p.keys = {MakeKey(0.0f, from, from), MakeKey(1.0f, to, to)};
        return p;
    }
    ParticleSystem sys;
};

// Red at 300 reads 255 and green starting at -40 reads 0 at birth. At age 0.9, alpha on its way to
// 400 is past 255 and clamped there, while green has risen above 0.
TEST_F(ParticleStateTest, ColourCurvesAreClampedToTheChannelRange) {
    sys.curves[PARAM_RED].keys = Ramp(300.0f, 300.0f).keys;
    sys.curves[PARAM_GREEN].keys = Ramp(-40.0f, 100.0f).keys;
    sys.curves[PARAM_ALPHA].keys = Ramp(200.0f, 400.0f).keys;
    sys.Reset();
    EXPECT_EQ(Only().red, 255.0f);
    EXPECT_EQ(Only().green, 0.0f);
    EXPECT_EQ(Only().alpha, 200.0f);
    sys.Update(0.9f);
    EXPECT_EQ(Only().alpha, 255.0f);
    EXPECT_GT(Only().green, 0.0f);
}

TEST_F(ParticleStateTest, AFlatCurveHoldsItsValueAndNoKeysGiveZero) {
    sys.curves[PARAM_SIZE].keys = Ramp(7.0f, 7.0f).keys;
    sys.Reset();
    sys.Update(0.5f);
    EXPECT_FLOAT_EQ(Only().size, 7.0f);
    EXPECT_EQ(Only().x, 0.0f);  // the x curve has no keys
}

TEST_F(ParticleStateTest, OrientationFollowsTheMotion) {
    sys.Reset();
    sys.Update(0.5f);
    EXPECT_FLOAT_EQ(Only().GetOrientation(), kPi / 2);  // not moving

    sys.curves[PARAM_X].keys = Ramp(0.0f, 100.0f).keys;
    sys.Reset();
    sys.Update(0.5f);
    // X rising over the life points the motion along +x, which is angle 0. Falling y points along
    // -y, and that is expected as 3 pi / 2, not -pi / 2.
    EXPECT_NEAR(Only().GetOrientation(), 0.0f, 1e-5f);

    sys.curves[PARAM_X].keys = Ramp(0.0f, 0.0f).keys;
    sys.curves[PARAM_Y].keys = Ramp(0.0f, -100.0f).keys;
    sys.Reset();
    sys.Update(0.5f);
    EXPECT_NEAR(Only().GetOrientation(), 3 * kPi / 2, 1e-5f);
}

TEST_F(ParticleStateTest, VelocityModeIntegratesSpeedAndTurn) {
    sys.velocityMode = true;
    sys.emitterAngle = kPi / 2;  // point emitter: direction = emitter angle
    sys.curves[PARAM_V].keys = Ramp(10.0f, 10.0f).keys;
    sys.curves[PARAM_SPIN].keys = Ramp(-90.0f, -90.0f).keys;  // degrees, turned into radians
    sys.Reset();
    EXPECT_FLOAT_EQ(Only().v, 10.0f);
    EXPECT_FLOAT_EQ(Only().spin, -kPi / 2);
    sys.Update(0.5f);
    // direction + spin = 0: five units along x.
    EXPECT_NEAR(Only().x, 5.0f, 1e-4f);
    EXPECT_NEAR(Only().y, 0.0f, 1e-4f);
    EXPECT_NEAR(Only().GetOrientation(), 0.0f, 1e-6f);
}

TEST_F(ParticleStateTest, AnimationFramesRunBothWaysAndWrap) {
    sys.isAnimation = true;
    struct Case {
        float fps;
        float step;
        uint16_t frame;
        float accumulator;
    };
    const Case cases[] = {
        {10.0f, 0.25f, 2, 0.5f},   // 2.5 frames forward
        {10.0f, 0.45f, 0, 0.5f},   // 4.5 frames: wraps after the last frame
        {-10.0f, 0.25f, 1, 0.5f},  // 2.5 frames back from 0: 3, 2, then 1 with a half left
        {1e30f, 0.5f, 0, 0.0f},    // absurd speed: no endless stepping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        sys.curves[PARAM_FPS].keys = Ramp(c.fps, c.fps).keys;
        sys.Reset();
        Particle& p = Only();
        // With lastFrame 3 the frames are 0 to 3. At 10 fps a step of 0.45 moves 4.5 frames
        // forward from 0: past frame 3 it wraps to 0, with half a frame left.
        p.lastFrame = 3;
        p.AdvanceFrame(c.step, 0.5f);
        EXPECT_EQ(p.currentFrame, c.frame);
        EXPECT_FLOAT_EQ(p.frameAccumulator, c.accumulator);
        EXPECT_FLOAT_EQ(p.fps, c.fps);
    }
    // A single frame never moves.
    sys.curves[PARAM_FPS].keys = Ramp(10.0f, 10.0f).keys;
    sys.Reset();
    Only().AdvanceFrame(1.0f, 0.5f);
    EXPECT_EQ(Only().currentFrame, 0);
}

TEST_F(ParticleStateTest, CopiesLeaveTheSplinesBehind) {
    sys.curves[PARAM_SIZE].keys = Ramp(1.0f, 9.0f).keys;
    sys.Reset();
    // The copy keeps values and owner, but its splines come out empty, which is also why it
    // reports less memory.
    const Particle copy(Only());
    EXPECT_EQ(copy.size, Only().size);
    EXPECT_EQ(copy.owner, &sys);
    EXPECT_EQ(copy.splines[PARAM_SIZE].GetValue(1.0f), 0.0f);
    EXPECT_EQ(Only().splines[PARAM_SIZE].GetValue(1.0f), 9.0f);
    EXPECT_LT(copy.GetMemoryInUse(), Only().GetMemoryInUse());
}

}  // namespace
