// The registry of running fx trees: ids, the frame walk, stopping and killing,
// trees that call back into the registry from their own update and stop, failing
// trees, and sequences that would hold themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/Script.h"
#include "FXTestCombinators.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/fx/EffectRegistry.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace fxtest {
namespace {

using namespace flashtest;
using fx::FXPtr;

class EffectRegistryTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        fx::ReleaseAllEffects();
        Journal().clear();
    }
    void TearDown() override {
        fx::ReleaseAllEffects();
        FlashTest::TearDown();
    }
    static fx::EffectRegistry& Registry() { return fx::EffectRegistry::Instance(); }
    static size_t Running() { return Registry().running().size(); }
    static size_t Pending() { return Registry().pending().size(); }
};

TEST_F(EffectRegistryTest, InstantAndEmptyTreesRegisterNothingAndIdsCountFromOne) {
    EXPECT_EQ(FX(FXPtr()), 0);
    EXPECT_EQ(FX(fx::GlobalFXZero()), 0);
    EXPECT_EQ(FX(P(new fx::FlashFXEffectorLocal(new RecordingEffect("set"), 0.0f))), 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"apply set 1.000"}));
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(Registry().nextId(), 0);

    EXPECT_EQ(FX(Timer("a", 1.0f)), 1);
    EXPECT_EQ(FX(Timer("b", 1.0f)), 2);
    EXPECT_EQ(Pending(), 2u);
    StopAllFX();
    EXPECT_EQ(Pending() + Running(), 0u);
    EXPECT_EQ(FX(Timer("c", 1.0f)), 1);
}

TEST_F(EffectRegistryTest, TreesRunInStartOrderWithTheWholeStepAndLeaveWhenTheyEnd) {
    FX(Timer("a", 1.0f));
    FX(Timer("b", 0.5f));
    fx::UpdateEffects(0.75f);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"update a 0.000 of 1.000", "update b 0.000 of 0.500",
                                        "update a 0.750 of 1.000", "update b 0.750 of 0.500"}));
    // b ended in this update, and its entry went with it.
    ASSERT_EQ(Running(), 1u);
    EXPECT_EQ(Registry().running().front().id, 1);
    fx::UpdateEffects(0.75f);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(EffectRegistryTest, ATreeStartedDuringTheWalkWaitsForTheNextFrame) {
    HookFX* starter = new HookFX("starter");
    bool started = false;
    starter->onUpdate = [&](float dt) {
        if (dt > 0.0f && !started) {
            started = true;
            EXPECT_EQ(FX(Timer("late", 1.0f)), 2);
        }
    };
    FX(P(starter));
    fx::UpdateEffects(0.5f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update starter 0.000", "update starter 0.500",
                                                   "update late 0.000 of 1.000"}));
    EXPECT_EQ(Pending(), 1u);
    Journal().clear();
    fx::UpdateEffects(0.5f);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"update starter 0.500", "update late 0.500 of 1.000"}));
}

// A tween of one second followed by a discard of its object.
struct TweenThenDiscard {
    TweenThenDiscard() : parent(NewSprite("parent")), leaf(NewLeaf("leaf")) {
        S(parent)->addChild(D(leaf));
        tree = P(new fx::FlashFXSeq(P(new fx::FlashFXEffectorLocal(new RecordingEffect("x"), 1.0f)),
                                    P(new fx::FlashFXDiscard(D(leaf)))));
    }
    LiveSprite* parent;
    LiveLeaf* leaf;
    FXPtr tree;
};

TEST_F(EffectRegistryTest, StopRemovesTheDiscardedObjectAtOnceAndKillLeavesIt) {
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "StopFX" : "KillFX");
        Journal().clear();
        TweenThenDiscard scene;
        const int id = FX(scene.tree);
        scene.tree.reset();
        fx::UpdateEffects(0.25f);
        if (stop) {
            StopFX(id);
            EXPECT_EQ(D(scene.leaf)->getParent(), nullptr);
        } else {
            KillFX(id);
            EXPECT_EQ(D(scene.leaf)->getParent(), S(scene.parent));
        }
        // The tween stays where it was, and the entry goes at the next update.
        fx::UpdateEffects(1.0f);
        EXPECT_EQ(Journal(), (std::vector<std::string>{"apply x 0.000", "apply x 0.250"}));
        EXPECT_EQ(Running(), 0u);
        EXPECT_EQ(D(scene.leaf)->getRefCount(), 1);
        // Unknown ids are ignored.
        StopFX(id);
        KillFX(42);
    }
}

