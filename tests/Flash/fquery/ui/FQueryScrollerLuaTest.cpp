// The Lua method "scroller": the options read from its table with their defaults,
// one copy of them for every selected object, the callback bound to "changed", and
// the refusals (no callback, options that cannot be indexed, a callback that is no
// function), which equip nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Flash/FQueryFixture.h"
#include "Flash/FlashLua.h"
#include "Flash/events/EventManager.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/ui/Scroller.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

using fquery::ui::Scroller;
using fquery::ui::ScrollerOptions;

// A root sprite with two tracks "first" and "second", each with the parts "min" at
// (0, 0), "max" at (100, 0) and "bar"; the Lua globals first and second hold them.
class FQueryScrollerLuaTest : public FQueryTest {
protected:
    void SetUp() override {
        FQueryTest::SetUp();
        FlashLuaState();
        root = SpriteUnder(nullptr, "root");
        GCRefOf(root)->addRef();  // a collector root for the whole test
        first = NewTrack("first");
        second = NewTrack("second");
        SetFlashLuaGlobal("first", first);
        SetFlashLuaGlobal("second", second);
    }
    void TearDown() override {
        RunFlashLua("first, second, scrollerTest = nil, nil, nil\ncollectgarbage('collect')");
        GCRefOf(root)->release();
        FQueryTest::TearDown();
    }

    IFlashSprite* NewTrack(const std::string& name) {
        IFlashSprite* track = SpriteUnder(root, name);
        LeafUnder(track, "min");
        LeafUnder(track, "max")->setPosition(100, 0);
        LeafUnder(track, "bar");
        return track;
    }
    static const Scroller* ScrollerOf(IFlashDisplayObject* track) {
        fquery::LocalStorage* storage = fquery::LocalStorageDictionary::obtain().find(track);
        return storage != nullptr ? dynamic_cast<Scroller*>(storage->find("scroller")) : nullptr;
    }
    // "min max step initial distance soft|hard".
    static std::string Describe(const ScrollerOptions& o) {
        std::ostringstream out;
        out << o.minimum << " " << o.maximum << " " << o.step << " " << o.initialValue << " "
            << o.breakDistance << (o.hardBreak ? " hard" : " soft");
        return out.str();
    }

    IFlashSprite* root = nullptr;
    IFlashSprite* first = nullptr;
    IFlashSprite* second = nullptr;
};

TEST_F(FQueryScrollerLuaTest, TheOptionsAreReadWithTheirDefaults) {
    struct Case {
        const char* table;
        const char* options;  // min max step initial distance break
    };
    const Case cases[] = {
        {"{}", "0 1 0 0 200 soft"},
        {"{min = 2, max = 4, step = 0.5, initial = 3, distanceToBreak = 50, hardBreak = true}",
         "2 4 0.5 3 50 hard"},
        // Values of other types take the defaults.
        {"{min = 'x', max = true, step = {}, initial = false, distanceToBreak = '7', "
         "hardBreak = 1}",
         "0 1 0 0 200 soft"},
        // Any indexable value will do.
        {"setmetatable({}, {__index = function(t, k) if k == 'max' then return 10 end end})",
         "0 10 0 0 200 soft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        IFlashSprite* track = NewTrack("track");
        SetFlashLuaGlobal("track", track);
        RunFlashLua(std::string("scrollerTest = fQuery(track):scroller(function() end, ") +
                    c.table + ")");
        const Scroller* scroller = ScrollerOf(track);
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(Describe(scroller->getOptions()), c.options);
    }
    RunFlashLua("track = nil");
}

TEST_F(FQueryScrollerLuaTest, EveryScrollerOfOneCallGetsTheOptionsAndTheCallbackHearsChanged) {
    RunFlashLua(
        "heard = {}\n"
        "local s = fQuery(first):add(second)\n"
        "scrollerTest = s:scroller(function(o, e) heard[#heard + 1] = o:getName() .. ' ' .. "
        "e.value end, {min = 0, max = 10, step = 1}) == s\n"
        "fQuery(first):value(5.4)\n"
        "fQuery(second):value(12)\n"
        "answers = fQuery(first):queryNumber(-1) .. ' ' .. fQuery(second):queryNumber(-1)");
    EXPECT_EQ(FlashLuaString("scrollerTest"), "true");
    EXPECT_EQ(FlashLuaString("table.concat(heard, ', ')"), "first 5, second 10");
    EXPECT_EQ(FlashLuaString("answers"), "5 10");
    ASSERT_NE(ScrollerOf(first), nullptr);
    ASSERT_NE(ScrollerOf(second), nullptr);
    EXPECT_NE(ScrollerOf(first), ScrollerOf(second));
    EXPECT_EQ(Describe(ScrollerOf(first)->getOptions()), "0 10 1 0 200 soft");
    EXPECT_EQ(Describe(ScrollerOf(second)->getOptions()), "0 10 1 0 200 soft");
    RunFlashLua("heard, answers = nil, nil");
}

TEST_F(FQueryScrollerLuaTest, AMissingCallbackIsReportedAndEquipsNothing) {
    for (const char* callback : {"nil", "false"}) {
        SCOPED_TRACE(callback);
        testsupport::ReportRecorder reports;
        RunFlashLua(std::string("fQuery(first):scroller(") + callback + ", {})");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, "scroller callback is nil");
        EXPECT_EQ(ScrollerOf(first), nullptr);
        EXPECT_FALSE(EventManager::getInstance().hasHandlers(first, fquery::EventNames::Changed));
    }
}

TEST_F(FQueryScrollerLuaTest, OptionsThatCannotBeIndexedOrACallbackThatIsNoFunctionFailInLua) {
    for (const char* call :
         {"fQuery(first):scroller(function() end, 5)", "fQuery(first):scroller(5, {})"}) {
        SCOPED_TRACE(call);
        RunFlashLua(std::string("scrollerTest = pcall(function() ") + call + " end)");
        EXPECT_EQ(FlashLuaString("scrollerTest"), "false");
        EXPECT_EQ(ScrollerOf(first), nullptr);
        EXPECT_FALSE(EventManager::getInstance().hasHandlers(first, fquery::EventNames::Changed));
        EXPECT_FALSE(EventManager::getInstance().hasHandlers(first, "setNumberValue"));
    }
}

}  // namespace
}  // namespace flashtest
