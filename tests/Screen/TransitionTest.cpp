// Transitions: when layers are initialised and deinitialised, the stack afterwards
// and the frame on which the completion script runs; the look of each effect at its
// start and end; a completion script that starts another transition.
#include <functional>

#include <luabind/lua_include.hpp>

#include "ScreenFixture.h"
#include "Core/Script.h"
#include "Support/ReportRecorder.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"

namespace screentest {
namespace {

using Core::ScreenImpl;

// One table row: the stack to set up, the call that starts the transition, the events right after
// it, the number of 1/60 s updates until the transition list empties, then the events, stack and
// failed checks at the end.
struct TransitionCase {
    const char* title;
    const char* before;  // layers pushed first, bottom up
    std::function<void(ScreenImpl&)> start;
    const char* eventsAtStart;
    int completionFrame;  // of 1/60 s steps
    const char* eventsAtEnd;
    const char* stackAfter;
    int failedChecks;
};

// Each case runs its transition frame by frame. Replace inits the new layer at once and deinits
// the old stack only on completion, append adds the layer on completion, and removal deinits on
// completion. Replacing with a layer already on the stack inits it again and later deinits every
// old entry, its own included. Removing more layers than exist reports once but still removes them
// all.
TEST_F(ScreenTest, TransitionKindsAndFlags) {
    // Counts completions in a Lua global so each case can check the script runs once, on the
    // completing frame and not before.
    const std::string done = "screenDone = (screenDone or 0) + 1";
    const TransitionCase cases[] = {
        {"replace, no effect", "A", [&](ScreenImpl& s) { s.fadeToLayer(L("B"), done, 0); },
         "B:Init", 1, "B:Init A:Deinit", "B", 0},
        {"replace with fade over half a second", "A",
         [&](ScreenImpl& s) { s.fadeToLayer(L("B"), done, ScreenImpl::FADE); }, "B:Init", 30,
         "B:Init A:Deinit", "B", 0},
        // Sixty float steps of 1/60 add up to just under 1.
        {"replace with fade over one second", "A",
         [&](ScreenImpl& s) {
             // FADE alone takes 30 steps of 1/60 s; ONE_SECOND stretches the same effect to a
             // second.
             s.fadeToLayer(L("B"), done, ScreenImpl::FADE | ScreenImpl::ONE_SECOND);
         },
         "B:Init", 61, "B:Init A:Deinit", "B", 0},
        {"replace to a layer on the stack", "A B",
         [&](ScreenImpl& s) { s.fadeToLayer(L("A"), done, 0); }, "A:Init", 1,
         "A:Init B:Deinit A:Deinit", "A", 0},
        {"append with zoom", "A",
         [&](ScreenImpl& s) { s.appendLayer(L("B"), done, ScreenImpl::ZOOM); }, "B:Init", 30,
         "B:Init", "A B", 0},
        {"append a layer already on the stack", "A B",
         [&](ScreenImpl& s) { s.appendLayer(L("A"), done, ScreenImpl::SLIDE | 2); }, "A:Init", 30,
         "A:Init", "B A", 0},
        {"remove by name", "A B C",
         [&](ScreenImpl& s) { s.eliminateLayer("B", done, ScreenImpl::FADE); }, "", 30, "B:Deinit",
         "A C", 0},
        {"remove the top two", "A B C",
         [&](ScreenImpl& s) { s.eliminateLayers(2, done, ScreenImpl::ZOOM | 3); }, "", 30,
         "C:Deinit B:Deinit", "A", 0},
        {"remove more layers than the stack holds", "A B",
         [&](ScreenImpl& s) { s.eliminateLayers(3, done, 0); }, "", 1, "B:Deinit A:Deinit", "", 1},
        {"remove the top with elastic easing", "A B",
         [&](ScreenImpl& s) {
             // The form without a name removes the top layer; the easing bit changes the curve but
             // not the 30-frame length.
             s.eliminateLayer(done, ScreenImpl::EASE_ELASTIC | ScreenImpl::FADE);
         },
         "", 30, "B:Deinit", "A", 0},
    };
    LoadLayers({"A", "B", "C"});
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::ReportRecorder rec;
        for (const char* layerName : {"A", "B", "C"}) {
            const std::string name = layerName;
            // Padding both the list and the name with blanks matches whole names only.
            if (std::string(" ").append(c.before).append(" ").find(" " + name + " ") !=
                std::string::npos) {
                screen.pushLayer(L(name));
            }
        }
        // Reset for each case, since the Lua state lives on across cases.
        RunLua("screenDone = 0");
        ClearEvents();
        c.start(screen);
        EXPECT_EQ(Events(), c.eventsAtStart);
        // A started transition holds the screen lock until it completes.
        EXPECT_TRUE(screen.isLocked());
        int frame = 0;
        // The 200-frame cap stops a transition that never ends from hanging the loop; the frame
        // count then fails its comparison.
        while (!screen.GetTransitions().empty() && frame < 200) {
            // Checked before each update, so a script that ran before the completing frame is
            // caught.
            EXPECT_EQ(LuaNumber("screenDone"), 0.0) << "frame " << frame;
            screen.Update(1.0f / 60.0f);
            ++frame;
        }
        EXPECT_EQ(frame, c.completionFrame);
        EXPECT_EQ(LuaNumber("screenDone"), 1.0);
        EXPECT_EQ(Events(), c.eventsAtEnd);
        EXPECT_EQ(Stack(), c.stackAfter);
        EXPECT_FALSE(screen.isLocked());
        EXPECT_EQ(rec.Count(), c.failedChecks);
        // Clear empties the stack between cases; layers stay loaded, so L still finds them.
        screen.Clear();
    }
}

// Removing from an empty stack reports once, takes no lock and queues no completion script, so
// later updates never run it.
TEST_F(ScreenTest, RemovingFromAnEmptyStackStartsNothing) {
    RunLua("screenDone = 0");
    testsupport::ReportRecorder rec;
    screen.eliminateLayers(1, "screenDone = 1", 0);
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_FALSE(screen.isLocked());
    screen.Update(0.1f);
    EXPECT_EQ(LuaNumber("screenDone"), 0.0);
}

TEST_F(ScreenTest, EliminateLayerTakesTheLayerOffAtOnceAndHaltsOnUnknownNames) {
    LoadLayers({"A", "B"});
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    ClearEvents();
    // Returns with the layer already off the stack but no Deinit yet; the notice waits for the
    // fade to complete.
    screen.eliminateLayer("A", "", ScreenImpl::FADE);
    EXPECT_EQ(screen.getLayersCount(), 1);
    EXPECT_EQ(Events(), "");
    {
        testsupport::ReportRecorder rec;
        // An unknown name raises a halt report, and the earlier fade stays queued as the only
        // transition.
        screen.eliminateLayer("Nobody", "", 0);
        EXPECT_TRUE(rec.HasMessage("Layer Nobody was not found"));
        EXPECT_TRUE(rec.HasTitle("Halt occured"));
    }
    EXPECT_EQ(screen.GetTransitions().size(), 1u);
}

// A C function the completion script calls to start the next transition.
int AppendC(lua_State*) {
    ScreenImpl::Instance().appendLayer(Core::GUIManager::Instance().getLayer("C"), "screenDone = 2",
                                       0);
    return 0;
}

// With no effect both transitions complete in one update: B's script calls appendC, whose append
// of C finishes in that same Update, so screenDone ends at 2 and the lock is released.
TEST_F(ScreenTest, ACompletionScriptThatStartsAnotherTransitionCompletesItInTheSameUpdate) {
    LoadLayers({"A", "B", "C"});
    // This local L hides the helper, so the helper is called as screentest::L below.
    lua_State* L = Script::GetMainState();
    {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // Registered under the Lua lock, as RunLua and LuaNumber take it too.
        lua_register(L, "appendC", &AppendC);
    }
    RunLua("screenDone = 0");
    screen.pushLayer(screentest::L("A"));
    screen.appendLayer(screentest::L("B"), "appendC()", 0);
    screen.Update(1.0f / 60.0f);
    EXPECT_EQ(Stack(), "A B C");
    EXPECT_EQ(LuaNumber("screenDone"), 2.0);
    EXPECT_FALSE(screen.isLocked());
}

// Half way through a 0.5 s fade the appended layer is drawn after the stack at about half alpha,
// 128 of 255, while the stack layer draws at full alpha.
TEST_F(ScreenTest, LayersOfRunningTransitionsAreUpdatedAndDrawnAboveTheStack) {
    LoadLayers({"A", "B"});
    screen.pushLayer(L("A"));
    screen.appendLayer(L("B"), "", ScreenImpl::FADE);
    screen.Update(0.25f);  // half way
    screen.Draw();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].layer, "A");
    EXPECT_EQ(Draws()[0].color.alpha, 255);
    EXPECT_EQ(Draws()[1].layer, "B");
    EXPECT_NEAR(Draws()[1].color.alpha, 128, 1);
    // Not on the stack until it completes; the colour stack is left as found.
    EXPECT_EQ(Stack(), "A");
    EXPECT_EQ(Render::GetColorStackSize(), 0u);
}

