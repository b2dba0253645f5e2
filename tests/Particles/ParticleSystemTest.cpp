/*
 * Exercises ParticleSystem from spawning to quads. Reset places each particle on the emitter shape
 * with a direction, and Update ages particles, kills them and gives them rebirth. BuildQuads turns
 * born particles into ParticleQuads, passing each through a texture-adapt callback before an
 * output callback. Further tests cover the start and born delays, Finish, the dead counter,
 * linking, the hot point, rotation, colour, animation cells, padded textures, Clone and the
 * process-wide memory total that every system adds to.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Core/Resource.h"
#include "IO/VirtualFileSystem.h"
#include "Particles/EmitterMask.h"
#include "Particles/ParticleSystem.h"
#include "Render/Texture.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Utils/Math.h"
#include "ParticleKeys.h"

namespace {

using particletest::Flat;
using particletest::kPi;

// Flat's second key is set to `to`, so the curve runs from `from` at time 0 to `to` at time 1 with
// no random spread.
std::vector<ParticleParam::Key> Ramp(float from, float to) {
    std::vector<ParticleParam::Key> keys = Flat(from);
    keys[1].valueLower = keys[1].valueUpper = to;
    return keys;
}

// Angle in [0, 2 pi).
float Wrapped(float a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// Runs BuildQuads with an adapt callback that changes nothing and collects every quad emitted,
// using a 64 x 64 texture by default.
std::vector<ParticleQuad> Quads(ParticleSystem& sys, float texW = 64.0f, float texH = 64.0f,
                                Color current = Color(), float opacity = 1.0f) {
    std::vector<ParticleQuad> quads;
    sys.BuildQuads(
        texW, texH, current, opacity, [](FRect&, FRect&) {},
        [&](const ParticleQuad& q) { quads.push_back(q); });
    return quads;
}

TEST(ParticleSystemSpawn, EachEmitterShapeKeepsItsBoundsAndDirections) {
    const float angle = 0.3f;
    const float range = 0.4f;
    struct Case {
        EmitterType type;
        float orientation;
    };
    const Case cases[] = {{EmitterType::Point, 1.0f},   {EmitterType::Line, 0.0f},
                          {EmitterType::Line, kPi / 2}, {EmitterType::Rect, 0.0f},
                          {EmitterType::Rect, kPi / 6}, {EmitterType::Ellipse, 0.0f}};
    // Each case reseeds and spawns 300 particles, then turns every offset back by the orientation
    // so the bounds can be checked in the shape's frame. For a 40 x 20 shape that means |x| <= 20
    // for both Line and Rect, y = 0 for Line and |y| <= 10 for Rect.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " orientation " << c.orientation);
        math::SetRandomSeed(4242);
        ParticleSystem sys;
        sys.emitterType = c.type;
        sys.emitterOrientation = c.orientation;
        // The ellipse's drawn angle is read back from the direction: no spread there.
        const bool ellipse = c.type == EmitterType::Ellipse;
        sys.emitterAngle = ellipse ? 0.0f : angle;
        sys.emitterRange = ellipse ? 0.0f : range;
        sys.shapeWidth = 40.0f;
        sys.shapeHeight = 20.0f;
        sys.ellipseThickness = 4.0f;
        sys.particleCount = 300;
        sys.SetPosition(100.0f, 50.0f);
        sys.Reset();
        for (const Particle& p : sys.GetParticles()) {
            EXPECT_EQ(p.basePosition, FPoint(100.0f, 50.0f));
            // The offset turned back by the orientation is in the shape's own frame.
            const float c0 = std::cos(-c.orientation), s0 = std::sin(-c.orientation);
            const float lx = p.emitterOffset.x * c0 - p.emitterOffset.y * s0;
            const float ly = p.emitterOffset.x * s0 + p.emitterOffset.y * c0;
            // Apart from the point and the ellipse cases, directions are expected to start from
            // orientation + pi / 2 before emitterAngle and the spread are added.
            float base = c.orientation + kPi / 2;
            switch (c.type) {
                case EmitterType::Point:
                    ASSERT_EQ(p.emitterOffset, FPoint(0.0f, 0.0f));
                    base = 0.0f;  // the orientation does not apply
                    break;
                case EmitterType::Line:
                    ASSERT_LE(std::fabs(lx), 20.0f + 1e-4f);
                    ASSERT_NEAR(ly, 0.0f, 1e-4f);
                    break;
                case EmitterType::Rect:
                    ASSERT_LE(std::fabs(lx), 20.0f + 1e-4f);
                    ASSERT_LE(std::fabs(ly), 10.0f + 1e-4f);
                    break;
                case EmitterType::Ellipse: {
                    // The drawn angle a is the direction less the emitter's angle;
                    // the radii lie in the ring (radius -+ thickness / 2).
                    const float a = Wrapped(p.direction - c.orientation);
                    base = c.orientation + a;
                    // Dividing the local offset by the cosine or sine gives the radius. The
                    // division is skipped where that factor is under 0.2, and width 40 with
                    // thickness 4 gives 38 to 42.
                    if (std::fabs(std::cos(a)) > 0.2f) {
                        const float rx = lx / std::cos(a);
                        ASSERT_GE(rx, 38.0f - 1e-3f);
                        ASSERT_LE(rx, 42.0f + 1e-3f);
                    }
                    if (std::fabs(std::sin(a)) > 0.2f) {
                        const float ry = ly / std::sin(a);
                        ASSERT_GE(ry, 18.0f - 1e-3f);
                        ASSERT_LE(ry, 22.0f + 1e-3f);
                    }
                    break;
                }
                default:
                    break;
            }
            if (c.type != EmitterType::Ellipse) {
                // What remains after base and emitterAngle must lie in [-range / 2, range / 2),
                // here [-0.2, 0.2).
                const float spread = p.direction - base - angle;
                ASSERT_GE(spread, -range / 2 - 1e-5f);
                ASSERT_LT(spread, range / 2 + 1e-5f);
            }
        }
    }
}

TEST(ParticleSystemSpawn, EqualDirectionsAreEvenlySpread) {
    ParticleSystem sys;
    sys.equalDirections = true;
    sys.emitterAngle = 1.0f;
    sys.emitterRange = 2.0f;
    sys.particleCount = 4;
    sys.Reset();
    // Four directions over a range of 2 centred on 1 start at angle - range / 2 and step range /
    // count, giving 0, 0.5, 1 and 1.5.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sys.GetParticles()[i].direction, 1.0f - 1.0f + i * 0.5f);
    }
}

class MaskEmitterTest : public testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(MaskEmitterTest, SpawnsOnLitPixelsOnlyTurnedByTheOrientation) {
    // 4 x 2 mask, only the pixel at column 3, row 1 lit; pixel size 10 x 5.
    std::string content;
    const int32_t size[2] = {4, 2};
    // The file holds the two int32 dimensions in the host's byte order, followed by the mask
    // bytes.
    content.append(reinterpret_cast<const char*>(size), sizeof(size));
    content.append("\0\0\0\0\0\0\0\x80", 8);
    dir.Write("effects.pbi", content);
    // The temporary folder becomes a base path, so SetSource finds effects.pbi by its bare name.
    IO::VirtualFileSystem::Instance().AddBasePath(dir.Path());
    EmitterMaskPtr mask(new EmitterMask("textures/particles/dot", 0, 255, 10.0f, 5.0f));
    mask->SetSource("effects.pbi", 0);
    mask->Load(ResourceLoadMode::Sync);

    ParticleSystem sys;
    sys.emitterType = EmitterType::Mask;
    sys.emitterMask = mask.get();
    sys.emitterOrientation = kPi;
    sys.particleCount = 50;
    EmitterMask::SeedRandom(5);
    sys.Reset();
    for (const Particle& p : sys.GetParticles()) {
        // Unturned: x in [(3 - 2) * 10, 20), y in [(1 - 1) * 5, 5); turned by pi.
        ASSERT_GT(p.emitterOffset.x, -20.0f - 1e-3f);
        ASSERT_LE(p.emitterOffset.x, -10.0f + 1e-3f);
        ASSERT_GT(p.emitterOffset.y, -5.0f - 1e-3f);
        ASSERT_LE(p.emitterOffset.y, 0.0f + 1e-3f);
        // Orientation pi plus the pi / 2 base gives every particle the same direction, since the
        // test sets no angle or range.
        ASSERT_FLOAT_EQ(p.direction, kPi + kPi / 2);
    }
}

// A system of particles born at once (equal create time, no start time) with a life
// of exactly one second.
ParticleSystem* NewLifecycleSystem(int count) {
    ParticleSystem* sys = new ParticleSystem;
    sys->particleCount = int16_t(count);
    sys->equalCreateTime = true;
    sys->life = 1.0f;
    return sys;
}

TEST(ParticleSystemLifecycle, BornTimeDelaysTheStartAndOnlyTheRestOfTheStepCounts) {
    ParticleSystemPtr sys(NewLifecycleSystem(1));
    sys->bornTime = 0.5f;
    sys->Reset();
    sys->Update(0.3f);
    EXPECT_TRUE(sys->IsWaiting());
    EXPECT_EQ(sys->GetParticles()[0].age, 0.0f);
    EXPECT_TRUE(Quads(*sys).empty());
    // The second 0.3 step crosses the 0.5 born time with 0.6 elapsed, so only the remaining 0.1
    // reaches the age.
    sys->Update(0.3f);
    EXPECT_FALSE(sys->IsWaiting());
    EXPECT_NEAR(sys->GetParticles()[0].age, 0.1f, 1e-6f);
    EXPECT_EQ(Quads(*sys).size(), 1u);
}

TEST(ParticleSystemLifecycle, StartDelaysAndLives) {
    ParticleSystemPtr sys(NewLifecycleSystem(4));
    sys->startTime = 2.0f;
    sys->Reset();
    // startTime 2 spread over 4 particles gives each a delay of i * 0.5, shown as a negative age.
    // After 0.6 s only particles 0 and 1 are born and drawn.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sys->GetParticles()[i].age, -(i * 2.0f / 4));
    }
    // Only born particles are drawn; the unborn follow the emitter.
    sys->Update(0.6f);
    EXPECT_EQ(Quads(*sys).size(), 2u);
    sys->SetPosition(5.0f, 5.0f);
    sys->Update(0.0f);
    EXPECT_EQ(sys->GetParticles()[3].basePosition, FPoint(5.0f, 5.0f));
    EXPECT_EQ(sys->GetParticles()[0].basePosition, FPoint(0.0f, 0.0f));

    // Random delays lie within the start time; a life drawn below 0.001 is 0.001.
    ParticleSystemPtr random(new ParticleSystem);
    random->particleCount = 50;
    random->startTime = 1.5f;
    // With a life of -3, every one of the 50 draws is expected below 0.001, so all of them read
    // the minimum.
    random->life = -3.0f;
    random->lifeVariation = 1.0f;
    random->Reset();
    for (const Particle& p : random->GetParticles()) {
        EXPECT_LE(p.age, 0.0f);
        EXPECT_GT(p.age, -1.5f);
        EXPECT_EQ(p.life, 0.001f);
    }
}

// Each row resets a fresh system, may finish it, then checks IsEnded after each step. In the third
// row Finish comes at 0.5; the particles, whose life is 1, die when the time reaches 1.1, on the
// last step. The dead-counter row ends at 0.0 + 0.9 + 0.2 = 1.1.
TEST(ParticleSystemLifecycle, EndingTable) {
    struct Case {
        const char* what;
        int count;
        bool finishFirst;  // Finish right after Reset
        bool deadCounter;  // dead counter on, dead count time 0
        std::vector<float> steps;
        bool finishAfterFirstStep;
        std::vector<bool> endedAfter;  // after each step
    };
    const Case cases[] = {
        {"count 0 ends at the start", 0, false, false, {0.0f}, false, {true}},
        {"finish before the start ends at once", 3, true, false, {0.5f}, false, {true}},
        {"finish after the start waits for every death",
         3,
         false,
         false,
         {0.5f, 0.4f, 0.2f},
         true,
         {false, false, true}},
        {"dead counter at time 0 stops emission at once",
         2,
         false,
         true,
         {0.0f, 0.9f, 0.2f},
         false,
         {false, false, true}},
        {"emitting systems never end",
         2,
         false,
         false,
         {0.7f, 0.7f, 5.0f},
         false,
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemPtr sys(NewLifecycleSystem(c.count));
        sys->deadCounterOn = c.deadCounter;
        sys->Reset();
        if (c.finishFirst) {
            sys->Finish();
            EXPECT_TRUE(sys->IsEnded());
        }
        for (size_t i = 0; i < c.steps.size(); ++i) {
            sys->Update(c.steps[i]);
            if (i == 0 && c.finishAfterFirstStep) {
                sys->Finish();
            }
            EXPECT_EQ(sys->IsEnded(), c.endedAfter[i]) << "step " << i;
        }
        if (sys->IsEnded()) {
            EXPECT_TRUE(sys->IsWaiting());
            EXPECT_TRUE(Quads(*sys).empty());
            // An ended system no longer moves.
            const float age = c.count ? sys->GetParticles()[0].age : 0.0f;
            sys->Update(0.25f);
            if (c.count) {
                EXPECT_EQ(sys->GetParticles()[0].age, age);
            }
        }
    }
}

TEST(ParticleSystemLifecycle, ParticlesUnbornAtFinishAreBornAndCounted) {
    ParticleSystemPtr sys(NewLifecycleSystem(2));
    sys->startTime = 2.0f;  // particle 1 is born at 1.0
    sys->Reset();
    // Particle 1 starts at age -1, so it is at -0.5 when Finish comes. The next step takes
    // particle 0 to 1.1, where it dies, and particle 1 to 0.1, born anyway; particle 1 must still
    // die, at a total of 2.1, before the system ends.
    sys->Update(0.5f);
    sys->Finish();
    sys->Update(0.6f);  // particle 0 dies (counted), particle 1 is born
    EXPECT_EQ(sys->GetDeadCount(), 1);
    EXPECT_FALSE(sys->GetParticles()[0].alive);
    EXPECT_TRUE(sys->GetParticles()[1].alive);
    sys->Update(1.0f);
    EXPECT_TRUE(sys->IsEnded());
    EXPECT_EQ(sys->GetDeadCount(), 2);
}

TEST(ParticleSystemLifecycle, RebirthLifeBelowTheMinimumKeepsPlaceAndCurves) {
    ParticleSystemPtr sys(NewLifecycleSystem(1));
    sys->curves[PARAM_X].keys = Ramp(0.0f, 10.0f);
    sys->life = 0.0f;  // the reset makes it 0.001
    sys->Reset();
    EXPECT_EQ(sys->GetParticles()[0].life, 0.001f);
    // The step passes the 0.001 life, so the particle is reborn. Its life of 0 is expected to
    // become 0.0001 rather than 0.001, its age to be 0 and its x spline kept.
    sys->Update(0.0015f);
    const Particle& p = sys->GetParticles()[0];
    EXPECT_EQ(p.life, 0.0001f);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.splines[PARAM_X].GetValue(1.0f), 10.0f);
}

TEST(ParticleSystemLifecycle, EqualCreateTimeCarriesTheAgeOverARebirth) {
    ParticleSystemPtr sys(NewLifecycleSystem(1));
    sys->Reset();
    // With equal create time, the rebirth carries 1.25 - 1 = 0.25 into the new age. Without it,
    // the next rebirth at 1.25 starts the age at 0.
    sys->Update(1.25f);
    EXPECT_NEAR(sys->GetParticles()[0].age, 0.25f, 1e-6f);
    sys->equalCreateTime = false;
    sys->Update(1.0f);
    EXPECT_EQ(sys->GetParticles()[0].age, 0.0f);
}

TEST(ParticleSystemLifecycle, ANegativeCountIsRefused) {
    ParticleSystemPtr sys(new ParticleSystem);
    sys->particleCount = -5;
    testsupport::ReportRecorder rec;
    // The recorder catches the report of the negative count. Reset then builds no particles, and
    // the first update ends the system as a count of 0 would.
    sys->Reset();
    EXPECT_TRUE(rec.HasMessage("particleCount >= 0"));
    EXPECT_TRUE(sys->GetParticles().empty());
    sys->Update(0.0f);
    EXPECT_TRUE(sys->IsEnded());
}

TEST(ParticleSystemLinking, LinkedParticlesFollowTheEmitterAfterBirth) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        ParticleSystemPtr sys(NewLifecycleSystem(1));
        sys->linked = linked;
        sys->curves[PARAM_SIZE].keys = Flat(1.0f);
        sys->SetPosition(10.0f, 20.0f);
        sys->Reset();
        sys->Update(0.1f);
        // The emitter moves after birth: a linked particle's quad follows it to (30, -5), while an
        // unlinked one stays centred on (10, 20). Size 1 puts the corners one unit out.
        sys->SetPosition(30.0f, -5.0f);
        const std::vector<ParticleQuad> q = Quads(*sys);
        ASSERT_EQ(q.size(), 1u);
        const FPoint centre = linked ? FPoint(30.0f, -5.0f) : FPoint(10.0f, 20.0f);
        EXPECT_EQ(q[0].corners[0], centre + FPoint(-1.0f, -1.0f));
        EXPECT_EQ(q[0].corners[2], centre + FPoint(1.0f, 1.0f));
    }
}

// One particle of half size 2 (a 4 x 4 quad) at (10, 20), not moving.
class QuadTest : public testing::Test {
protected:
    void SetUp() override {
        sys.particleCount = 1;
        sys.equalCreateTime = true;
        sys.life = 1.0f;
        sys.curves[PARAM_SIZE].keys = Flat(2.0f);
        sys.curves[PARAM_RED].keys = Flat(200.0f);
        sys.curves[PARAM_GREEN].keys = Flat(100.0f);
        sys.curves[PARAM_BLUE].keys = Flat(50.0f);
        sys.curves[PARAM_ALPHA].keys = Flat(255.0f);
        sys.SetPosition(10.0f, 20.0f);
    }
    // Resets and runs 0.25 s on every call, so changes made to sys between calls take effect. When
    // no quad was emitted it records a failure and returns a default quad.
    ParticleQuad One(float texW = 64.0f, float texH = 64.0f, Color c = Color(),
                     float opacity = 1.0f) {
        sys.Reset();
        sys.Update(0.25f);
        std::vector<ParticleQuad> q = Quads(sys, texW, texH, c, opacity);
        EXPECT_EQ(q.size(), 1u);
        return q.empty() ? ParticleQuad() : q[0];
    }
    ParticleSystem sys;
};

void ExpectCorners(const ParticleQuad& q, std::initializer_list<FPoint> expected) {
    size_t i = 0;
    for (const FPoint& e : expected) {
        EXPECT_NEAR(q.corners[i].x, e.x, 1e-4f) << "corner " << i + 1;
        EXPECT_NEAR(q.corners[i].y, e.y, 1e-4f) << "corner " << i + 1;
        ++i;
    }
}

TEST_F(QuadTest, TheHotPointSitsOnTheParticle) {
    // Corners go (min x, min y), (min x, max y), (max x, max y), (max x, min y), each at position
    // - hotPoint * 4 plus the corner. With (1, 0.25) the first corner is at 10 - 4 = 6 and 20 - 1
    // = 19.
    ExpectCorners(One(), {{8, 18}, {8, 22}, {12, 22}, {12, 18}});
    sys.hotPoint = FPoint(0.0f, 0.0f);
    ExpectCorners(One(), {{10, 20}, {10, 24}, {14, 24}, {14, 20}});
    sys.hotPoint = FPoint(1.0f, 0.25f);
    ExpectCorners(One(), {{6, 19}, {6, 23}, {10, 23}, {10, 19}});
    // Non-proportional: the height follows ySize.
    sys.hotPoint = FPoint(0.5f, 0.5f);
    sys.nonProportional = true;
    sys.curves[PARAM_YSIZE].keys = Flat(1.0f);
    // ySize 1 makes the height 2 while the width stays 4, so y spans 19 to 21.
    ExpectCorners(One(), {{8, 19}, {8, 21}, {12, 21}, {12, 19}});
}

TEST_F(QuadTest, RotationBelowTheThresholdKeepsTheQuadAxisAligned) {
    sys.curves[PARAM_ANGLE].keys = Flat(0.0005f * 180.0f / kPi);  // degrees in
    const ParticleQuad straight = One();
    ExpectCorners(straight, {{8, 18}, {8, 22}, {12, 22}, {12, 18}});

    sys.curves[PARAM_ANGLE].keys = Flat(90.0f);
    // (px, py) becomes (-py, px) around the centre.
    ExpectCorners(One(), {{12, 18}, {8, 18}, {8, 22}, {12, 22}});

    // Orient adds the direction of motion: moving up is another quarter turn.
    sys.curves[PARAM_ANGLE].keys = Flat(0.0f);
    sys.curves[PARAM_Y].keys = Ramp(0.0f, 100.0f);
    sys.orient = true;
    const ParticleQuad q = One();
    const float y = 20.0f + sys.GetParticles()[0].y;
    ExpectCorners(q, {{12, y - 2}, {8, y - 2}, {8, y + 2}, {12, y + 2}});
}

TEST_F(QuadTest, ColourIsTheParticlesTimesTheCurrentColourAndOpacity) {
    // Each channel is the particle's value times the current colour over 255: 100 * 128 / 255
    // rounds to 50. Alpha is 255 * 0.5 = 127.5, which reads 128.
    const ParticleQuad q = One(64, 64, Color(255, 128, 0, 255), 0.5f);
    EXPECT_EQ(q.color, Color(200, 50, 0, 128));
    // An opacity above 1 cannot overflow the channel.
    EXPECT_EQ(One(64, 64, Color(), 3.0f).color.alpha, 255);
    EXPECT_EQ(One(64, 64, Color(), 0.0f).color.alpha, 0);
}

TEST_F(QuadTest, AnimationFramesPickTheirCellFromTheTopRow) {
    sys.isAnimation = true;
    sys.frameWidth = 16;
    sys.frameHeight = 16;
    struct Case {
        uint16_t frame;
        float u0, u1, v0, v1;
    };
    // A 64 x 32 sheet: four columns, two rows; v = 1 is the top edge.
    const Case cases[] = {
        {0, 0.0f, 0.25f, 0.5f, 1.0f}, {3, 0.75f, 1.0f, 0.5f, 1.0f}, {5, 0.25f, 0.5f, 0.0f, 0.5f}};
    // A 64 x 32 sheet of 16 x 16 frames puts frame 5 at column 5 % 4 = 1 and row 5 / 4 = 1, so u
    // spans 0.25 to 0.5. Counting rows down from v = 1, v spans 0 to 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        sys.Reset();
        sys.Update(0.25f);
        sys.GetParticles()[0].currentFrame = c.frame;
        const std::vector<ParticleQuad> q = Quads(sys, 64.0f, 32.0f);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_FLOAT_EQ(q[0].uv.xStart, c.u0);
        EXPECT_FLOAT_EQ(q[0].uv.xEnd, c.u1);
        EXPECT_FLOAT_EQ(q[0].uv.yStart, c.v0);
        EXPECT_FLOAT_EQ(q[0].uv.yEnd, c.v1);
    }
    // A frame wider than the texture, or of width 0, keeps the whole texture.
    for (int16_t width : {int16_t(128), int16_t(0), int16_t(-3)}) {
        SCOPED_TRACE(width);
        // Each bad width is expected to report nX != 0 and fall back to the full 0 to 1 range in
        // both u and v.
        sys.frameWidth = width;
        testsupport::ReportRecorder rec;
        const ParticleQuad q = One(64.0f, 32.0f);
        EXPECT_TRUE(rec.HasMessage("nX != 0"));
        EXPECT_EQ(q.uv.xStart, 0.0f);
        EXPECT_EQ(q.uv.xEnd, 1.0f);
        EXPECT_EQ(q.uv.yStart, 0.0f);
        EXPECT_EQ(q.uv.yEnd, 1.0f);
    }
}

TEST_F(QuadTest, TheTextureMayAdaptBothRectanglesBeforeTheCornersArePlaced) {
    sys.Reset();
    sys.Update(0.25f);
    // The adapt callback runs before the corners are placed, so moving the rect's left edge to 0
    // pulls the left corners to the particle's x of 10. The replaced uv comes through unchanged.
    std::vector<ParticleQuad> quads;
    sys.BuildQuads(
        64.0f, 64.0f, Color(), 1.0f,
        [](FRect& rect, FRect& uv) {
            rect.xStart = 0.0f;  // as a trimmed atlas frame clips the quad
            uv = FRect(0.5f, 0.75f, 0.25f, 0.5f);
        },
        [&](const ParticleQuad& q) { quads.push_back(q); });
    ASSERT_EQ(quads.size(), 1u);
    ExpectCorners(quads[0], {{10, 18}, {10, 22}, {12, 22}, {12, 18}});
    EXPECT_EQ(quads[0].uv.xStart, 0.5f);
    EXPECT_EQ(quads[0].uv.yEnd, 0.5f);
}

// A texture already loaded, of a drawn size inside a larger GPU rectangle (as a
// padded texture has), without any file or GL object.
class LoadedTexture : public Render::Texture {
public:
    // Sets the protected rectangle size and loaded flag directly, so code that reads the padded
    // size sees a loaded texture.
    LoadedTexture(int width, int height, int rectWidth, int rectHeight)
        : Render::Texture(width, height, 255) {
        _rect_width = int16_t(rectWidth);
        _rect_height = int16_t(rectHeight);
        _is_loaded = true;
    }
};

TEST_F(QuadTest, TexturedQuadsTakeFramesAndUvScaleFromTheTexture) {
    // Without a texture nothing is drawn.
    sys.Reset();
    sys.Update(0.25f);
    size_t count = 0;
    sys.BuildTexturedQuads(1.0f, [&](const ParticleQuad&) { ++count; });
    EXPECT_EQ(count, 0u);

    // A 64 x 32 sheet of 16 x 16 frames padded to 128 x 32: eight frames, and every
    // u is halved into the used part.
    boost::intrusive_ptr<LoadedTexture> tex(new LoadedTexture(64, 32, 128, 32));
    sys.texture = tex.get();
    sys.isAnimation = true;
    sys.frameWidth = 16;
    sys.frameHeight = 16;
    sys.Reset();
    // Frames come from the drawn 64 x 32, not the 128-wide rectangle: 4 x 2 frames, so the last is
    // 7.
    EXPECT_EQ(sys.GetParticles()[0].lastFrame, 7);
    sys.Update(0.25f);
    sys.GetParticles()[0].currentFrame = 5;
    std::vector<ParticleQuad> quads;
    sys.BuildTexturedQuads(1.0f, [&](const ParticleQuad& q) { quads.push_back(q); });
    ASSERT_EQ(quads.size(), 1u);
    // Frame 5 covers u 0.25 to 0.5 of the drawn width, and the scale 64 / 128 makes that 0.125 to
    // 0.25. V keeps its range because the heights match.
    EXPECT_FLOAT_EQ(quads[0].uv.xStart, 0.125f);
    EXPECT_FLOAT_EQ(quads[0].uv.xEnd, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].uv.yStart, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].uv.yEnd, 0.5f);
    ExpectCorners(quads[0], {{8, 18}, {8, 22}, {12, 22}, {12, 18}});
    // A clone shares the texture.
    EXPECT_EQ(sys.Clone()->texture, tex.get());
}

TEST(ParticleSystemFrames, LastFrameFromTheTextureSize) {
    struct Case {
        int16_t fw, fh;
        int tw, th;
        uint16_t last;
    };
    const Case cases[] = {{16, 16, 64, 32, 7},  {16, 16, 64, 64, 15}, {64, 64, 64, 64, 0},
                          {128, 16, 64, 64, 0}, {0, 16, 64, 64, 0},   {16, 0, 64, 64, 0},
                          {-4, 16, 64, 64, 0},  {1, 1, 0, 0, 0},      {1, 1, 4096, 4096, 65535}};
    ParticleSystem sys;
    // The last frame is frames across times frames down, less one: 4 * 2 - 1 = 7. A frame larger
    // than the texture, a side of 0 or below, or an empty texture gives 0. 4096 x 4096 one-pixel
    // frames, over 16 million, are expected to stop at 65535.
    for (const Case& c : cases) {
        sys.frameWidth = c.fw;
        sys.frameHeight = c.fh;
        EXPECT_EQ(sys.LastFrameOf(c.tw, c.th), c.last)
            << c.fw << "x" << c.fh << " in " << c.tw << "x" << c.th;
    }
}

TEST(ParticleSystemCopy, ACloneCopiesTheDescriptionAndRegistersItself) {
    ParticleSystemPtr sys(new ParticleSystem);
    sys->name = "sparks";
    sys->particleCount = 10;
    sys->curves[PARAM_SIZE].keys = Ramp(1.0f, 3.0f);
    sys->SetPosition(4.0f, 5.0f);
    sys->SetAlpha(0.5f);
    sys->SetOwner(reinterpret_cast<ParticleEffect*>(sys.get()));  // any non-null owner
    sys->Reset();
    const size_t before = ParticleSystem::GetTotalMemoryInUse();
    ParticleSystemPtr copy = sys->Clone();
    EXPECT_EQ(copy->name, "sparks");
    // The clone copies description, position and alpha but starts with no owner. It also carries
    // 10 particles of its own and adds exactly its own size to the total.
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(copy->GetPosition(), FPoint(4.0f, 5.0f));
    EXPECT_EQ(copy->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(copy->curves[PARAM_ANGLE].factor, kPi / 180.0f);
    ASSERT_EQ(copy->curves[PARAM_SIZE].keys.size(), 2u);
    ASSERT_EQ(copy->GetParticles().size(), 10u);
    EXPECT_EQ(copy->GetParticles()[0].owner, copy.get());
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), before + copy->GetMemoryInUse());
    copy->Reset();
    copy->Update(0.1f);
    EXPECT_EQ(Quads(*copy).size(), 10u);
}

TEST(ParticleSystemMemory, TheTotalFollowsSystemsAsTheyComeAndGo) {
    const size_t base = ParticleSystem::GetTotalMemoryInUse();
    ParticleSystemPtr a(new ParticleSystem);
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), base + a->GetMemoryInUse());
    const size_t empty = a->GetMemoryInUse();
    a->particleCount = 100;
    a->curves[PARAM_X].keys = Ramp(0.0f, 1.0f);
    a->Reset();
    // Reset with 100 particles grows the system's own count by at least their storage.
    EXPECT_GE(a->GetMemoryInUse(), empty + 100 * sizeof(Particle));
    {
        ParticleSystemPtr b = a->Clone();
        EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(),
                  base + a->GetMemoryInUse() + b->GetMemoryInUse());
    }
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), base + a->GetMemoryInUse());
    a.reset();
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), base);
}

TEST(ParticleSystemMemory, TheReportWalksTheRegistryWhileSystemsComeAndGo) {
    const size_t base = ParticleSystem::GetTotalMemoryInUse();
    // The main thread reads the total over and over while another thread creates and destroys 4000
    // systems. Every read must stay at or above the base, and after the join the total must be
    // back at it.
    std::atomic<bool> stop(false);
    std::thread churn([&] {
        // Systems made and destroyed on another thread while the report runs.
        for (int i = 0; i < 2000; ++i) {
            ParticleSystemPtr s(new ParticleSystem);
            ParticleSystemPtr t = s->Clone();
        }
        stop = true;
    });
    size_t walks = 0;
    while (!stop) {
        EXPECT_GE(ParticleSystem::GetTotalMemoryInUse(), base);
        ++walks;
    }
    churn.join();
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), base);
    EXPECT_GT(walks, 0u);
}

TEST(ParticleSystemTextures, TheFolderIsKeptWithForwardSlashesAndATrailingSlash) {
    EXPECT_EQ(ParticleSystem::GetTexturesPath(), "textures/particles/");
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"textures/Particles", "textures/Particles/"},
                 {"textures\\Particles\\", "textures/Particles/"},
                 {"a//b", "a/b/"},
                 {"", ""}};
    for (const auto& c : cases) {
        // Backslashes become forward slashes, repeated slashes collapse, a trailing slash is
        // added, and an empty path stays empty.
        ParticleSystem::SetTexturesPath(c.given);
        EXPECT_EQ(ParticleSystem::GetTexturesPath(), c.kept) << c.given;
    }
    // Restores the default, so later tests see the folder they expect.
    ParticleSystem::SetTexturesPath("textures/particles/");
}

}  // namespace
