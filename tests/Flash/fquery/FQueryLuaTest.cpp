// The fquery Lua API in the engine's Lua state: the factory "fQuery" and its
// alias, the selection methods with their results, chaining on one value, the
// callbacks and their reports, and the lifetime of Lua-owned selections.
#include <gtest/gtest.h>

#include <mutex>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Flash/FQueryFixture.h"
#include "Flash/FlashLua.h"
#include "Flash/fquery/fquery.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

using testsupport::ReportRecorder;

// Each Lua expression, in order, and the text of its value.
struct LuaValueCase {
    // A Lua expression handed to FlashLuaString; value is the exact text that expression must
    // give.
    const char* expression;
    const char* value;
};
// Runs the code and answers tostring of the global fQueryTestResult it sets.
std::string LuaResultOf(const std::string& code) {
    RunFlashLua(code);
    return FlashLuaString("fQueryTestResult");
}

// Each expression is evaluated on its own in order, and the expression is shown as the trace of
// any failed comparison.
void ExpectLuaValues(const std::vector<LuaValueCase>& cases) {
    for (const LuaValueCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(FlashLuaString(c.expression), c.value);
    }
}

// A root sprite "root" with a sprite "panel" holding a leaf "icon" and a text
// field "label", and a leaf "badge" of its own; the globals root, panel, icon,
// label and badge hold them in Lua.
class FQueryLuaTest : public FQueryTest {
protected:
    void SetUp() override {
        FQueryTest::SetUp();
        // The Lua state is set up before any global is set in it.
        FlashLuaState();
        root = SpriteUnder(nullptr, "root");
        GCRefOf(root)->addRef();  // a collector root for the whole test
        panel = SpriteUnder(root, "panel");
        icon = LeafUnder(panel, "icon");
        label = NewText("label");
        panel->addChild(label);
        badge = LeafUnder(root, "badge");
        // The globals are bound only after the whole tree exists, so Lua sees the final objects.
        SetFlashLuaGlobal("root", root);
        SetFlashLuaGlobal("panel", panel);
        SetFlashLuaGlobal("icon", icon);
        SetFlashLuaGlobal("label", label);
        SetFlashLuaGlobal("badge", badge);
    }

    void TearDown() override {
        // Every global that can hold an object or a selection is cleared and Lua's collector is
        // run, so that Lua-held selections give back their references before root's extra
        // reference is released and the base teardown runs.
        RunFlashLua(
            "root, panel, icon, label, badge, held, fQueryTestResult = nil, nil, nil, nil, nil, "
            "nil, nil\ncollectgarbage('collect')");
        GCRefOf(root)->release();
        FQueryTest::TearDown();
    }

    IFlashSprite* root = nullptr;
    IFlashSprite* panel = nullptr;
    IFlashDisplayObject* icon = nullptr;
    IFlashDisplayObject* label = nullptr;
    IFlashDisplayObject* badge = nullptr;
};

// With no current object, a string argument selects nothing; with root as the second argument, the
// path "panel.icon" is resolved from root. true, false and nil all give empty selections.
TEST_F(FQueryLuaTest, TheFactoryAndItsAliasSelectAsTheirArgumentsSay) {
    ExpectLuaValues({
        {"_ == fQuery", "true"},
        {"fQuery():size()", "0"},
        {"fQuery(true):size()", "0"},
        {"fQuery(false):size()", "0"},
        {"fQuery(nil):size()", "0"},
        {"fQuery('panel'):size()", "0"},  // no current object
        {"fQuery(icon):size()", "1"},
        {"fQuery(icon):get() == icon", "true"},
        {"fQuery(panel):get() == panel", "true"},
        {"fQuery('panel.icon', root):get() == icon", "true"},
        {"fQuery('panel.none', root):size()", "0"},
        {"_(badge):get() == badge", "true"},
    });

    // "_" stays the original function when "fQuery" is rebound.
    EXPECT_EQ(
        LuaResultOf(
            "local original = fQuery\nfQuery = function() return 'other' end\n"
            "fQueryTestResult = (_ == original) and _(icon):get() == icon\nfQuery = original"),
        "true");

    // Inside apply, the parameterless forms start from the element.
    EXPECT_EQ(LuaResultOf("fQueryTestResult = ''\n"
                          "fQuery(root):add(panel):apply(function(o)\n"
                          "  local here = fQuery():name() .. ':' .. fQuery('icon'):size()\n"
                          "  fQueryTestResult = fQueryTestResult .. here .. ' '\n"
                          "end)"),
              "root:0 panel:1 ");
    // After apply has run, the current object is null again, as it was before.
    EXPECT_EQ(fquery::currentObject, nullptr);
}

