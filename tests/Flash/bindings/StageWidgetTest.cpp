// The stage widget in the stock-widget test kit: its attributes, the mouse as
// touch 0 with the y flip, drawing (lists as deep as allowed, and a script's
// deeper chain cut at the limit), and its life with its layer and the Lua
// callbacks, against the real screen, layers and Lua state.
#include <gtest/gtest.h>

#include <limits>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Log.h"
#include "Core/Script.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashStage.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/FailingAllocator.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

class StageWidgetTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        TheJournal().Clear();
        FlashLuaState();
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override {
        RunLua("calls = nil; argCount = nil; stageName = nil");
        WidgetKit::TearDown();
        FlashMarkSweep::shutdown();
    }

    // A widget whose stage is the screen, unscaled.
    boost::intrusive_ptr<FlashStageWidget> ScreenStage(const std::string& name,
                                                       const std::string& extra = "") {
        return Make<FlashStageWidget>("<FlashWidget name='" + name +
                                      "' designWidth='128' designHeight='128' " + extra + "/>");
    }
    // Records every "touchBegin" the object hears as its name.
    void RecordBegins(IFlashDisplayObject* object) {
        Strings* out = &begins;
        EventManager::getInstance().addHandler(
            object, FlashEventNames::TouchBegin,
            {[out](FlashEvent& e) { out->push_back(e.getTarget()->getName()); }, 7}, false);
    }
    Strings Logged(Log::Severity severity) {
        return testsupport::LogRecorder::Instance().Take(severity);
    }

    Strings begins;
};

