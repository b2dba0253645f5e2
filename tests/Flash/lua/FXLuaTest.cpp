// The tweens from scripts: trees built, started, stopped and run through the Lua
// API against the real Lua state, time driven by fx::UpdateEffects with a fixed
// step; splines and easing curves; the Lua-call steps and their errors.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Core/ScriptFunctions.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/fx/FXCombinators.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "Support/FailingAllocator.h"
#include "Support/LogRecorder.h"
#include "Support/LuaGlobals.h"
#include "Support/ReportRecorder.h"
#include "Utils/Easing.h"
#include "Utils/TextLimits.h"

namespace {

using namespace flashtest;

// Seconds per frame: four frames make one second of effect time, and the expected positions below
// are worked from that.
constexpr float kStep = 0.25f;

// The engine's Lua state with the main API and the display list's (fx included),
// registered once per process in the application's order.
lua_State* FxLuaState() {
    // The engine state is shared across tests, so the flash bindings are added only while the
    // global flash table is still nil.
    lua_State* L = testsupport::MainLuaWithApi();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "flash");
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!bound) {
        BindFlashStageWidget(L);
    }
    return L;
}

class FXLuaTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        L = FxLuaState();
        // Clears trees an earlier test may have left, so registry counts start from nothing.
        fx::ReleaseAllEffects();
        testsupport::LogRecorder::Instance().Clear();
        stage = NewSprite("stage");
        object = NewSprite("o");
        S(stage)->addChild(D(object));
        // Scripts reach the object as the global o, which TearDown clears.
        SetGlobal("o", D(object));
    }
    void TearDown() override {
        fx::ReleaseAllEffects();
        // Drops the globals the tests set, so the collection below can free their values before
        // the fixture's own teardown.
        Run("o = nil; n = nil; done = nil; s = nil; f = nil; g = nil; calls = nil; args = nil");
        Script::CollectGarbage();
        FlashTest::TearDown();
    }

    void SetGlobal(const char* name, IFlashDisplayObject* value) {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)[name] = value;
    }
    // Runs code as the engine does; a Lua error in it is a failed check.
    void Run(const std::string& code) {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        Script::DoString(code);
    }
    double Number(const std::string& expression) {
        // Goes through a scratch global because Run executes statements, not bare expressions;
        // lua_tonumber gives 0 for a value that is not a number.
        Run("fxLuaTestValue = " + expression);
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        lua_getglobal(L, "fxLuaTestValue");
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    std::string String(const std::string& expression) {
        Run("fxLuaTestValue = tostring(" + expression + ")");
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        lua_getglobal(L, "fxLuaTestValue");
        // lua_tostring returns null for a value it cannot convert; that case reads as an empty
        // string.
        const char* text = lua_tostring(L, -1);
        const std::string value = text != nullptr ? text : "";
        lua_pop(L, 1);
        return value;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Advances the effects by one fixed step per simulated frame.
            fx::UpdateEffects(kStep);
        }
    }
    float X() {
        float x = 0.0f;
        float y = 0.0f;
        D(object)->getPosition(x, y);
        return x;
    }
    // Lets the error tests check that each failing path leaves the Lua stack at its old height.
    int StackTop() { return lua_gettop(L); }

    lua_State* L = nullptr;
    LiveSprite* stage = nullptr;
    LiveSprite* object = nullptr;
};

