// Pins what particle systems produce over their lives, bit for bit: the quads of a
// position-curve system (every kind of curve: none, constant, ranged, similar,
// out-of-order keys with fixed slopes, clamped colours) and the state of a velocity
// system with animation and orientation, through births, rebirths and deaths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Particles/ParticleSystem.h"
#include "Utils/Math.h"

namespace {

// Builds one curve key; the slope arguments default to zero and fixedGrad to false, so most keys
// below give only a time and a lower and upper value.
ParticleParam::Key PinKey(float time, float lower, float upper, float lgLower = 0.0f,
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

// FNV-1a over the bytes of values.
struct PinHash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            // Each byte is folded in with an xor and then a multiply, so both the bytes and the
            // order of the Add calls decide the final value of h.
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
    // Hashes the float's own bytes, so any difference in its bits changes the pin, not just a
    // visible change in value.
    void Add(float f) { Add(&f, sizeof f); }
};

void SetPositionCurves(ParticleSystem& sys) {
    sys.particleCount = 8;
    sys.emitterType = EmitterType::Rect;
    sys.shapeWidth = 40.0f;
    sys.shapeHeight = 20.0f;
    sys.life = 1.0f;
    sys.lifeVariation = 0.3f;
    sys.startTime = 0.5f;
    sys.nonProportional = true;
    sys.hotPoint = FPoint(0.25f, 0.75f);
    ParticleParam* c = sys.curves;
    c[PARAM_X].keys = {PinKey(0, 0, 10), PinKey(0.4f, 30, 50), PinKey(1, 100, 120)};
    c[PARAM_X].removal = 5.0f;
    c[PARAM_Y].keys = {PinKey(0, -10, 10), PinKey(0.5f, 40, 60), PinKey(1, 0, 20)};
    c[PARAM_Y].similar = true;
    // Size has a single key, at time 0.3, rather than one at each end of the life.
    c[PARAM_SIZE].keys = {PinKey(0.3f, 4, 8)};
    c[PARAM_ANGLE].keys = {PinKey(0, 45, 45), PinKey(1, 45, 45)};
    c[PARAM_RED].keys = {PinKey(0, 200, 200), PinKey(1, 200, 200)};
    // Green runs from below 0 to above 255, so the colour in the quads must be clamped; the check
    // at step 45 expects 0.
    c[PARAM_GREEN].keys = {PinKey(0, -20, 0), PinKey(1, 300, 320)};
    // Alpha's keys are listed out of time order, at 1, 0 and 0.6, and each has fixed slopes.
    c[PARAM_ALPHA].keys = {PinKey(1, 0, 10, -50, -40, 0, 0, true),
                           PinKey(0, 255, 255, 0, 0, -100, -80, true),
                           PinKey(0.6f, 120, 180, -90, -60, -90, -60, true)};
    c[PARAM_YSIZE].keys = {PinKey(0, 2, 3), PinKey(1, 9, 12)};
}

void SetVelocityCurves(ParticleSystem& sys) {
    sys.particleCount = 6;
    sys.emitterType = EmitterType::Ellipse;
    sys.ellipseThickness = 4.0f;
    sys.life = 0.8f;
    sys.lifeVariation = 0.2f;
    sys.equalCreateTime = true;
    sys.startTime = 0.4f;
    sys.velocityMode = true;
    sys.orient = true;
    sys.isAnimation = true;
    sys.emitterRange = 1.0f;
    ParticleParam* c = sys.curves;
    c[PARAM_V].keys = {PinKey(0, 50, 80), PinKey(0.5f, 20, 30), PinKey(1, 90, 100)};
    c[PARAM_SPIN].keys = {PinKey(0, 0, 30), PinKey(1, 90, 180)};
    c[PARAM_SIZE].keys = {PinKey(0, 3, 3), PinKey(1, 3, 3)};
    c[PARAM_ALPHA].keys = {PinKey(0, 255, 255)};
    c[PARAM_FPS].keys = {PinKey(0, 10, 20), PinKey(1, -30, -20)};
}

// Clears `first`, so afterwards it holds only this frame's quads, in the order BuildQuads emits
// them; that same order feeds the hash.
void HashQuads(ParticleSystem& sys, PinHash& hash, std::vector<ParticleQuad>& first) {
    first.clear();
    // The first callback ignores its rectangles, so only the quads themselves are pinned.
    sys.BuildQuads(
        64.0f, 32.0f, Color(200, 220, 240, 250), 0.9f, [](FRect&, FRect&) {},
        [&](const ParticleQuad& q) {
            for (const FPoint& p : q.corners) {
                hash.Add(p.x);
                hash.Add(p.y);
            }
            hash.Add(&q.color, sizeof q.color);
            hash.Add(q.uv.xStart);
            hash.Add(q.uv.xEnd);
            hash.Add(q.uv.yStart);
            hash.Add(q.uv.yEnd);
            first.push_back(q);
        });
}

}  // namespace

TEST(ParticleValuesPin, PositionCurvesGiveTheSameQuadsOverLives) {
    // The seed fixes every random spread and birth, so the pinned numbers hold only for this seed
    // together with this configuration.
    math::SetRandomSeed(4242);
    ParticleSystem sys;
    SetPositionCurves(sys);
    sys.Reset();
    PinHash hash;
    std::vector<ParticleQuad> quads;
    // Ninety steps of 1/30 s make three seconds, several times the configured life of 1, so the
    // hash sees particles die and be reborn.
    for (int step = 1; step <= 90; ++step) {
        sys.Update(1.0f / 30.0f);
        HashQuads(sys, hash, quads);
        // Step 45 is 1.5 s in; its first quad is checked on its own so that a changed hash can be
        // traced to a visible field.
        if (step == 45) {
            ASSERT_FALSE(quads.empty());
            const ParticleQuad& q = quads.front();
            EXPECT_FLOAT_EQ(q.corners[0].x, 5.06088066f);
            EXPECT_FLOAT_EQ(q.corners[2].y, 1.68632174f);
            EXPECT_EQ(q.color.green, 0);
            EXPECT_EQ(q.color.alpha, 211);
        }
    }
    // One value for all 90 frames: any change in any quad at any step changes it.
    EXPECT_EQ(hash.h, 0x56fb738ecdd085bcull);
}

TEST(ParticleValuesPin, VelocityAnimationAndOrientationGiveTheSameStates) {
    math::SetRandomSeed(777);
    ParticleSystem sys;
    SetVelocityCurves(sys);
    sys.Reset();
    // lastFrame is set after Reset and before the first Update on every particle, so the animation
    // runs against a last frame of 7.
    for (Particle& p : sys.GetParticles()) {
        p.lastFrame = 7;
    }
    PinHash hash;
    // Sixty steps make two seconds against a life of 0.8, so particles are reborn during the run.
    for (int step = 1; step <= 60; ++step) {
        sys.Update(1.0f / 30.0f);
        for (const Particle& p : sys.GetParticles()) {
            for (float f : {p.age, p.life, p.x, p.y, p.v, p.spin, p.size, p.alpha, p.fps,
                            p.frameAccumulator, p.GetOrientation()}) {
                hash.Add(f);
            }
            hash.Add(&p.currentFrame, sizeof p.currentFrame);
        }
    }
    // The front particle as it stands after the last step.
    const Particle& p = sys.GetParticles().front();
    EXPECT_FLOAT_EQ(p.v, 24.6451416f);
    EXPECT_FLOAT_EQ(p.spin, 1.58309639f);
    EXPECT_EQ(p.currentFrame, 3);
    EXPECT_EQ(hash.h, 0xab1b72600014d704ull);
}