TEST_F(StageWidgetTest, AttributesSizeAndScaleTheStage) {
    struct Case {
        const char* attributes;
        float width, height;
        int32_t mode;
        float maxScale;
        bool intercepts;
        const char* report;
    };
    const float big = 1000000.0f;
    const Case cases[] = {
        {"screenSize='iPadPortrait' designWidth='10' designHeight='20'", 768, 1024, 3, big, false,
         ""},
        {"screenSize='iPhone'", 480, 320, 3, big, false, ""},
        // Presets are named exactly.
        {"screenSize='iphone' designWidth='10' designHeight='20'", 10, 20, 3, big, false, ""},
        {"designWidth='300'", 300, 0, 3, big, false, "widget design size not set"},
        {"designWidth='300' designHeight='200' interceptAllTouches='True'", 300, 200, 3, big, false,
         "false"},
        {"designWidth='300' designHeight='200' interceptAllTouches='true'", 300, 200, 3, big, true,
         ""},
        {"designWidth='300' designHeight='200' scaleMode='noScale'", 300, 200, 0, big, false, ""},
        {"designWidth='300' designHeight='200' scaleMode='exactFit'", 300, 200, 1, big, false, ""},
        {"designWidth='300' designHeight='200' scaleMode='noBorder'", 300, 200, 2, big, false, ""},
        {"designWidth='300' designHeight='200' scaleMode='showAll'", 300, 200, 3, big, false, ""},
        {"designWidth='300' designHeight='200' scaleMode='scaleToRetina'", 300, 200, 3, 2, false,
         ""},
        {"designWidth='300' designHeight='200' scaleMode='scaleToOriginal'", 300, 200, 3, 1, false,
         ""},
        {"designWidth='300' designHeight='200' scaleMode='fitAll'", 300, 200, 3, big, false,
         "invalid scale mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        testsupport::ReportRecorder reports;
        auto widget =
            Make<FlashStageWidget>(std::string("<FlashWidget name='w' ") + c.attributes + "/>");
        ASSERT_NE(widget, nullptr);
        if (*c.report == '\0') {
            EXPECT_EQ(reports.Count(), 0u);
        } else {
            EXPECT_TRUE(reports.HasMessage(c.report) || reports.HasTitle(c.report));
        }
        float width, height, minimum, maximum;
        widget->GetStage()->getDesignSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(widget->GetStage()->getScaleMode(), c.mode);
        widget->GetStage()->getScaleLimits(minimum, maximum);
        EXPECT_EQ(maximum, c.maxScale);
        EXPECT_EQ(widget->InterceptsAllTouches(), c.intercepts);
    }
    auto still = ScreenStage("s", "static='yes'");
    EXPECT_TRUE(still->IsStatic());
    EXPECT_FALSE(still->MouseDown(IPoint(5, 120)));
}

TEST_F(StageWidgetTest, TheMouseIsFlippedIntoTheStagesSpace) {
    auto widget = ScreenStage("w");
    widget->MouseMove(IPoint(10, 100));
    float x, y;
    widget->GetPointerPosition(x, y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 28.0f);
    // The stage's own placement applies too.
    widget->DisplayObject()->setPosition(4, 8);
    widget->GetStage()->layout();
    widget->MouseMove(IPoint(10, 100));
    widget->GetPointerPosition(x, y);
    EXPECT_EQ(x, 6.0f);
    EXPECT_EQ(y, 20.0f);
}

TEST_F(StageWidgetTest, APointAtTheLimitsOfIntIsFlippedWithoutLeavingIt) {
    auto widget = ScreenStage("w");
    struct Case {
        IPoint point;
        float x, y;
    };
    // 128 + 2^31 and 128 - (2^31 - 1), as the nearest floats.
    const Case cases[] = {
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
         2147483648.0f,
         2147483648.0f},
        {{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
         -2147483648.0f,
         -2147483520.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        widget->MouseMove(c.point);
        float x, y;
        widget->GetPointerPosition(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        widget->MouseDown(c.point);
        widget->MouseUp(c.point);
    }
}

TEST_F(StageWidgetTest, APressIsClaimedOnlyOverAnObjectUnlessAllAreIntercepted) {
    auto widget = ScreenStage("w");
    IFlashDisplayObject* box = NewLeaf("box");
    widget->GetStage()->addChild(box);
    RecordBegins(box);
    RecordBegins(widget->DisplayObject());
    // (5, 5) from the top is the box; (100, 100) is empty.
    EXPECT_FALSE(widget->MouseDown(IPoint(100, 28)));
    EXPECT_EQ(begins, Strings{});
    EXPECT_TRUE(widget->MouseDown(IPoint(5, 123)));
    widget->MouseUp(IPoint(5, 123));
    EXPECT_EQ(begins, (Strings{"box", "box"}));

    begins.clear();
    auto catcher = ScreenStage("c", "interceptAllTouches='true'");
    catcher->DisplayObject()->setName("catcher stage");
    RecordBegins(catcher->DisplayObject());
    EXPECT_TRUE(catcher->MouseDown(IPoint(100, 28)));
    EXPECT_EQ(begins, (Strings{"catcher stage"}));
}

// Stage > outer (horizontal, 120 wide) > {wide leaf, inner (vertical, 50 wide)
// > tall leaf}. The inner container's root handlers stand for both: a press on
// the inner one releases only its scrollers; a later press on the outer one
// outside the inner one releases the outer's.
TEST_F(StageWidgetTest, NestedScrollingContainersReleaseAsTheirHandlerIdentitiesGive) {
    auto widget = ScreenStage("w");
    auto adopt = [](IFlashSprite* parent, LiveScrollingContainer* c) {
        parent->addChild(c);
        GCRefOf(c)->release();
        return c;
    };
    LiveScrollingContainer* outer =
        adopt(widget->GetStage(), CreateScrollingContainer(true, false, 0, 0, 120, 100));
    outer->addChild(NewLeaf("wide", 400, 100));
    LiveScrollingContainer* inner =
        adopt(outer, CreateScrollingContainer(false, true, 0, 0, 50, 100));
    inner->addChild(NewLeaf("tall", 50, 300));
    IFlashDisplayObject* root = widget->DisplayObject();
    auto rootHandlers = [root] {
        EventManager& events = EventManager::getInstance();
        return events.hasHandlers(root, FlashEventNames::TouchMove) ||
               events.hasHandlers(root, FlashEventNames::TouchEnd) ||
               events.hasHandlers(root, FlashEventNames::TouchCancel);
    };

    // Stage (25, 50) is screen (25, 78); the finger drags 20 up the stage.
    EXPECT_TRUE(widget->MouseDown(IPoint(25, 78)));
    EXPECT_TRUE(inner->getVerticalScroller()->isHeld());
    EXPECT_TRUE(outer->getHorizontalScroller()->isHeld());
    // The widget routes the pointer's moves with its frame update.
    widget->MouseMove(IPoint(25, 98));
    widget->Update(1.0f / 60.0f);
    EXPECT_TRUE(inner->isDragging());
    widget->MouseUp(IPoint(25, 98));
    EXPECT_FALSE(inner->isDragging());
    EXPECT_FALSE(inner->getVerticalScroller()->isHeld());
    EXPECT_TRUE(outer->getHorizontalScroller()->isHeld());
    EXPECT_FALSE(rootHandlers());

    EXPECT_TRUE(widget->MouseDown(IPoint(90, 78)));
    EXPECT_TRUE(rootHandlers());
    widget->MouseUp(IPoint(90, 78));
    EXPECT_FALSE(outer->getHorizontalScroller()->isHeld());
    EXPECT_FALSE(rootHandlers());
}

TEST_F(StageWidgetTest, TheStageDrawsYDownFromTheTopOfTheScreen) {
    auto widget = ScreenStage("w");
    LiveLeaf* box = NewLeaf("box", 10, 10);
    box->setPaints(true);
    box->setColor(kRed);
    widget->GetStage()->addChild(box);
    Render::device->EnableTexturing(false);
    DrawWidgets({widget.get()});
    Render::device->EnableTexturing(true);
    EXPECT_TRUE(HasColor(5, 122, kRed));
    EXPECT_TRUE(HasColor(5, 112, kBlack));
    EXPECT_TRUE(HasColor(5, 5, kBlack));
}

// Suites of their own: the display list's renderer keeps the buffers of the first
// context it drew in, and each suite runs in a process of its own.
class DeepStageDrawTest : public StageWidgetTest {};
class DeepStageScriptTest : public StageWidgetTest {};

// The stage, as many sprites as the limit leaves room for, each 64 / limit
// pixels right and 32 / limit down of the one above, and a 16 x 16 red leaf: the
// deepest list there may be draws every level's matrix, and a press on the leaf
// reaches it through the hit test and dispatch down all of them.
TEST_F(DeepStageDrawTest, AListAsDeepAsAllowedDrawsAndItsDeepestObjectTakesThePress) {
    const int limit = FlashDisplayTree::kMaxListDepth;
    auto widget = ScreenStage("w");
    IFlashSprite* stage = widget->DisplayObject();
    std::vector<IFlashSprite*> chain = NewSpriteChain(stage, limit - 2, "s");
    for (IFlashSprite* sprite : chain) {
        sprite->setPosition(64.0f / limit, 32.0f / limit);
    }
    LiveLeaf* deepest = NewLeaf("deepest", 16, 16);
    deepest->setPaints(true);
    deepest->setColor(kRed);
    chain.back()->addChild(deepest);
    ASSERT_EQ(FlashDisplayTree::ChainLength(deepest), limit);

    // Just short of (64, 32) in the stage, y down: pixels 64 to 79 from the left,
    // 80 to 95 from the bottom.
    Render::device->EnableTexturing(false);
    DrawWidgets({widget.get()});
    Render::device->EnableTexturing(true);
    EXPECT_TRUE(HasColor(71, 88, kRed));
    EXPECT_TRUE(HasColor(61, 88, kBlack));
    EXPECT_TRUE(HasColor(71, 99, kBlack));

    RecordBegins(deepest);
    RecordBegins(stage);
    EXPECT_TRUE(widget->MouseDown(IPoint(71, 88)));
    widget->MouseUp(IPoint(71, 88));
    EXPECT_EQ(begins, (Strings{"deepest", "deepest"}));
}

// The hostile script's shape: 20,000 sprites, each added to the one before,
// starting on the stage. Each addition that would pass the limit is refused and
// the script goes on with a detached sprite, so the stage keeps a chain as deep as
// allowed, which updates, draws and takes the mouse.
TEST_F(DeepStageScriptTest, AScriptsChainIsCutWhereItWouldPassTheDepthLimit) {
    const int limit = FlashDisplayTree::kMaxListDepth;
    auto widget = ScreenStage("w");
    {
        lua_State* L = Script::GetMainState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)["theWidget"] = widget.get();
    }
    testsupport::ReportRecorder reports;
    RunLua(
        "local cur = theWidget:DisplayObject()\n"
        "for i = 1, 20000 do local s = CreateFlashSprite(); cur:addChild(s); cur = s end\n"
        "theWidget = nil");
    // Every limit-th addition goes one level too deep.
    EXPECT_EQ(reports.Count(), static_cast<size_t>(20000 / limit));
    EXPECT_TRUE(
        reports.HasMessage("cannot add a display object as a child: the display list would be " +
                           std::to_string(limit + 1) + " levels deep, more than the " +
                           std::to_string(limit) + " it may have"));
    IFlashDisplayObject* object = widget->DisplayObject();
    int levels = 1;
    for (IFlashSprite* sprite = object->asSprite(); sprite->getChildrenCount() > 0;
         sprite = sprite->getChildAt(0)->asSprite()) {
        EXPECT_EQ(sprite->getChildrenCount(), 1);
        ++levels;
    }
    EXPECT_EQ(levels, limit);

    widget->Update(kFrameStep);
    DrawWidgets({widget.get()});
    widget->MouseMove(IPoint(30, 30));
    EXPECT_FALSE(widget->MouseDown(IPoint(30, 30)));
    widget->MouseUp(IPoint(30, 30));
    Script::CollectGarbage();
}

TEST_F(StageWidgetTest, TheInitializedCallbackGetsTheStageAndTheFirstUpdateInitialises) {
    RunLua(
        "calls = 0; function onLifeInitialized(stage) calls = calls + 1; "
        "argCount = 1; stageName = stage:getName() end");
    auto widget = ScreenStage("Life");
    widget->DisplayObject()->setName("life stage");
    EXPECT_FALSE(widget->IsInitialized());
    widget->Update(0.01f);
    EXPECT_TRUE(widget->IsInitialized());
    EXPECT_EQ(LuaNumber("calls"), 1.0);
    EXPECT_EQ(LuaString("stageName"), "life stage");
    // Once per initialisation.
    widget->Update(0.01f);
    widget->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_EQ(LuaNumber("calls"), 1.0);
    EXPECT_EQ(Logged(Log::WARN), Strings{});
    RunLua("onLifeInitialized = nil");
}

TEST_F(StageWidgetTest, TheDeprecatedCreateCallbackWarnsAndGetsTwoArguments) {
    RunLua(
        "calls = 0; function onOldCreate(...) calls = calls + 1; argCount = select('#', ...) "
        "end");
    auto widget = ScreenStage("Old");
    widget->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_EQ(LuaNumber("calls"), 1.0);
    EXPECT_EQ(LuaNumber("argCount"), 2.0);
    EXPECT_EQ(Logged(Log::WARN),
              (Strings{"[DEPRECATED] Use onWidgetNameInitialized(container) instead of "
                       "onWidgetNameCreate(widget, container) for widget 'Old'"}));
    widget->AcceptMessage(Message("Layer", "LayerDeinit"));
    widget->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_EQ(LuaNumber("calls"), 2.0);
    EXPECT_EQ(Logged(Log::WARN).size(), 1u);
    RunLua("onOldCreate = nil");

    // Neither callback: nothing is called or logged.
    auto plain = ScreenStage("Plain");
    plain->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_TRUE(plain->IsInitialized());
    EXPECT_EQ(Logged(Log::WARN), Strings{});
    EXPECT_EQ(Logged(Log::ERROR), Strings{});
}

TEST_F(StageWidgetTest, LayerDeinitEmptiesTheStageAndLayerInitStartsAgain) {
    RunLua(
        "calls = 0; function onCycleInitialized(stage) calls = calls + 1 end; "
        "function onCycleDeinitialized(stage) calls = calls + 100 end");
    auto widget = ScreenStage("Cycle");
    IFlashSprite* stage = widget->DisplayObject();
    Strings heard;
    for (const char* name : {"a", "b"}) {
        IFlashDisplayObject* child = NewLeaf(name);
        stage->addChild(child);
        for (const char* type : {FlashEventNames::RemovedFromStage, FlashEventNames::Removed,
                                 FlashEventNames::Deinitialize, FlashEventNames::Initialize}) {
            EventManager::getInstance().addHandler(
                child, type, Recorder(heard, std::string(name) + " " + type, 1), false);
        }
    }
    widget->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_EQ(heard, (Strings{"a initialize", "b initialize"}));
    heard.clear();
    widget->AcceptMessage(Message("Layer", "LayerDeinit"));
    EXPECT_EQ(stage->getChildrenCount(), 0);
    EXPECT_EQ(heard, (Strings{"a deinitialize", "b deinitialize", "b removedFromStage", "b removed",
                              "a removedFromStage", "a removed"}));
    EXPECT_EQ(LuaNumber("calls"), 101.0);
    widget->AcceptMessage(Message("Layer", "LayerInit"));
    EXPECT_EQ(LuaNumber("calls"), 102.0);
    RunLua("onCycleInitialized = nil; onCycleDeinitialized = nil");
}

TEST_F(StageWidgetTest, ALuaErrorInACallbackIsReportedAndTheFrameGoesOn) {
    // Whatever the callback raises, from however deep: one "Lua error" report whose
    // trace holds the callback's own frames and locals, the log line, and the widget
    // goes on.
    struct Case {
        const char* raise;
        const char* message;
    };
    const Case cases[] = {
        {"error('broken callback')", "broken callback"},
        {"error({tag = 'a table'})", "error object is a table value"},
        {"error(newproxy(false))", "error object is a userdata value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raise);
        RunLua(std::string("function onBadInitialized(stage)\n"
                           "  local marker = 'in the callback'\n"
                           "  local function inner() ") +
               c.raise + " end\n  inner()\nend");
        auto widget = ScreenStage("Bad");
        testsupport::ReportRecorder reports;
        widget->Update(0.01f);
        EXPECT_TRUE(widget->IsInitialized());
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_NE(reports.Last().message.find(c.message), std::string::npos)
            << reports.Last().message;
        const std::string& text = reports.Last().text;
        EXPECT_NE(text.find(": inner"), std::string::npos) << text;
        EXPECT_NE(text.find("marker = \"in the callback\""), std::string::npos) << text;
        const Strings errors = Logged(Log::ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("FlashWidget 'Bad': Lua error in onBadInitialized: "),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    RunLua("onBadInitialized = nil");
    auto widget = ScreenStage("Bad");
    widget->Update(0.01f);

    // An exception from a native handler stays in the widget too.
    IFlashDisplayObject* box = NewLeaf("box");
    widget->GetStage()->addChild(box);
    EventManager::getInstance().addHandler(
        box, FlashEventNames::TouchBegin,
        {[](FlashEvent&) { throw std::runtime_error("native handler failed"); }, 9}, false);
    EXPECT_TRUE(widget->MouseDown(IPoint(5, 123)));
    const Strings more = Logged(Log::ERROR);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more[0].find("native handler failed"), std::string::npos) << more[0];
    widget->MouseUp(IPoint(5, 123));
}

TEST_F(StageWidgetTest, AMemoryErrorOfATouchsLuaHandlerIsReportedOnce) {
    // No message handler runs for a memory error; it is reported all the same. Each
    // try fails one more allocation of the press, until the press needs no more.
    auto widget = ScreenStage("Pressed");
    widget->Update(0.01f);
    IFlashDisplayObject* box = NewLeaf("box");
    widget->GetStage()->addChild(box);
    SetFlashLuaGlobal("box", box);
    RunLua(
        "fQuery(box):bind('touchBegin', function(target, event)\n"
        "  local t = {} for i = 1, 8 do t[i] = {i} end touched = #t\n"
        "end)");
    testsupport::AllocationSweep sweep(Script::GetMainState(), 200);
    while (sweep.Next()) {
        SCOPED_TRACE(sweep.Name());
        RunLua("touched = 0");
        testsupport::ReportRecorder reports;
        sweep.Run([&widget] { widget->MouseDown(IPoint(5, 123)); });
        widget->MouseUp(IPoint(5, 123));
        ASSERT_EQ(reports.Count(), sweep.Failed() ? 1u : 0u) << reports.Last().text;
        if (sweep.Failed()) {
            EXPECT_EQ(reports.Last().message, "not enough memory");
        } else {
            EXPECT_EQ(LuaNumber("touched"), 8.0);
        }
        Logged(Log::ERROR);
    }
    EXPECT_GT(sweep.Tries(), 5);
    EXPECT_LT(sweep.Tries(), 200);
    RunLua("fQuery(box):unbindAll()\nbox, touched = nil");
}

TEST_F(StageWidgetTest, AStrictScriptsMissingCallbacksAndUnreadableHandlerTableEndNothing) {
    // Globals in the usual strict style: reading one that was never set raises.
    RunLua(
        "strictSavedHandlers = fquery_handlers\n"
        "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. tostring(k), 2) "
        "end})");
    LoadLayers(
        "<Layers><Layer name='Strict'><Controls><FlashWidget name='strict' designWidth='128' "
        "designHeight='128'/></Controls></Layer></Layers>");
    {
        // The callbacks are optional: none is looked up through the guarded globals,
        // neither when a script pushes the layer nor at the frame.
        testsupport::ReportRecorder reports;
        RunLua("pushed = tostring(pcall(function() Screen:pushLayer('Strict') end))");
        EXPECT_EQ(FlashLuaString("rawget(_G, 'pushed')"), "true");
        auto widget = ScreenStage("Bare");
        widget->Update(0.01f);
        EXPECT_TRUE(widget->IsInitialized());
        widget->AcceptMessage(Message("Layer", "LayerDeinit"));
        EXPECT_FALSE(widget->IsInitialized());
        EXPECT_EQ(reports.Count(), 0u);
    }
    // A touch from the frame reaches a Lua handler whose table the globals refuse:
    // the lookup's error is reported and the dispatch goes on to the next handler.
    auto widget = ScreenStage("Touched");
    widget->Update(0.01f);
    IFlashDisplayObject* box = NewLeaf("box");
    widget->GetStage()->addChild(box);
    SetFlashLuaGlobal("box", box);
    RunLua("fQuery(box):bind('touchBegin', function() touched = true end)\nfquery_handlers = nil");
    RecordBegins(box);
    {
        testsupport::ReportRecorder reports;
        EXPECT_TRUE(widget->MouseDown(IPoint(5, 123)));
        widget->MouseUp(IPoint(5, 123));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_NE(reports.Last().message.find("undefined global fquery_handlers"),
                  std::string::npos)
            << reports.Last().message;
    }
    EXPECT_EQ(begins, Strings{"box"});
    EXPECT_EQ(FlashLuaString("rawget(_G, 'touched')"), "nil");
    RunLua(
        "setmetatable(_G, nil)\n"
        "fquery_handlers, strictSavedHandlers = strictSavedHandlers, nil\n"
        "fQuery(box):unbindAll()\n"
        "box, pushed = nil");
}

TEST_F(StageWidgetTest, ALayerFadedInWhileOnTheStackIsDeinitialisedAndStartsAgain) {
    RunLua("calls = 0; function onKeptInitialized(stage) calls = calls + 1 end");
    LoadLayers(
        "<Layers><Layer name='A'><Controls><FlashWidget name='Kept' designWidth='128' "
        "designHeight='128'/></Controls></Layer><Layer name='B'><Controls/></Layer></Layers>");
    Layer* a = PushLayer("A");
    ASSERT_NE(a, nullptr);
    PushLayer("B");
    auto* widget = dynamic_cast<FlashStageWidget*>(a->getWidget("Kept"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->IsInitialized());
    EXPECT_EQ(LuaNumber("calls"), 1.0);
    widget->DisplayObject()->addChild(NewLeaf("child"));

    Screen().fadeToLayer("A", "", 0);
    Frame();
    EXPECT_TRUE(Screen().isLayerOnScreen("A"));
    // Deinitialised when the transition completed: emptied, and started again by
    // the next update, callback included.
    EXPECT_EQ(widget->DisplayObject()->getChildrenCount(), 0);
    Frame();
    EXPECT_TRUE(widget->IsInitialized());
    EXPECT_EQ(LuaNumber("calls"), 2.0);
    RunLua("onKeptInitialized = nil");
}

TEST_F(StageWidgetTest, TheStageCrossesIntoLuaAsASpriteWithoutACount) {
    auto widget = ScreenStage("Lua");
    IFlashSprite* stage = widget->DisplayObject();
    stage->setName("lua stage");
    IFlashDisplayObject* child = NewLeaf("child");
    stage->addChild(child);
    const int count = stage->getRefCount();
    {
        lua_State* L = Script::GetMainState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)["theWidget"] = widget.get();
    }
    RunLua(
        "local s = theWidget:DisplayObject()\n"
        "local c = s:getChildAt(0)\n"
        "results = { s:getName(), tostring(theWidget:isVisible()),\n"
        "  tostring(c:getParent() == s), tostring(s:Sprite() == s), tostring(c == s),\n"
        "  tostring(s:getParent() == nil), tostring(s:getChildByName('none') == nil),\n"
        "  tostring(c:getCommonAncestor(nil) == nil), tostring(s:getChildrenCount()),\n"
        "  tostring(c:getChildAt(0) == nil) }\n"
        "c:setPosition(3, 4)\n"
        "local x, y = c:getPosition()\n"
        "results[#results + 1] = x .. ',' .. y\n"
        "results[#results + 1] = table.concat({c:getBounds(nil)}, ',')\n"
        "results[#results + 1] = table.concat({c:getBounds(s)}, ',')\n"
        "theWidget = nil");
    EXPECT_EQ(LuaString("table.concat(results, ' ')"),
              "lua stage true true true false true true true 1 true 3,4 0,0,10,10 3,4,13,14");
    Script::CollectGarbage();
    EXPECT_EQ(stage->getRefCount(), count);
    RunLua("results = nil");
}

// The stage lives with its widget: a value of it kept past the widget raises once
// the collector has freed the stage.
TEST_F(StageWidgetTest, TheStageKeptPastItsWidgetRaises) {
    auto widget = ScreenStage("Brief");
    widget->DisplayObject()->setName("brief stage");
    {
        lua_State* L = Script::GetMainState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)["theWidget"] = widget.get();
    }
    RunLua(
        "keptStage = theWidget:DisplayObject()\n"
        "stageName = keptStage:getName()\n"
        "theWidget = nil");
    EXPECT_EQ(LuaString("stageName"), "brief stage");
    widget.reset();
    Script::CollectGarbage();
    FlashMarkSweep::collect();
    EXPECT_EQ(LuaString("select(2, pcall(function() return keptStage:getChildrenCount() end))"),
              "getChildrenCount: the display object is gone (the collector freed it)");
    RunLua("keptStage = nil");
}

}  // namespace