TEST_F(FXLuaTest, ATweenStartedFromLuaMovesItsObjectAndEnds) {
    // The tween lasts 2 s: four 0.25 s frames are 1 s, halfway, so x is 50, and eight frames reach
    // 100. FX returns a positive id for a tree that needs time.
    EXPECT_GT(Number("FX(posX(o) % linear(0, 100) / 2)"), 0.0);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(X(), 50.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(X(), 100.0f);
    Frames(1);
    EXPECT_TRUE(fx::EffectRegistry::Instance().running().empty());
}

TEST_F(FXLuaTest, InstantTreesApplyAtOnceAndRegisterNothing) {
    struct Case {
        const char* tree;
        float alpha;
    };
    // Each case ends in zero time, so FX returns 0 and nothing is pending; fxzero and nil change
    // nothing, leaving alpha at 0.2. The tolerance of half of 1/255 accepts 0.5 reading back as
    // 127/255.
    const Case cases[] = {
        {"set(alpha(o), 0.5)", 127.0f / 255.0f},
        {"#(alpha(o) % constant(1))", 1.0f},
        {"(alpha(o) % constant(1)) / 0", 1.0f},
        {"effect(tween(alpha(o), constant(0)), 0)", 0.0f},
        {"fxzero", 0.2f},
        {"nil", 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        // Reset before each case so the cases that change nothing are seen to leave 0.2.
        D(object)->setAlpha(0.2f);
        EXPECT_EQ(Number(std::string("FX(") + c.tree + ")"), 0.0);
        EXPECT_NEAR(D(object)->getAlpha(), c.alpha, 0.5f / 255.0f);
        EXPECT_TRUE(fx::EffectRegistry::Instance().pending().empty());
    }
}

TEST_F(FXLuaTest, SequencesAppendInPlaceAndNestToTheRight) {
    // s is 1 s of sleep then a 1 s move to 10; seq(s, ...) returns s itself with a third step
    // appended, so the tree FX already started gains that step.
    Run("s = sleep(1) .. (posX(o) % linear(0, 10) / 1)\n"
        "id = FX(s)\n"
        "same = seq(s, posX(o) % linear(10, 20) / 1) == s");
    EXPECT_EQ(String("same"), "true");
    // Eight frames are 2 s: the sleep and the first move are done, x is 10, and the same registry
    // entry still runs the appended move.
    Frames(8);
    EXPECT_FLOAT_EQ(X(), 10.0f);
    EXPECT_EQ(fx::EffectRegistry::Instance().running().size(), 1u);
    EXPECT_EQ(fx::EffectRegistry::Instance().running().front().id, int(Number("id")));
    // Four more frames finish the appended 1 s move.
    Frames(4);
    EXPECT_FLOAT_EQ(X(), 20.0f);

    // a .. b .. c is the sequence of a and the sequence of b and c.
    Run("a = sleep(1); b = sleep(2); c = sleep(3); abc = a .. b .. c");
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    auto node = [&](const char* name) {
        return luabind::object_cast<fx::FlashFXCombinator*>(luabind::globals(L)[name]);
    };
    std::vector<fx::FlashFXCombinator*> top;
    // Only direct children are listed, so the right nesting shows as a two-child top whose second
    // child holds b and c.
    node("abc")->collectChildren(top);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], node("a"));
    std::vector<fx::FlashFXCombinator*> right;
    top[1]->collectChildren(right);
    EXPECT_EQ(right, (std::vector<fx::FlashFXCombinator*>{node("b"), node("c")}));
    Script::DoString("a = nil; b = nil; c = nil; abc = nil; id = nil; same = nil");
}