// A fade-out runs from full alpha down: after 0.375 of 0.5 s progress is 0.75, leaving alpha 1 -
// 0.75 = 0.25, about 64 of 255.
TEST_F(ScreenTest, ARemovalFadesOut) {
    LoadLayers({"A"});
    screen.pushLayer(L("A"));
    screen.eliminateLayer("A", "", ScreenImpl::FADE);
    screen.Draw();
    screen.Update(0.375f);
    screen.Draw();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].color.alpha, 255);
    EXPECT_NEAR(Draws()[1].color.alpha, 64, 1);
}

// The async forms load the layer's resource group through ResourceLoadManager: its use count
// reaches 1 after the load update and drops to 0 once the layer is removed and the next load
// update runs.
TEST_F(ScreenTest, AsyncFormsLeaveTheGroupsInUseOnceAsThePlainOnes) {
    ResourceGroup* group = ResourceManager::Instance().GetOrCreateGroup("ScreenAsyncGroup");
    WriteFile("gm/async.xml",
              "<List><Layer name=\"Async\"><Resource><group>ScreenAsyncGroup</group>"
              "</Resource></Layer><Layer name=\"Async2\"/></List>");
    gui.LoadLayers("gm/async.xml");
    screen.fadeToLayerAsync("Async", "", 0);
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(group->GetUseCount(), 1);
    screen.Update(0.1f);
    EXPECT_EQ(Stack(), "Async");
    screen.appendLayerAsync("Async2", "", 0);
    screen.eliminateLayer("Async", "", 0);
    screen.Update(0.1f);
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(group->GetUseCount(), 0);
    EXPECT_EQ(Stack(), "Async2");
    testsupport::ReportRecorder rec;
    // Each null layer reports once and starts no transition, so the screen stays unlocked.
    screen.fadeToLayerAsync(static_cast<Layer*>(nullptr), "", 0);
    screen.appendLayerAsync(static_cast<Layer*>(nullptr), "", 0);
    EXPECT_EQ(rec.Count(), 2);
    EXPECT_FALSE(screen.isLocked());
}