// Every changing method returns the very value it was called on (checked with rawequal through the
// whole chain), while children and parent build new values.
TEST_F(FQueryLuaTest, ChangingMethodsReturnTheirOwnValueAndBuildingOnesANewOne) {
    EXPECT_EQ(
        LuaResultOf(
            "local s = fQuery(icon)\n"
            "local chained = s:add(nil):alpha(0.5):position(3, 4):shift(1, 1):scale(2, 2):zoom(2)"
            ":rotation(0.5):skew(0.25):rate(2):show(false):show():hide(false):text('t'):text(5)"
            ":frame(2):frame('x'):play():play(false):stop():fit(0, 0, 100, 100):name('n')"
            ":filter(function() return true end):apply(function() end):unique():clear()\n"
            "fQueryTestResult = rawequal(chained, s) and not rawequal(s:children(), s)"
            " and not rawequal(s:parent(), s)"),
        "true");
    // scale(2, 2) followed by zoom(2) leaves both axes equal. Of the visibility calls, the last
    // one is hide(false), so the icon ends up visible.
    float x, y, sx, sy;
    icon->getPosition(x, y);
    icon->getScale(sx, sy);
    EXPECT_EQ(icon->getName(), "n");
    EXPECT_FLOAT_EQ(sx, sy);
    EXPECT_TRUE(icon->getVisible());
    // The name is restored because later expressions find the icon by the path "panel.icon".
    icon->setName("icon");

    // Worked value: badge stands at x 7 and its leaf bounds are 10 wide, so in root's space
    // bounds(root) gives 7 + 10 = 17 as its third value. position(1) and name(1) read the element
    // at index 1, which is badge. name(3) reads the fourth path, and for a table of paths the
    // results group by path.
    badge->setUpdateRate(0.5f);
    badge->setPosition(7, 8);
    ExpectLuaValues({
        {"type(fQuery(badge):rate())", "number"},
        {"fQuery(badge):rate()", "0.5"},
        {"select('#', fQuery(badge):position())", "2"},
        {"select(2, fQuery(badge):position())", "8"},
        {"select(1, fQuery(icon):add(badge):position(1))", "7"},
        {"fQuery(icon):add(badge):name(1)", "badge"},
        {"fQuery(label):text('hello'):text()", "hello"},
        {"fQuery(label):text(0.1):text()", "0.1"},
        {"select('#', fQuery(badge):bounds())", "4"},
        {"select(3, fQuery(badge):bounds(root))", "17"},
        {"select('#', fQuery(badge):textSize())", "2"},
        {"fQuery(root):children():size()", "2"},
        {"fQuery(root):children('panel.icon', 'badge'):size()", "2"},
        {"fQuery(root):children('panel.icon', 'badge', 'panel', 'panel.label'):name(3)", "label"},
        {"fQuery(root):children({'badge', 'panel'}):name(1)", "panel"},
        {"fQuery(icon):closest(function(o) return o:getName() == 'root' end):get() == root",
         "true"},
        {"fQuery(icon):add(label):parent():size()", "2"},
        {"fQuery(icon):add(label):parent():unique():size()", "1"},
        {"fQuery(badge):frames()", "1"},
        {"fQuery(icon):wrap():get() == icon", "true"},
        {"fQuery(icon):parent():parent():get() == panel", "true"},
    });
}

// The extra selection holds only the appended object. The Lua globals first and second are set to
// nil so that Lua's copies do not add to the expected parent state.
TEST_F(FQueryLuaTest, AppendReplaceAndFilterWorkFromLua) {
    IFlashDisplayObject* first = D(NewLeaf("first"));
    IFlashDisplayObject* second = D(NewLeaf("second"));
    SetFlashLuaGlobal("first", first);
    SetFlashLuaGlobal("second", second);
    // The icon is no sprite: it was wrapped, and the object went into the new sprite.
    EXPECT_EQ(LuaResultOf("local extra = fQuery(root):children('panel.icon'):append(first)\n"
                          "fQueryTestResult = extra:size() == 1 and extra:get() == first\n"
                          "first = nil"),
              "true");
    // The icon is no sprite, so append wraps it first: first and icon share the new wrapper, and
    // the wrapper sits under panel.
    EXPECT_EQ(first->getParent(), icon->getParent());
    EXPECT_EQ(static_cast<IFlashDisplayObject*>(icon->getParent()->getParent()),
              static_cast<IFlashDisplayObject*>(panel));

    // replace returns the selection itself. The new element takes over the name "label", and label
    // leaves the tree.
    EXPECT_EQ(
        LuaResultOf("local s = fQuery(label)\n"
                    "fQueryTestResult = rawequal(s:replace(second), s) and s:get() == second\n"
                    "  and s:name() == 'label'\n"
                    "second = nil"),
        "true");
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(static_cast<IFlashDisplayObject*>(second->getParent()),
              static_cast<IFlashDisplayObject*>(panel));

    // After the wrap and the replace, panel's children are the wrapper and second, which is now
    // named "label", so the filter keeps exactly 1.
    EXPECT_EQ(FlashLuaString("fQuery(root):children('panel'):children():filter(function(o)"
                             " return o:getName() == 'label' end):size()"),
              "1");
}