TEST_F(FXLuaTest, OperatorsAndFactoriesBuildWhatTheyName) {
    struct Case {
        const char* tree;
        float startX;
        int frames;
        float x;
    };
    // Each case sets x to startX, runs the given frames and reads x. Adding 0..10 over 1 s to 5
    // gives 15 after 4 frames; multiplying 5 by 2 gives 10; the blends at 0.5 s weigh 2 and 10
    // equally, giving 6; atmost cuts a 2 s move at 1 s, leaving 5; wait holds 1 s, so 3 frames
    // leave 0 and 4 frames give 7; an unknown layer leaves x at 0.
    const Case cases[] = {
        {"(posX(o) + linear(0, 10)) / 1", 5, 4, 15},
        {"add(posX(o), linear(0, 10)) / 1", 5, 4, 15},
        {"(posX(o) * linear(1, 2)) / 1", 5, 4, 10},
        {"mult(posX(o), linear(1, 2)) / 1", 5, 4, 10},
        // The value curve comes before the weight curve: halfway from 2 to 10.
        {"blend(posX(o), constant(10), linear(0, 1)) / 1", 2, 2, 6},
        {"(posX(o) .. 10) / 1", 2, 2, 6},
        {"blendLinear(posX(o), 10) / 1", 2, 2, 6},
        {"#((posY(o) % constant(4)) + (posX(o) % constant(3)))", 0, 0, 3},
        {"unify(posY(o) % constant(4), posX(o) % constant(3)) / 0", 0, 0, 3},
        {"(posY(o) % linear(0, 1) / 2) + (posX(o) % linear(0, 10) / 1)", 0, 2, 5},
        {"par(posY(o) % linear(0, 1) / 2, posX(o) % linear(0, 10) / 1)", 0, 2, 5},
        {"effect(posX(o) % linear(0, 10), 2)", 0, 4, 5},
        {"atmost(posX(o) % linear(0, 10) / 2, 1)", 0, 8, 5},
        {"wait(fxzero, 1) .. set(posX(o), 7)", 0, 3, 0},
        {"wait(fxzero, 1) .. set(posX(o), 7)", 0, 4, 7},
        {"with(o, posX(o) % linear(0, 10) / 1)", 0, 4, 10},
        {"withLayer('NoSuchFxLayer', posX(o) % linear(0, 10) / 1)", 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        D(object)->setPosition(c.startX, 0.0f);
        Run(std::string("FX(") + c.tree + ")");
        Frames(c.frames);
        EXPECT_FLOAT_EQ(X(), c.x);
        // Ends the case's tree so it cannot move the object in the next case.
        Run("StopAllFX()");
    }
    testsupport::LogRecorder::Instance().Clear();

    // The update method returns the continuation, nil once the tree has ended.
    D(object)->setPosition(0.0f, 0.0f);
    // Half of the 1 s tween returns t itself as the continuation; one more second ends it, so the
    // second result is nil and x is 10.
    Run("t = posX(o) % linear(0, 10) / 1; r1 = t:update(0.5); r2 = t:update(1)");
    EXPECT_FLOAT_EQ(X(), 10.0f);
    EXPECT_EQ(String("r1 == t"), "true");
    EXPECT_EQ(String("r2"), "nil");
    Run("t = nil; r1 = nil; r2 = nil");
}

TEST_F(FXLuaTest, ADiscardAfterASleepRemovesItsObjectOnTime) {
    // The sleep spans two frames: after one the object is still on the stage, after the second the
    // discard has run.
    EXPECT_GT(Number("FX(sleep(0.5) .. discard(o))"), 0.0);
    Frames(1);
    EXPECT_EQ(D(object)->getParent(), D(stage));
    Frames(1);
    EXPECT_EQ(D(object)->getParent(), nullptr);
}

TEST_F(FXLuaTest, RepetitionsWithAndWithoutTheirObjectsGuard) {
    struct Case {
        const char* repetition;
        int callsOnStage;
        int callsAfterLeaving;
    };
    // The body counts each half second; the object leaves its stage after 1 s. A
    // guard that ends stops its inner, whose Lua step then runs once more.
    const Case cases[] = {
        {"fix(body, o)", 2, 3},
        {"fixWith(body, o)", 2, 3},
        {"fix(body)", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repetition);
        // Puts the object back, since the previous case took it off the stage.
        S(stage)->addChild(D(object));
        Run(std::string("calls = 0\n"
                        "body = seq(sleep(0.5), lua(function() calls = calls + 1 end))\n"
                        "FX(") +
            c.repetition + ")");
        // One second: the body's 0.5 s sleep completes twice.
        Frames(4);
        EXPECT_EQ(Number("calls"), c.callsOnStage);
        // Unguarded fix keeps counting to 4 after two more seconds, while the guarded forms end
        // once the object has left and their stop runs the pending Lua step once, giving 3.
        S(stage)->removeChild(D(object));
        Frames(4);
        EXPECT_EQ(Number("calls"), c.callsAfterLeaving);
        // Stops the unguarded repetition, which would otherwise keep counting into the next case.
        Run("StopAllFX(); body = nil");
    }
}

TEST_F(FXLuaTest, CurvesAndTheTwoFormsOfEase) {
    // Curve arithmetic is pointwise: at 0.5 linear(0, 1) is 0.5, so times 2 is 1, plus 2 is 2.5
    // and minus 2 is -1.5.
    EXPECT_DOUBLE_EQ(Number("(linear(0, 1) * constant(2)):eval(0.5)"), 1.0);
    EXPECT_DOUBLE_EQ(Number("(linear(0, 1) + constant(2)):eval(0.5)"), 2.5);
    EXPECT_DOUBLE_EQ(Number("(linear(0, 1) - constant(2)):eval(0.5)"), -1.5);
    EXPECT_DOUBLE_EQ(Number("quad(0, 1, 0):eval(0.5)"), 1.0);
    // The ease reshapes the input: EaseInQuad maps 0.5 to 0.25, so a 0-to-100 line reads 25.
    EXPECT_DOUBLE_EQ(Number("ease(linear(0, 100), EaseInQuad):eval(0.5)"), 25.0);
    // With three numbers, ease is a plain function and is compared with LuaC::ease.
    EXPECT_FLOAT_EQ(float(Number("ease(0.3, 0.2, 0.4)")), LuaC::ease(0.3f, 0.2f, 0.4f));
    EXPECT_FLOAT_EQ(float(Number("EaseInBack(1):eval(0.25)")), Easing::InBack(0.25f, 1.0f));
    EXPECT_FLOAT_EQ(float(Number("EaseOutElastic(0.5, 0.3):eval(0.25)")),
                    Easing::OutElastic(0.25f, 0.5f, 0.3f));
    EXPECT_FLOAT_EQ(float(Number("sin():eval(math.pi / 2)")), 1.0f);
    // Parameterless curves are userdata values, while EaseInBack and similar take parameters and
    // return a curve, as the evals above show.
    EXPECT_EQ(String("type(EaseInQuad)"), "userdata");
    EXPECT_EQ(String("type(EaseInBack)"), "function");
    EXPECT_EQ(String("type(ICustomTransform)"), "userdata");
}

TEST_F(FXLuaTest, EveryGlobalEasingCurveIsItsEasingFunction) {
    struct Case {
        const char* name;
        float (*ease)(float);
    };
    const Case cases[] = {
        {"EaseLinear", &Easing::Linear},         {"EaseOutInQuad", &Easing::OutInQuad},
        {"EaseInOutCubic", &Easing::InOutCubic}, {"EaseOutQuart", &Easing::OutQuart},
        {"EaseInQuint", &Easing::InQuint},       {"EaseOutInSine", &Easing::OutInSine},
        {"EaseInOutExpo", &Easing::InOutExpo},   {"EaseOutCirc", &Easing::OutCirc},
        {"EaseInCurve", &Easing::InCurve},       {"EaseCosineCurve", &Easing::CosineCurve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each sampled global must evaluate at 0.3 exactly as the C++ easing function it is paired
        // with.
        EXPECT_FLOAT_EQ(float(Number(std::string(c.name) + ":eval(0.3)")), c.ease(0.3f));
    }
    // Counts every global whose name starts with Ease and whose value is userdata, so adding or
    // losing one curve changes the total of 33.
    EXPECT_EQ(Number("(function() local n = 0 for k, v in pairs(_G) do "
                     "if type(k) == 'string' and k:match('^Ease') and type(v) == 'userdata' "
                     "then n = n + 1 end end return n end)()"),
              33.0);
}

TEST_F(FXLuaTest, SplinePathsAreSharedByTheirScriptObjectAndTheirCurve) {
    // Keys are added out of position order, yet the curve peaks at 0.5, so evaluation follows the
    // key positions.
    Run("p = CreateSpline(); p:addKey(0, 0); p:addKey(1, 0); p:addKey(0.5, 1)\n"
        "curve = fxspline(p)");
    EXPECT_FLOAT_EQ(float(Number("curve:eval(0)")), 0.0f);
    EXPECT_FLOAT_EQ(float(Number("curve:eval(0.5)")), 1.0f);
    EXPECT_FLOAT_EQ(float(Number("curve:eval(1)")), 0.0f);

    // The path's script object goes first: the curve still reads its path.
    Run("p = nil");
    // This collection frees the path's script object; the next eval must still read the shared
    // path.
    Script::CollectGarbage();
    EXPECT_FLOAT_EQ(float(Number("curve:eval(0.5)")), 1.0f);
    // The curve goes first: the script object still writes its path.
    Run("p = CreateSpline(); p:addKey(0, 0); p:addKey(1, 1); curve = fxspline(p)");
    Run("curve = nil");
    Script::CollectGarbage();
    // With the curve collected, writing keys through the script object must still reach a live
    // path.
    Run("p:addKey(2, 5); p:addKey(3, 6); p = nil");
    Script::CollectGarbage();

    // Fewer than two keys: a Lua error, and no curve.
    Run("p = CreateSpline(); p:addKey(0, 1)\n"
        "ok, message = pcall(fxspline, p)");
    EXPECT_EQ(String("ok"), "false");
    EXPECT_NE(String("message").find("fxspline needs at least two keys"), std::string::npos);
    Run("p = nil; curve = nil; ok = nil; message = nil");
}

TEST_F(FXLuaTest, LuaStepsRunTheirCodeOrCallTheirValue) {
    // The source form: a string of Lua code run when the step is reached, after 1 s, on the fourth
    // frame.
    Run("FX(seq(sleep(1), lua('done = true')))");
    Frames(3);
    EXPECT_EQ(String("done"), "nil");
    Frames(1);
    EXPECT_EQ(String("done"), "true");

    Run("calls = 0\n"
        "function f(...) calls = calls + 1; args = select('#', ...) end\n"
        "FX(seq(sleep(1), lua(f)))");
    Frames(4);
    EXPECT_EQ(Number("calls"), 1.0);
    // The function gets no arguments, and once the tree has ended later frames do not call it
    // again.
    EXPECT_EQ(Number("args"), 0.0);
    Frames(4);
    EXPECT_EQ(Number("calls"), 1.0);

    // Stopped before its time, the step runs at once.
    Run("calls = 0; id = FX(seq(sleep(1), lua(f))); StopFX(id)");
    // StopFX ran the pending step at once, so calls is 1 before any frame and the frames after add
    // nothing.
    EXPECT_EQ(Number("calls"), 1.0);
    Frames(8);
    EXPECT_EQ(Number("calls"), 1.0);

    // Repeated, the same step runs once per run.
    Run("calls = 0; FX(fix(seq(sleep(0.5), lua(f))))");
    // fix repeats the 0.5 s body; 8 frames are 2 s, so four runs and four calls.
    Frames(8);
    EXPECT_EQ(Number("calls"), 4.0);
    Run("id = nil");
}

TEST_F(FXLuaTest, ALuaErrorInAStepLeavesTheStackAndTheOtherTrees) {
    struct Case {
        const char* step;
        // The value form raises into the script that started or stopped the tree
        // and is logged when it fails in a frame; the source form is reported.
        bool raises;
    };
    // The source string gives nothing back to the script and logs no error yet is still reported;
    // the function and the non-callable 5 raise to pcall and log one error in a frame.
    const Case cases[] = {
        {"lua('error(\"step failed\")')", false},
        {"lua(function() error('step failed') end)", true},
        {"lua(5)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string step = c.step;
        // A 100 s tween started first must still be running and have moved x at the end, showing
        // errors leave other trees alone.
        Run("FX(posX(o) % linear(0, 100) / 100)");
        testsupport::ReportRecorder reports;
        // Stack height before the errors; each failing path must come back to it.
        const int top = StackTop();

        // In a frame.
        Run("FX(sleep(0.25) .. " + step + ")");
        // One frame finishes the 0.25 s sleep, so the failing step runs inside the frame update.
        Frames(1);
        EXPECT_EQ(StackTop(), top);
        EXPECT_TRUE(reports.HasTitle("Lua error"));
        const std::vector<std::string> errors =
            testsupport::LogRecorder::Instance().Take(Log::ERROR);
        EXPECT_EQ(errors.size(), c.raises ? 1u : 0u);
        if (c.raises && !errors.empty()) {
            EXPECT_EQ(errors[0].rfind("FX update failed: ", 0), 0u) << errors[0];
        }
        // Only the background tween remains; the failed tree is gone.
        EXPECT_EQ(fx::EffectRegistry::Instance().running().size(), 1u);

        // In FX's zero-time update and in StopFX.
        for (const std::string& call :
             {"FX(" + step + ")", "StopFX(FX(sleep(1) .. " + step + "))"}) {
            SCOPED_TRACE(call);
            reports.Clear();
            // The step fails either when FX runs the zero-time tree at once or when StopFX runs
            // the remaining step, both inside pcall.
            Run("ok, message = pcall(function() " + call + " end)");
            EXPECT_EQ(StackTop(), top);
            EXPECT_EQ(String("ok"), c.raises ? "false" : "true");
            // lua(5) fails without the step's message, so its text is not checked.
            if (c.raises && step != "lua(5)") {
                EXPECT_NE(String("message").find("step failed"), std::string::npos);
            }
            EXPECT_TRUE(reports.HasTitle("Lua error"));
        }
        Frames(1);
        EXPECT_EQ(fx::EffectRegistry::Instance().running().size(), 1u);
        EXPECT_GT(X(), 0.0f);
        Run("StopAllFX(); ok = nil; message = nil");
        testsupport::LogRecorder::Instance().Clear();
        D(object)->setPosition(0.0f, 0.0f);
    }
}

// A step that raises a big string: the error's text, which the frame's log line carries,
// is cut to a value's bound with the count of bytes left out, and a script that
// started the tree still gets the string whole.
TEST_F(FXLuaTest, AStepsErrorWithABigStringKeepsItsTextToAValuesBound) {
    // 1 MiB of 'e', far above the value bound, raised with level 0 so Lua adds no position prefix
    // to the string.
    const size_t big = 1024 * 1024;
    Run("big = string.rep('e', " + std::to_string(big) +
        ")\n"
        "function raiseBig() error(big, 0) end");
    testsupport::ReportRecorder reports;
    Run("FX(sleep(0.25) .. lua(raiseBig))");
    Frames(1);
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    const std::string head = "FX update failed: ";
    ASSERT_EQ(errors[0].rfind(head, 0), 0u) << errors[0].substr(0, 100);
    EXPECT_LE(errors[0].size(), head.size() + Script::kValueTextLimit);
    // kept counts the 'e's that survive the cut; the rest of the line must be the left-out notice,
    // e.g. kept 1000 gives LeftOut(1047576, ...).
    const size_t kept = errors[0].find_first_not_of('e', head.size()) - head.size();
    EXPECT_EQ(errors[0].substr(head.size() + kept),
              TextLimits::LeftOut(big - kept, "byte", "bytes"));

    Run("ok, raised = pcall(FX, lua(raiseBig))");
    EXPECT_EQ(String("ok"), "false");
    EXPECT_EQ(Number("#raised"), static_cast<double>(big));
    // Two reports: one from the frame's failure and one from the direct FX call.
    EXPECT_EQ(reports.Count(), 2u);
    Run("big, raiseBig, ok, raised = nil");
}

TEST_F(FXLuaTest, AMemoryErrorOfAStepInAFrameIsReportedOnce) {
    // No message handler runs for a memory error; it is reported all the same. Each
    // try fails one more allocation of the frame, until the frame needs no more.
    Run("function f() local t = {} for i = 1, 8 do t[i] = {i} end calls = #t end");
    testsupport::AllocationSweep sweep(L, 200);
    while (sweep.Next()) {
        SCOPED_TRACE(sweep.Name());
        // The tree is started again on each try, since the previous try's tree has ended either
        // way.
        Run("calls = 0; FX(sleep(0.25) .. lua(f))");
        testsupport::ReportRecorder reports;
        sweep.Run([this] { Frames(1); });
        // Exactly one report when an allocation failed and none otherwise; the last report's text
        // is printed when this check fails.
        ASSERT_EQ(reports.Count(), sweep.Failed() ? 1u : 0u) << reports.Last().text;
        if (sweep.Failed()) {
            EXPECT_EQ(reports.Last().message, "not enough memory");
        } else {
            EXPECT_EQ(Number("calls"), 8.0);
        }
        // Failed or not, the tree has ended and is not left running.
        EXPECT_TRUE(fx::EffectRegistry::Instance().running().empty());
        testsupport::LogRecorder::Instance().Clear();
    }
    // The sweep must have tried more than five allocations and stopped before its 200-try cap.
    EXPECT_GT(sweep.Tries(), 5);
    EXPECT_LT(sweep.Tries(), 200);
}

TEST_F(FXLuaTest, AStepThatStopsItsOwnTreeRunsOnceAndTheStopRunsTheRest) {
    // f runs at 0.5 s and stops its own tree from inside its step; g, later in the sequence, runs
    // as part of that stop.
    Run("calls = ''\n"
        "function f() calls = calls .. 'f'; StopFX(id) end\n"
        "function g() calls = calls .. 'g' end\n"
        "id = FX(seq(sleep(0.5), lua(f) .. (posX(o) % linear(0, 100) / 1) .. lua(g)))");
    // Two frames reach the 0.5 s point; the move never advances, so x stays 0.
    Frames(2);
    EXPECT_EQ(String("calls"), "fg");
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_TRUE(fx::EffectRegistry::Instance().running().empty());
    Frames(4);
    EXPECT_EQ(String("calls"), "fg");
    EXPECT_FLOAT_EQ(X(), 0.0f);
    Run("id = nil");
}

}  // namespace