// Expected look of one effect: kind (REPLACE or REMOVE), flag bits, progress from 0 to 1, then
// alpha, zoom, angle in degrees and offsets in pixels.
struct LookCase {
    const char* title;
    int kind;
    int flags;
    float progress;
    float alpha, zoom, angle, x, y;
};

TEST_F(ScreenTest, LookOfTheEffectsAtStartAndEnd) {
    const float W = 800.0f;
    const float H = 600.0f;
    const int R = ScreenImpl::REPLACE;
    const int X = ScreenImpl::REMOVE;
    const int Z = ScreenImpl::ZOOM;
    const int S = ScreenImpl::SLIDE;
    const int F = ScreenImpl::FADE;
    // Slide variant 2 at progress 0.25 sits W * (1 - 0.25) = 600 to the right; with EASE_QUAD the
    // eased progress is 0.125, giving 700 = W * 0.875. Zoom variant 0 half way is 2 - 0.5 * (2 -
    // 1) = 1.5. Fade alpha is not eased, and unknown bits such as 0x800 leave progress unchanged.
    const LookCase cases[] = {
        {"no effect", R, 0, 0.0f, 1, 1, 0, 0, 0},
        {"fade at start", R, F, 0.0f, 0, 1, 0, 0, 0},
        {"fade half way", R, F, 0.5f, 0.5f, 1, 0, 0, 0},
        {"fade out at start of a removal", X, F, 0.0f, 1, 1, 0, 0, 0},
        {"fade out near its end", X, F, 0.75f, 0.25f, 1, 0, 0, 0},
        {"zoom 0 start", R, Z | 0, 0.0f, 1, 2.0f, 0, 0, 0},
        {"zoom 1 start", R, Z | 1, 0.0f, 1, 0.5f, 0, 0, 0},
        {"zoom 2 start", R, Z | 2, 0.0f, 1, 3.0f, 0, 0, 0},
        {"zoom 3 start", R, Z | 3, 0.0f, 1, 0.3f, 0, 0, 0},
        {"zoom 0 end", R, Z | 0, 1.0f, 1, 1, 0, 0, 0},
        {"zoom 2 end", R, Z | 2, 1.0f, 1, 1, 0, 0, 0},
        {"zoom 3 end", R, Z | 3, 1.0f, 1, 1, 0, 0, 0},
        {"zoom with turn half way", R, Z | ScreenImpl::ROTATE, 0.5f, 1, 1.5f, 180, 0, 0},
        {"turn needs zoom", R, ScreenImpl::ROTATE, 0.5f, 1, 1, 0, 0, 0},
        {"removal ends zoomed out", X, Z | 1, 1.0f, 1, 0.5f, 0, 0, 0},
        {"slide from above", R, S | 0, 0.0f, 1, 1, 0, 0, H},
        {"slide from upper right", R, S | 1, 0.0f, 1, 1, 0, W, H},
        {"slide from the right", R, S | 2, 0.0f, 1, 1, 0, W, 0},
        {"slide from lower right", R, S | 3, 0.0f, 1, 1, 0, W, -H},
        {"slide from below", R, S | 4, 0.0f, 1, 1, 0, 0, -H},
        {"slide from lower left", R, S | 5, 0.0f, 1, 1, 0, -W, -H},
        {"slide from the left", R, S | 6, 0.0f, 1, 1, 0, -W, 0},
        {"slide from upper left", R, S | 7, 0.0f, 1, 1, 0, -W, H},
        {"slide ends in place", R, S | 3, 1.0f, 1, 1, 0, 0, 0},
        {"slide half way", R, S | 2, 0.5f, 1, 1, 0, W / 2, 0},
        {"slide with zoom from upper right", R, S | Z | 1, 0.0f, 1, 0.5f, 0, W, H},
        {"removal slides away", X, S | 6, 1.0f, 1, 1, 0, -W, 0},
        {"quad easing moves the slide", R, S | 2 | ScreenImpl::EASE_QUAD, 0.25f, 1, 1, 0,
         W * 0.875f, 0},
        {"fade is not eased", R, F | ScreenImpl::EASE_QUAD, 0.25f, 0.25f, 1, 0, 0, 0},
        {"bounce easing ends in place", R, S | 2 | ScreenImpl::EASE_BOUNCE, 1.0f, 1, 1, 0, 0, 0},
        {"unknown easing bits leave t", R, S | 2 | 0x800, 0.25f, 1, 1, 0, W * 0.75f, 0},
    };
    for (const LookCase& c : cases) {
        const ScreenImpl::TransitionLook look =
            ScreenImpl::ComputeLook(c.kind, c.flags, c.progress, W, H);
        EXPECT_NEAR(look.alpha, c.alpha, 1e-5f) << c.title;
        EXPECT_NEAR(look.zoom, c.zoom, 1e-5f) << c.title;
        EXPECT_NEAR(look.angle, c.angle, 1e-3f) << c.title;
        EXPECT_NEAR(look.offsetX, c.x, 1e-3f) << c.title;
        EXPECT_NEAR(look.offsetY, c.y, 1e-3f) << c.title;
    }
}