TEST_F(EffectRegistryTest, TreesThatStopOrKillThemselvesNeverRecurse) {
    enum Call { Stop, Kill, StopAll };
    const char* names[] = {"StopFX", "KillFX", "StopAllFX"};
    auto callOn = [](Call call, int id) {
        switch (call) {
            case Stop:
                StopFX(id);
                break;
            case Kill:
                KillFX(id);
                break;
            case StopAll:
                StopAllFX();
                break;
        }
    };
    // From inside its update (driven by the frame walk) and from inside its stop
    // (driven by StopFX from outside).
    for (bool fromUpdate : {true, false}) {
        for (Call call : {Stop, Kill, StopAll}) {
            SCOPED_TRACE(std::string(names[call]) + (fromUpdate ? " in update" : " in stop"));
            fx::ReleaseAllEffects();
            Journal().clear();
            HookFX* self = new HookFX("self");
            int id = 0;
            if (fromUpdate) {
                self->onUpdate = [&](float dt) {
                    if (dt > 0.0f) {
                        callOn(call, id);
                    }
                };
            }
            // Its stop always calls all three on its own tree.
            self->onStop = [&] {
                StopFX(id);
                KillFX(id);
                StopAllFX();
            };
            const FXPtr held(self);
            id = FX(held);
            const int bystander = FX(Timer("other", 10.0f));
            fx::UpdateEffects(0.5f);
            if (!fromUpdate) {
                callOn(call, id);
            }
            // The update of a tree stopped meanwhile is dropped: it never runs again.
            fx::UpdateEffects(0.5f);
            const size_t updates =
                std::count(Journal().begin(), Journal().end(), "update self 0.500");
            EXPECT_EQ(updates, 1u);
            EXPECT_EQ(self->maxStopDepth, self->stops > 0 ? 1 : 0);
            // A kill runs no stop; every stop ends in the StopAllFX its stop calls.
            EXPECT_EQ(self->stops, call == Kill ? 0 : 1);
            const bool otherStopped = call != Kill;
            EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "stop other"),
                      otherStopped ? 1 : 0);
            EXPECT_EQ(Running() + Pending(), otherStopped ? 0u : 1u);
            EXPECT_EQ(Registry().nextId(), otherStopped ? 0 : 2);
            StopFX(bystander);
        }
    }
}

TEST_F(EffectRegistryTest, TreesStartedDuringStopAllWaitWithIdsFromOne) {
    HookFX* starter = new HookFX("starter");
    int startedId = -1;
    starter->onStop = [&] { startedId = FX(Timer("started", 1.0f)); };
    FX(Timer("a", 1.0f));
    FX(P(starter));
    fx::UpdateEffects(0.5f);
    StopAllFX();
    EXPECT_EQ(startedId, 1);
    EXPECT_EQ(Running(), 0u);
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(Registry().pending().front().id, 1);
    EXPECT_EQ(FX(Timer("next", 1.0f)), 2);
}

TEST_F(EffectRegistryTest, ATreeThatThrowsFromItsUpdateIsLoggedAndDropped) {
    testsupport::LogRecorder::Instance().Clear();
    FX(Timer("before", 10.0f));
    HookFX* thrower = new HookFX("thrower");
    thrower->onUpdate = [](float dt) {
        if (dt > 0.0f) {
            throw std::runtime_error("tween script failed");
        }
    };
    FX(P(thrower));
    FX(Timer("after", 10.0f));
    Journal().clear();
    EXPECT_NO_THROW(fx::UpdateEffects(0.5f));
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"update before 0.500 of 10.000", "update thrower 0.500",
                                        "update after 0.500 of 10.000"}));
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tween script failed"), std::string::npos);
    EXPECT_EQ(Running(), 2u);
}