// Each bad call gives exactly one halt report and then goes on. apply(nil) and filter(false) keep
// the selection, so the size is 1. closest(nil) and children(5) build an empty selection. The
// table entry 7 is skipped while badge and panel are still found, giving 2. text() on a leaf gives
// the empty string.
TEST_F(FQueryLuaTest, MissingCallbacksAndBadPathTablesAreReported) {
    struct Case {
        const char* code;
        const char* message;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"fQueryTestResult = fQuery(icon):apply(nil):size()", "callback is nil", "1"},
        {"fQueryTestResult = fQuery(icon):filter(false):size()", "callback is nil", "1"},
        {"fQueryTestResult = fQuery(icon):closest(nil):size()", "callback is nil", "0"},
        {"fQueryTestResult = fQuery(root):children(5):size()",
         "array of children expected as second argument", "0"},
        {"fQueryTestResult = fQuery(root):children({'badge', 7, 'panel'}):size()",
         "expected array of strings", "2"},
        {"fQueryTestResult = fQuery(icon):text()", "not a text field", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ReportRecorder reports;
        RunFlashLua(c.code);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, c.message);
        EXPECT_EQ(FlashLuaString("fQueryTestResult"), c.result);
    }
    // get on an empty selection gives an index report rather than a halt, and Lua receives nil.
    ReportRecorder reports;
    RunFlashLua("fQueryTestResult = fQuery():get()");
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "index out of bounds");
    EXPECT_EQ(FlashLuaString("fQueryTestResult"), "nil");
}

// The Lua error raised by the callback on its first element, icon, reaches pcall. The current
// object is still put back, and a "Lua error" report is made.
TEST_F(FQueryLuaTest, AnErrorInACallbackReachesTheScriptAndRestoresTheCurrentObject) {
    ReportRecorder reports;
    EXPECT_EQ(
        LuaResultOf(
            "local ok, message = pcall(function()\n"
            "  fQuery(icon):add(badge):apply(function(o) error('inside ' .. o:getName()) end)\n"
            "end)\n"
            "fQueryTestResult = tostring(ok) .. ' ' .. tostring(message):match('inside %a+')"),
        "false inside icon");
    EXPECT_EQ(fquery::currentObject, nullptr);
    EXPECT_TRUE(reports.HasTitle("Lua error"));
}

TEST_F(FQueryLuaTest, LuaOwnsTheSelectionsItGetsAndTheyOutliveNothingTheyHold) {
    // A held selection adds exactly one reference to its element. The unheld temporary
    // fQuery(icon):children() leaves no reference once Lua collects it.
    const int before = icon->getRefCount();
    RunFlashLua(
        "held = fQuery(root):children('panel.icon')\nfQuery(icon):children()\n"
        "collectgarbage('collect')");
    EXPECT_EQ(icon->getRefCount(), before + 1);
    RunFlashLua("held = nil\ncollectgarbage('collect')");
    EXPECT_EQ(icon->getRefCount(), before);

    // A selection keeps a detached element through collections; once Lua drops
    // the selection, the next collection takes it.
    LeafUnder(nullptr, "unheld");
    // "unheld" has no parent and no holder, so the next collection destroys it. The detached icon
    // survives because the Lua selection in held still references it.
    RunFlashLua("held = fQuery(icon)\nicon = nil");
    panel->removeChild(icon);
    TheJournal().calls.clear();
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"destroyed unheld"}));
    // Only once Lua has dropped and collected the selection does the following collection destroy
    // icon.
    RunFlashLua("held = nil\ncollectgarbage('collect')");
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"destroyed unheld", "destroyed icon"}));

    // A selection that Lua collects after the collector's final pass gives back the
    // last reference of its element then.
    RunFlashLua("held = fQuery(badge)");
    // After shutdown nothing is destroyed while Lua still holds badge; Lua's own collection then
    // gives back the last reference, and badge is destroyed at that moment.
    TheJournal().calls.clear();
    FlashMarkSweep::shutdown();
    EXPECT_TRUE(TheJournal().calls.empty());
    RunFlashLua("held = nil\ncollectgarbage('collect')");
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"destroyed badge"}));
}

}  // namespace
}  // namespace flashtest