// Through Draw the slide and zoom reach the matrix the probe sees: a scale of 0.5 about the centre
// (400, 300) plus an offset of (800, 600) at progress 0.
TEST_F(ScreenTest, ZoomAndSlideReachTheLayersDrawing) {
    LoadLayers({"A"});
    // From the upper right while growing from half size about the screen centre.
    screen.appendLayer(L("A"), "", ScreenImpl::SLIDE | ScreenImpl::ZOOM | 1);
    // Depth taken before drawing so the check at the end can compare against it.
    const int depth = Render::device->GetMatrixStackSize(MatrixMode::ModelView);
    screen.Draw();
    ASSERT_EQ(Draws().size(), 1u);
    // The layer's origin lands at centre + 0.5 * (origin - centre) + (800, 600).
    const math::Matrix4& m = Draws()[0].modelView;
    // Translation sits in row 3: x = 1000 and y = 750.
    EXPECT_NEAR(m.m[3][0], 400.0f - 200.0f + 800.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][1], 300.0f - 150.0f + 600.0f, 1e-3f);
    EXPECT_NEAR(m.m[0][0], 0.5f, 1e-5f);
    // Drawing leaves the matrix stack as it found it.
    EXPECT_EQ(Render::device->GetMatrixStackSize(MatrixMode::ModelView), depth);
}

}  // namespace
}  // namespace screentest