TEST_F(EffectRegistryTest, ExceptionsFromStartAndStopsReachTheCallerWithConsistentLists) {
    HookFX* failsAtStart = new HookFX("start");
    failsAtStart->onUpdate = [](float) { throw std::runtime_error("start"); };
    EXPECT_THROW(FX(P(failsAtStart)), std::runtime_error);
    EXPECT_EQ(Pending(), 0u);

    HookFX* failsAtStop = new HookFX("failing");
    failsAtStop->onStop = [] { throw std::runtime_error("stop"); };
    const FXPtr held(failsAtStop);
    const int failing = FX(held);
    FX(Timer("a", 1.0f));
    EXPECT_THROW(StopFX(failing), std::runtime_error);
    // The tree that failed to stop is dropped; the other runs on.
    fx::UpdateEffects(0.5f);
    EXPECT_EQ(Running(), 1u);

    FX(held);
    FX(Timer("b", 1.0f));
    Journal().clear();
    EXPECT_THROW(StopAllFX(), std::runtime_error);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"stop a", "stop failing", "stop b"}));
    EXPECT_EQ(Running() + Pending(), 0u);
    EXPECT_EQ(FX(Timer("c", 1.0f)), 1);
}

// Runs body inside a protected call of the engine's Lua state: the message of the
// Lua error that left it, or "" when none did.
std::string ProtectedMessage(const std::function<void()>& body) {
    lua_State* L = FlashLuaState();
    std::function<void()> call = body;
    const int failed = lua_cpcall(
        L,
        [](lua_State* state) {
            (*static_cast<std::function<void()>*>(lua_touserdata(state, 1)))();
            return 0;
        },
        &call);
    std::string message;
    if (failed != 0) {
        message = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    return message;
}

TEST_F(EffectRegistryTest, ALuaErrorGoesOnAtOnceToTheProtectedCallWithConsistentLists) {
    testsupport::LogRecorder::Instance().Clear();
    lua_State* L = FlashLuaState();
    // A tree whose update raises, walked from a script's call.
    FX(Timer("before", 10.0f));
    HookFX* raisesInUpdate = new HookFX("update");
    raisesInUpdate->onUpdate = [L](float dt) {
        if (dt > 0.0f) {
            luaL_error(L, "raised in an update");
        }
    };
    FX(P(raisesInUpdate));
    FX(Timer("after", 10.0f));
    Journal().clear();
    EXPECT_EQ(ProtectedMessage([] { fx::UpdateEffects(0.5f); }), "raised in an update");
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"update before 0.500 of 10.000", "update update 0.500"}));
    // Dropped; the others run on.
    fx::UpdateEffects(0.5f);
    EXPECT_EQ(Running(), 2u);

    // A stop that raises: the trees not stopped yet are dropped without their stop.
    HookFX* raisesInStop = new HookFX("stop");
    raisesInStop->onStop = [L] { luaL_error(L, "raised in a stop"); };
    FX(P(raisesInStop));
    FX(Timer("last", 1.0f));
    Journal().clear();
    EXPECT_EQ(ProtectedMessage([] { StopAllFX(); }), "raised in a stop");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"stop before", "stop after", "stop stop"}));
    EXPECT_EQ(Running() + Pending(), 0u);
    EXPECT_EQ(FX(Timer("next", 1.0f)), 1);
    // Neither was logged as a failed tree.
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::ERROR).empty());
}

TEST_F(EffectRegistryTest, ASequenceCannotBeAppendedIntoItself) {
    // s = seq(a, b), running under an id.
    const FXPtr s = fx::Seq(Timer("a", 1.0f), Timer("b", 1.0f));
    const int id = FX(s);
    ASSERT_EQ(id, 1);
    {
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(fx::Seq(s, s));
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.HasTitle("combinator cycle"));
    }
    // y = seq(c, d) nested in t = seq(e, y): appending t to y would put y in itself.
    const FXPtr y = fx::Seq(Timer("c", 1.0f), Timer("d", 1.0f));
    const FXPtr t = fx::Seq(Timer("e", 1.0f), y);
    {
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(fx::Seq(y, t));
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.HasTitle("combinator cycle"));
    }
    // Appending a leaf that another tree shares is fine, and runs under the same id.
    const FXPtr shared = Timer("shared", 0.5f);
    const FXPtr other = fx::Seq(t, shared);
    EXPECT_EQ(other, t);
    EXPECT_EQ(fx::Seq(s, shared), s);
    Journal().clear();
    fx::UpdateEffects(1.0f);
    fx::UpdateEffects(1.0f);
    fx::UpdateEffects(1.0f);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"update a 1.000 of 1.000", "update b 0.000 of 1.000",
                                        "update b 1.000 of 1.000", "update shared 0.000 of 0.500",
                                        "update shared 1.000 of 0.500"}));
    EXPECT_EQ(Running(), 0u);
}

}  // namespace
}  // namespace fxtest
