// The game's rules without drawing: tuning file, one player blast per game, chains
// and their score, the end of a game and the restart, collisions, the blast
// timeline and bouncing. Fields come from a fixed seed; chains from targets set
// in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "FizzorsGame.h"
#include "Utils/Math.h"

namespace {

// Matches the 1024 × 768 bounds the tests check positions against.
const IRect Field(0, 0, 1024, 768);
// The game's sprite side: targets have radius 16, blasts 32 × their scale.
const int Side = 64;
const float Pi = 3.14159265f;

// A tuning file of the given text in the temporary folder, removed afterwards.
class ConfigFile {
public:
    // The file name carries the current test's name, so each test writes its own file.
    explicit ConfigFile(const std::string& text)
        : _path(::testing::TempDir() + "fizzor_input_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt") {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before any game reads the path.
        std::ofstream(_path) << text;
    }
    // The file is removed when the object goes out of scope.
    ~ConfigFile() { std::remove(_path.c_str()); }
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

// This path is never written, so a game built with it keeps its start values: 20 targets, born
// time 0.5 and life time 1.0.
std::string NoFile() {
    return ::testing::TempDir() + "fizzor_no_such_input.txt";
}

// A game with the given tuning text.
FizzorsGame GameWith(const std::string& text) {
    ConfigFile file(text);
    // The file is removed as GameWith returns, so the game has to take its tuning while it is
    // being constructed.
    return FizzorsGame(Field, Side, file.Path());
}

// The time sum adds dt in floats; the default 1/64 and the 0.25 used below are exact in binary, so
// 6 s is 384 updates and 2 s is 8.
void RunFor(FizzorsGame& game, float seconds, float dt = 1.0f / 64.0f) {
    for (float t = 0; t < seconds; t += dt) {
        game.Update(dt);
    }
}

// Speed 0 and direction 0: the target stays where it is placed, so chain distances stay fixed.
std::unique_ptr<Target> StillTarget(float x, float y) {
    return std::make_unique<Target>(FizzorsGame::GameColor, Field, Side, FPoint(x, y), 0.0f, 0.0f);
}

}  // namespace

// Each case gives the expected count, born time and life time; keys that do not match exactly
// leave the start values 20, 0.5 and 1.0.
TEST(GameRules, TuningFileTable) {
    struct Case {
        const char* text;
        int count;
        float born;
        float life;
    } cases[] = {
        {"CountPoints=5\n", 5, 0.5f, 1.0f},
        {"   CountPoints =   5\n", 5, 0.5f, 1.0f},
        {"countpoints=5\n", 20, 0.5f, 1.0f},                // keys are case-sensitive
        {"CountPointsX=5\n", 20, 0.5f, 1.0f},               // and whole
        {"CountPoints 5\nCountPoints=\n", 20, 0.5f, 1.0f},  // no "=", empty value
        {"CountPoints=3\nCountPoints=7\n", 7, 0.5f, 1.0f},  // the last one holds
        {"CountPoints=abc\n", 0, 0.5f, 1.0f},               // unparsable gives 0
        {"BornTime = 0.25\r\nLifeTime=2\n# note\n", 20, 0.25f, 2.0f},
        {"CountPoints=0\nBornTime=0\nLifeTime=0.5", 0, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FizzorsGame game = GameWith(c.text);
        EXPECT_EQ(c.count, game.CountPoints());
        EXPECT_FLOAT_EQ(c.born, game.BornTime());
        EXPECT_FLOAT_EQ(c.life, game.LifeTime());
        // The number of targets equals CountPoints; max guards against a negative count.
        EXPECT_EQ(static_cast<size_t>(std::max(c.count, 0)), game.Targets().size());
    }
    // A missing file gives the start values and no hits yet.
    FizzorsGame defaults(Field, Side, NoFile());
    EXPECT_EQ(20, defaults.CountPoints());
    EXPECT_EQ(20u, defaults.Targets().size());
    EXPECT_EQ(0u, defaults.HitCount());
}

TEST(GameRules, TargetsStartInsideTheFieldFromTheSeed) {
    // The same seed must give the same field, target by target.
    math::SetRandomSeed(1234);
    FizzorsGame a(Field, Side, NoFile());
    math::SetRandomSeed(1234);
    FizzorsGame b(Field, Side, NoFile());
    ASSERT_EQ(20u, a.Targets().size());
    bool anyDiffer = false;
    for (size_t i = 0; i < a.Targets().size(); ++i) {
        const Target& t = *a.Targets()[i];
        EXPECT_EQ(t.GetPosition().x, b.Targets()[i]->GetPosition().x);
        EXPECT_EQ(t.GetDirection(), b.Targets()[i]->GetDirection());
        EXPECT_GE(t.GetPosition().x, 0.0f);
        EXPECT_LE(t.GetPosition().x, 1024.0f);
        EXPECT_GE(t.GetPosition().y, 0.0f);
        EXPECT_LE(t.GetPosition().y, 768.0f);
        EXPECT_GE(t.GetDirection(), 0.0f);
        EXPECT_LE(t.GetDirection(), 2 * Pi);
        EXPECT_EQ(16.0f, t.GetRadius());
        // Guards against a field where every target has the same x.
        anyDiffer |= i > 0 && t.GetPosition().x != a.Targets()[0]->GetPosition().x;
    }
    EXPECT_TRUE(anyDiffer);
}

// With no targets the game cannot end by chains, so the rules for presses before the end stand
// alone.
TEST(GameRules, OnePlayerBlastPerGame) {
    math::SetRandomSeed(7);
    FizzorsGame game = GameWith("CountPoints=0\n");
    game.Press(FPoint(10, 10), false, true);  // right click before the end: nothing
    EXPECT_FALSE(game.ShotFired());
    game.Press(FPoint(500, 400), true, true);  // both buttons: the left one decides
    ASSERT_EQ(1u, game.Blasts().size());
    EXPECT_TRUE(game.ShotFired());
    EXPECT_EQ(1, game.Blasts()[0]->GetMultiplier());
    EXPECT_EQ(500.0f, game.Blasts()[0]->GetPosition().x);
    // A second left press, before or after an update, adds no blast: one player blast per game.
    game.Press(FPoint(100, 100), true, false);
    game.Update(0.1f);
    game.Press(FPoint(200, 100), true, false);
    EXPECT_EQ(1u, game.Blasts().size());
    // A right press before the game is over does not restart: the shot stays fired.
    game.Press(FPoint(200, 100), false, true);
    EXPECT_TRUE(game.ShotFired());
    EXPECT_FALSE(game.GameOver());
}

// Points are 100 × the hitting blast's multiplier, and each hit target's blast has three times
// that multiplier: 100 × 1, 100 × 3, 100 × 9, so the score runs 100, 400, 1300.
TEST(GameRules, ChainScoresTripleEachGeneration) {
    FizzorsGame game = GameWith("CountPoints=4\n");
    game.Targets().clear();
    // Each target is 80 pixels from the last: a grown blast (radius near 96) reaches
    // the next one, never the one after.
    for (int i = 1; i <= 3; ++i) {
        // Targets at x 180, 260 and 340 on y 300; the press at x 100 reaches only the first.
        game.Targets().push_back(StillTarget(100.0f + 80.0f * i, 300.0f));
    }
    game.Targets().push_back(StillTarget(900.0f, 700.0f));  // out of reach
    game.Press(FPoint(100, 300), true, false);
    // Hit targets leave the list in the update after their hit: note each score step.
    std::vector<int64_t> steps;
    // 320 updates of 1/64 s: five seconds for the whole chain.
    for (int frame = 0; frame < 64 * 5; ++frame) {
        game.Update(1.0f / 64);
        if (steps.empty() ? game.Score() != 0 : steps.back() != game.Score()) {
            steps.push_back(game.Score());
        }
    }
    EXPECT_EQ((std::vector<int64_t>{100, 400, 1300}), steps);
    ASSERT_EQ(1u, game.Targets().size());
    EXPECT_FALSE(game.Targets()[0]->IsHit());
    EXPECT_EQ(3u, game.HitCount());
    EXPECT_TRUE(game.GameOver());
    EXPECT_EQ(1300, game.Score());
}

TEST(GameRules, HitTargetsLeaveAndCountOnceGone) {
    FizzorsGame game = GameWith("CountPoints=2\n");
    game.Targets().clear();
    game.Targets().push_back(StillTarget(300, 300));
    game.Targets().push_back(StillTarget(900, 700));
    EXPECT_EQ(0u, game.HitCount());
    // Player blast multiplier 1, so the hit gives 100 points and the target's own blast gets
    // multiplier 3.
    game.Press(FPoint(300, 300), true, false);
    game.Update(1.0f / 64);  // the blast is on the target: hit at once
    EXPECT_EQ(100, game.Score());
    ASSERT_EQ(2u, game.Blasts().size());
    EXPECT_EQ(3, game.Blasts()[1]->GetMultiplier());
    // The hit target stays, and is not counted, while its burst plays.
    game.Update(1.0f / 64);
    EXPECT_EQ(2u, game.Targets().size());
    EXPECT_EQ(0u, game.HitCount());
    EXPECT_TRUE(game.Targets()[0]->IsHit());
    int frames = 0;
    // Stops as soon as the hit target leaves, or after five seconds.
    while (game.Targets().size() == 2 && frames < 5 * 64) {
        game.Update(1.0f / 64);
        ++frames;
    }
    // More than four updates: the target waits for its burst before it leaves and is counted.
    EXPECT_GT(frames, 4);
    EXPECT_EQ(1u, game.Targets().size());
    EXPECT_EQ(1u, game.HitCount());
}

TEST(GameRules, GameEndsWhenNoBlastIsLeftAndRightClickRestarts) {
    math::SetRandomSeed(99);
    FizzorsGame game = GameWith("CountPoints=3\n");
    game.Targets().clear();
    game.Targets().push_back(StillTarget(100, 100));
    // The second target moves left at 250 pixels per second, so standing still after the end can
    // be checked.
    game.Targets().push_back(std::make_unique<Target>(FizzorsGame::GameColor, Field, Side,
                                                      FPoint(900, 700), 250.0f, Pi));
    // About 283 pixels from the still target: no hit, so only the player blast is on the field.
    game.Press(FPoint(300, 300), true, false);
    // The blast explodes after 1.75 s and leaves once its explosion has ended; the
    // next update ends the game.
    RunFor(game, 2.0f, 0.25f);
    ASSERT_EQ(1u, game.Blasts().size());
    EXPECT_TRUE(game.Blasts()[0]->IsExploded());
    for (int i = 0; i < 5 * 64 && !game.Blasts().empty(); ++i) {
        game.Update(1.0f / 64);
    }
    EXPECT_TRUE(game.Blasts().empty());
    // The list is empty but the game is not over yet; the end comes on the next update.
    EXPECT_FALSE(game.GameOver());
    game.Update(0.25f);
    EXPECT_TRUE(game.GameOver());
    // Targets stand still once the game is over.
    const float x = game.Targets()[1]->GetPosition().x;
    game.Update(0.25f);
    EXPECT_EQ(x, game.Targets()[1]->GetPosition().x);
    game.Press(FPoint(0, 0), true, false);  // a left click does nothing now
    EXPECT_TRUE(game.Blasts().empty());

    // A right press after the end restarts with a new field from the random source: score 0, shot
    // not fired and CountPoints targets again.
    game.Press(FPoint(0, 0), false, true);
    EXPECT_FALSE(game.GameOver());
    EXPECT_FALSE(game.ShotFired());
    EXPECT_EQ(0, game.Score());
    ASSERT_EQ(3u, game.Targets().size());
    EXPECT_NE(100.0f, game.Targets()[0]->GetPosition().x);
}

// No targets and no hits: the game ends only because the player blast runs out.
TEST(GameRules, NoTargetsTheBlastRunsOutAndTheGameEnds) {
    FizzorsGame game = GameWith("CountPoints=0\n");
    EXPECT_EQ(0u, game.HitCount());
    game.Press(FPoint(512, 384), true, false);
    RunFor(game, 6.0f);
    EXPECT_TRUE(game.GameOver());
    EXPECT_EQ(0, game.Score());
}

TEST(GameRules, ScoreOfLongChainsDoesNotOverflow) {
    FizzorsGame game = GameWith("CountPoints=0\n");
    game.Targets().push_back(StillTarget(300, 300));
    game.Targets().push_back(StillTarget(600, 300));
    // 3486784401 × 100 is 348678440100 and × 3 is 10460353203, both within 64 bits.
    const int64_t big = 3486784401;  // 3^20, beyond 32 bits
    game.Blasts().push_back(
        std::make_unique<Blast>(FPoint(300, 300), 0.5f, 1.0f, FizzorsGame::GameColor, big, Side));
    // 4e18 × 100 and 4e18 × 3 both exceed INT64_MAX (about 9.22e18), so points and the new
    // multiplier are held at INT64_MAX.
    game.Blasts().push_back(std::make_unique<Blast>(
        FPoint(600, 300), 0.5f, 1.0f, FizzorsGame::GameColor, INT64_C(4000000000000000000), Side));
    game.Update(1.0f / 64);
    EXPECT_EQ(big * 100, game.Targets()[0]->GetPoints());
    EXPECT_EQ(INT64_MAX, game.Targets()[1]->GetPoints());  // held at the top
    // The sum of both targets' points is also held at INT64_MAX rather than wrapping.
    EXPECT_EQ(INT64_MAX, game.Score());
    ASSERT_EQ(4u, game.Blasts().size());
    EXPECT_EQ(big * 3, game.Blasts()[2]->GetMultiplier());
    EXPECT_EQ(INT64_MAX, game.Blasts()[3]->GetMultiplier());
}

// Off a shared column a touch needs a centre distance strictly between the radii's difference and
// sum; in the same column (x within 0.4 here) the table expects a touch up to a gap of 48,
// contained circles included, and none at 48.5.
TEST(GameRules, CollisionTable) {
    struct Case {
        const char* what;
        FPoint target;
        float r1;
        FPoint blast;
        float r2;
        bool touches;
    } cases[] = {
        {"crossing", FPoint(100, 100), 16, FPoint(140, 100), 32, true},
        {"crossing diagonally", FPoint(100, 100), 16, FPoint(130, 140), 40, true},
        {"tangent outside", FPoint(100, 100), 16, FPoint(148, 100), 32, false},
        {"tangent inside", FPoint(100, 100), 16, FPoint(132, 100), 48, false},
        {"contained", FPoint(100, 100), 16, FPoint(110, 100), 64, false},
        {"apart", FPoint(100, 100), 16, FPoint(300, 100), 32, false},
        {"blast of radius 0 outside", FPoint(100, 100), 16, FPoint(120, 100), 0, false},
        {"same column at the sum of radii", FPoint(100, 100), 16, FPoint(100.4f, 148), 32, true},
        {"same column beyond", FPoint(100, 100), 16, FPoint(100, 148.5f), 32, false},
        {"same column contained", FPoint(100, 100), 16, FPoint(100, 110), 64, true},
        {"same column, radius 0", FPoint(100, 100), 16, FPoint(100, 100), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.touches, FizzorsGame::Touches(c.target, c.r1, c.blast, c.r2));
    }
}

// Born time 0.5 and life time 1.0, updated in quarter seconds.
TEST(GameRules, BlastTimeline) {
    // Steps of a quarter second are exact in binary.
    Blast blast(FPoint(0, 0), 0.5f, 1.0f, FizzorsGame::GameColor, 1, Side);
    const struct {
        float scale;
        bool exploded;
    } steps[] = {
        {1.5f, false},  // 0.25: growing
        {1.5f, false},  // 0.50: the step reaching the born time is not applied
        {1.5f, false},  // 0.75
        {1.5f, false},  // 1.00
        {1.5f, false},  // 1.25
        {1.5f, false},  // 1.50: still holding
        {0.5f, false},  // 1.75: shrinking, not yet past the end
        {0.5f, true},   // 2.00: the first update after 1.75 explodes
    };
    for (const auto& s : steps) {
        blast.Update(0.25f);
        EXPECT_FLOAT_EQ(s.scale, blast.GetScale());
        EXPECT_EQ(s.exploded, blast.IsExploded());
        EXPECT_TRUE(blast.IsAlive());  // an exploded blast lives while its explosion plays
    }
    // 32 × the final scale of 0.5 gives radius 16.
    EXPECT_FLOAT_EQ(16.0f, blast.GetRadius());
    // Runs until the explosion has ended, at most five seconds.
    for (int i = 0; i < 5 * 64 && blast.IsAlive(); ++i) {
        blast.Update(1.0f / 64);
    }
    EXPECT_FALSE(blast.IsAlive());

    // With a born time of 0 the radius stays 0; four steps reach exactly 1.0 s without exploding,
    // and only the step past it explodes.
    Blast instant(FPoint(0, 0), 0.0f, 1.0f, FizzorsGame::GameColor, 1, Side);
    for (int i = 0; i < 4; ++i) {
        instant.Update(0.25f);
        EXPECT_EQ(0.0f, instant.GetRadius());
        EXPECT_FALSE(instant.IsExploded());
    }
    instant.Update(0.01f);
    EXPECT_TRUE(instant.IsExploded());
    EXPECT_EQ(0.0f, instant.GetRadius());
}

// Steps of 1/60 s are not exact in binary: the peak stays between 2.8 and 3 and the explosion
// comes near frame 105 (1.75 × 60).
TEST(GameRules, BlastAtUsualFrameRatePeaksUnderThree) {
    Blast blast(FPoint(0, 0), 0.5f, 1.0f, FizzorsGame::GameColor, 1, Side);
    float peak = 0;
    int frames = 0;
    while (!blast.IsExploded() && frames < 1000) {
        blast.Update(1.0f / 60);
        peak = std::max(peak, blast.GetScale());
        ++frames;
    }
    EXPECT_LT(peak, 3.0f);
    EXPECT_GT(peak, 2.8f);
    EXPECT_NEAR(1.75f * 60, frames, 1.5);
    EXPECT_NEAR(2.0f, blast.GetScale(), 0.1f);
}

// With radius 16 a centre is kept within 16..1008 in x and 16..752 in y; hitting a side edge
// mirrors the direction about the vertical (π − d), hitting the top or bottom mirrors it about the
// horizontal (−d), both taken into 0..2π.
TEST(GameRules, Bouncing) {
    struct Case {
        const char* what;
        FPoint start;
        float direction;
        FPoint end;
        float endDirection;
    } cases[] = {
        // 250 px/s for 0.1 s: 25 pixels.
        {"left edge, flying left", FPoint(30, 300), Pi, FPoint(16, 300), 0.0f},
        {"left edge, up-left", FPoint(30, 300), 0.75f * Pi,
         FPoint(16, 300 + 25 * std::sin(0.75f * Pi)), 0.25f * Pi},
        {"left edge, down-left", FPoint(30, 300), 1.25f * Pi,
         FPoint(16, 300 + 25 * std::sin(1.25f * Pi)), 1.75f * Pi},
        {"right edge", FPoint(1000, 300), 0.0f, FPoint(1008, 300), Pi},
        {"top edge, straight up", FPoint(500, 750), 0.5f * Pi, FPoint(500, 752), 1.5f * Pi},
        {"bottom edge, straight down", FPoint(500, 20), 1.5f * Pi, FPoint(500, 16), 0.5f * Pi},
        {"free flight", FPoint(500, 300), 0.0f, FPoint(525, 300), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Example: from x 30 moving left 25 pixels gives x 5, held at 16, and direction π becomes
        // 0.
        Target t(FizzorsGame::GameColor, Field, Side, c.start, 250.0f, c.direction);
        t.Update(0.1f);
        EXPECT_NEAR(c.end.x, t.GetPosition().x, 1e-3);
        EXPECT_NEAR(c.end.y, t.GetPosition().y, 1e-3);
        EXPECT_NEAR(c.endDirection, t.GetDirection(), 1e-5);
    }
    // An edge exactly on the screen's edge does not bounce.
    Target edge(FizzorsGame::GameColor, Field, Side, FPoint(16, 300), 250.0f, 0.5f * Pi);
    edge.Update(0.1f);
    EXPECT_EQ(16.0f, edge.GetPosition().x);
    EXPECT_FLOAT_EQ(0.5f * Pi, edge.GetDirection());
}

// A hit target neither moves nor turns, although its speed is 250, and keeps the 300 points it was
// given.
TEST(GameRules, HitTargetStaysAndKeepsItsPoints) {
    Target t(FizzorsGame::GameColor, Field, Side, FPoint(10, 10), 250.0f, Pi);
    t.Hit(300);
    t.Update(0.5f);
    EXPECT_EQ(10.0f, t.GetPosition().x);
    EXPECT_EQ(Pi, t.GetDirection());
    EXPECT_EQ(300, t.GetPoints());
    EXPECT_TRUE(t.IsHit());
}
