// The display list's Lua utilities in the engine's Lua state: source lists and
// library objects through the engine's registry, the creation functions and the
// lifetime of their values, the identity hash, and the "ScrollingContainer" and
// "KineticScroller" classes on a real container.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Flash/FlashLua.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/KineticScroller.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/IScrollingContainer.h"
#include "Support/ReportRecorder.h"

namespace swltest {
namespace {

using flashtest::FlashLuaState;
using flashtest::FlashLuaString;
using flashtest::RunFlashLua;

// A library of one test symbol, "button".
std::vector<uint8_t> ButtonLibraryFile() {
    // Builds a library in the default version 3 with one symbol, "button", whose record is the
    // test tag's record labelled with the same name. Tests write it under several paths, so each
    // path names its own library file.
    SwlFileSpec spec;
    SwlSymbolSpec button;
    button.name = "button";
    button.record = TestSymbolRecord(4, "button");
    spec.symbols.push_back(button);
    return WriteSwl(spec);
}

// The tests share the engine's Lua state. Every global a test sets must be cleared in TearDown, or
// its value would hold a display object into the next test.
class FlashLuaUtilities : public SwlTest {
protected:
    void SetUp() override {
        SwlTest::SetUp();
        FlashLuaState();
        // utilJoin turns any number of results into one comma-joined string. It counts them with
        // select('#'), so nils are kept: two nils give "nil,nil". This lets multi-value getters be
        // compared as text.
        RunFlashLua(
            "function utilJoin(...) local parts = {} for i = 1, select('#', ...) do "
            "parts[i] = tostring(select(i, ...)) end return table.concat(parts, ',') end");
    }
    void TearDown() override {
        // The globals are dropped and Lua's collector runs before the registry's cleanup. Only
        // then do the Lua values let go of their objects, so cleanup can unload the libraries
        // those objects kept.
        RunFlashLua("c = nil; s = nil; d = nil; held = nil; other = nil; utilResult = nil");
        Script::CollectGarbage();
        Flash::FlashResourceManager::Instance().cleanup();
        SwlTest::TearDown();
    }

    // The chunk's result as text (the chunk runs as a function body).
    static std::string LuaChunk(const std::string& chunk) {
        // Wrapping the chunk in a function lets it use locals and return. Its first result goes to
        // the global utilResult, which FlashLuaString reads back as text. A chunk with no return
        // reads back "nil".
        RunFlashLua("utilResult = (function() " + chunk + " end)()");
        return FlashLuaString("utilResult");
    }

    template <class T>
    static T* LuaGlobal(const char* name) {
        lua_State* L = FlashLuaState();
        // The global is read under Script::LuaLock. It is a recursive mutex, so this also works
        // from code that already holds it.
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        return luabind::object_cast<T*>(luabind::globals(L)[name]);
    }

    static std::string RegisteredFile(const std::string& name) {
        Flash::FlashLibraryRecord* record =
            Flash::FlashResourceManager::Instance().findRecord(name);
        return record != nullptr ? record->getFilePath() : "<none>";
    }
};

TEST_F(FlashLuaUtilities, SourceListsRegisterTheirLibrariesInOrder) {
    struct Case {
        const char* name;
        const char* file;  // written when the text is set
        const char* text;
        const char* library;
        const char* registeredFile;
        // This field is never null. An empty string means no report is expected; any other value
        // must start the one report's message.
        const char* report;  // the start of the one report expected, or empty
    };
    const Case cases[] = {
        {"first file of a name stays", "dup.xml",
         R"(<sources><source file="one/dupLib" path="dupLib"/>)"
         R"(<source file="two/dupLib" path="dupLib"/><source file="x/other" path="otherLib"/>)"
         R"(</sources>)",
         "dupLib", "one/dupLib", ""},
        {"empty list", "empty.xml", "<sources/>", "emptyLib", "<none>", ""},
        {"missing file", "absent.xml", nullptr, "absentLib", "<none>",
         "File not found: absent.xml"},
        {"malformed list", "bad.xml", R"(<sources><source file="bad/badLib" path="badLib"/>)",
         "badLib", "<none>", "Malformed source list bad.xml: "},
    };
    // The cases run in order against the same registry. So the first case's third source,
    // otherLib, is still checked after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text leaves the file unwritten, so LoadFlashSources meets a missing file.
        if (c.text != nullptr) {
            const std::string text = c.text;
            Write(c.file, std::vector<uint8_t>(text.begin(), text.end()));
        }
        // A fresh recorder for each case makes the count cover only this case's load.
        testsupport::ReportRecorder reports;
        RunFlashLua(std::string("LoadFlashSources('") + c.file + "')");
        EXPECT_EQ(RegisteredFile(c.library), c.registeredFile);
        if (*c.report == '\0') {
            EXPECT_EQ(reports.Count(), 0u);
        } else {
            ASSERT_EQ(reports.Count(), 1u);
            // Using rfind at position 0 is a prefix test. The malformed-list message goes on with
            // the parser's detail, which is not compared.
            EXPECT_EQ(reports.Last().message.rfind(c.report, 0), 0u) << reports.Last().message;
        }
    }
    // The source registered by the first list stays through the failed and empty loads that
    // follow.
    EXPECT_EQ(RegisteredFile("otherLib"), "x/other");
}

TEST_F(FlashLuaUtilities, LibraryObjectsComeByPathAndMissingOnesAreNil) {
    Write("lib/utilLib.swl", ButtonLibraryFile());
    Write("folder/utilFolderLib.swl", ButtonLibraryFile());
    // utilLib has an explicit source. utilFolderLib has none and is found through the source
    // folder, as folder/utilFolderLib.swl.
    RunFlashLua("AddFlashSource('lib/utilLib', 'utilLib'); SetFlashSourcePath('folder/')");
    EXPECT_EQ(RegisteredFile("utilLib"), "lib/utilLib");
    EXPECT_EQ(LuaChunk("d = CreateFlashObject('utilLib.button'); return d:getName()"), "button");
    EXPECT_EQ(LuaChunk("return CreateFlashObject('utilFolderLib.button'):getName()"), "button");
    // Both a missing symbol and an unknown library give nil rather than raising; utilJoin keeps
    // both nils.
    EXPECT_EQ(LuaChunk("return utilJoin(CreateFlashObject('utilLib.missing'), "
                       "CreateFlashObject('noSuchLib.button'))"),
              "nil,nil");

    // The value counts its object: it outlives a collection outside any display list.
    auto* object = LuaGlobal<IFlashDisplayObject>("d");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getRefCount(), 2);  // the collector's and the value's
    // The object is in no display list, yet it survives the collection: the Lua value's reference
    // keeps it, so getName still answers.
    FlashMarkSweep::collect();
    EXPECT_EQ(FlashLuaString("d:getName()"), "button");
}

TEST_F(FlashLuaUtilities, CreatedSpritesLiveWhileTheScriptHoldsThem) {
    RunFlashLua("held = CreateFlashSprite()");
    EXPECT_EQ(FlashLuaString("held:getChildrenCount()"), "0");
    EXPECT_EQ(FlashLuaString("held:getParent()"), "nil");
    // The object count is taken while the global still holds the sprite. An equal count after
    // collect shows the script's value alone keeps it alive.
    const size_t withSprite = FlashMarkSweep::getObjectCount();
    FlashMarkSweep::collect();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), withSprite);
    RunFlashLua("held:setName('kept')");
    EXPECT_EQ(FlashLuaString("held.name"), "kept");

    // Lua's collector must run first so the value drops its reference. Only then does the
    // mark-sweep collection free the sprite, lowering the count by exactly one.
    RunFlashLua("held = nil");
    Script::CollectGarbage();
    FlashMarkSweep::collect();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), withSprite - 1);
}

TEST_F(FlashLuaUtilities, TheHashIsThePointerValueWhateverTheClass) {
    RunFlashLua(
        "s = CreateFlashSprite(); other = CreateFlashSprite(); "
        "c = CreateFlashSprite(); c:addChild(s); d = c:getChildAt(0)");
    auto* sprite = LuaGlobal<IFlashSprite>("s");
    ASSERT_NE(sprite, nullptr);
    // The expected hash is the IFlashDisplayObject address. With multiple inheritance, a
    // static_cast from IFlashSprite may shift the pointer, so the cast is made before taking the
    // address.
    const uintptr_t address =
        reinterpret_cast<uintptr_t>(static_cast<IFlashDisplayObject*>(sprite));
    EXPECT_EQ(FlashLuaString("DisplayObjectHash(s) == DisplayObjectHash(d)"), "true");
    EXPECT_EQ(FlashLuaString("DisplayObjectHash(s) ~= DisplayObjectHash(other)"), "true");
    // '%.0f' prints the Lua number with no fraction or exponent, so it can be compared with the
    // decimal address.
    EXPECT_EQ(FlashLuaString("string.format('%.0f', DisplayObjectHash(d))"),
              std::to_string(address));
}

TEST_F(FlashLuaUtilities, DeprecatedNamesReportOnceAndStillCreate) {
    testsupport::ReportRecorder reports;
    // The old lowercase name raises exactly one report and still builds the container. Its clip
    // rect is 1, 2, 30, 40, as utilJoin shows below.
    RunFlashLua("c = createFlashScrollingContainer(1, 2, 30, 40, false, true)");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Halt occured");
    EXPECT_EQ(reports.Last().message, "Use CreateFlashScrollingContainer");
    EXPECT_EQ(LuaChunk("return utilJoin(c:getClipRect())"), "1,2,30,40");

    // Only the vertical axis scrolls: only its scroller takes the bounce distance.
    RunFlashLua("c:setScrollerBounceNP(20)");
    auto* container = LuaGlobal<IScrollingContainer>("c");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getVerticalScroller()->getOverscrollLow(), 20.0f);
    // The horizontal scroller keeps 50, its value before the call, because the bounce reaches only
    // the scrolling axis.
    EXPECT_EQ(container->getHorizontalScroller()->getOverscrollLow(), 50.0f);

    reports.Clear();
    RunFlashLua("d = createFlashParticleEffect('noSuchPreset')");
    // An unknown preset may add reports of its own. Only the first one, the deprecation, is
    // checked.
    ASSERT_GE(reports.Count(), 1u);
    EXPECT_EQ(reports.Reports()[0].message, "Use CreateFlashParticleEffect");
    // With an unknown preset the effect still exists, but it is already ended and has no sprite.
    EXPECT_EQ(FlashLuaString("d:isEnd() and d:Sprite() == nil"), "true");
}

TEST_F(FlashLuaUtilities, ScrollingContainerMethodsReachTheContainer) {
    RunFlashLua("c = CreateFlashScrollingContainer(0, 0, 100, 80, true, true)");
    IScrollingContainer* container = LuaGlobal<IScrollingContainer>("c");
    ASSERT_NE(container, nullptr);
    KineticScroller& x = *container->getHorizontalScroller();
    KineticScroller& y = *container->getVerticalScroller();
    float a, b, c, d;

    struct Case {
        const char* chunk;
        const char* result;
        std::function<void()> check;
    };
    // All cases act on one container in order. The bounce cases depend on the ones before them: 33
    // stays on y while 44 goes to x, then 55 goes to y.
    const Case cases[] = {
        {"c:setAutoContentRect(false); c:setContentRect(0, 0, 300, 400) "
         "return utilJoin(c:getAutoContentRect(), c:getContentRect())",
         "false,0,0,300,400",
         [&] {
             container->getContentRect(a, b, c, d);
             EXPECT_EQ(c, 300.0f);
             EXPECT_EQ(d, 400.0f);
         }},
        {"c:setOverscroll(1, 2, 3, 4) return utilJoin(c:getOverscroll())", "1,2,3,4",
         [&] {
             container->getOverscroll(a, b, c, d);
             EXPECT_EQ(d, 4.0f);
         }},
        {"c:setClipRect(5, 6, 105, 86) return utilJoin(c:getClipRect())", "5,6,105,86",
         [&] {
             container->getClipRect(a, b, c, d);
             EXPECT_EQ(c, 105.0f);
         }},
        {"c:setMaxVelocity(321) return c:getMaxVelocity()", "321",
         [&] { EXPECT_EQ(y.getMaxVelocity(), 321.0f); }},
        {"c:setVerticalScroll(30) c:setHorizontalScroll(20) "
         "return utilJoin(c:getVerticalScroll(), c:getHorizontalScroll())",
         "30,20",
         [&] {
             EXPECT_EQ(y.getPosition(), 30.0f);
             EXPECT_EQ(x.getPosition(), 20.0f);
         }},
        {"local h = c:getHorizontalScroller() h.deceleration1 = 11 h.deceleration2 = 12 "
         "c:getVerticalScroller():setDragThreshold(7) "
         "return utilJoin(h.deceleration1, c:getHorizontalScroller().deceleration2)",
         "11,12",
         [&] {
             EXPECT_EQ(x.deceleration1, 11.0f);
             EXPECT_EQ(x.deceleration2, 12.0f);
             EXPECT_EQ(y.dragThreshold, 7.0f);
         }},
        {"c:AddMagnitPointVertical(40) c:AddMagnitPointHorizontal(25)", "nil",
         [&] {
             EXPECT_EQ(y.getMagnetPoints(), std::vector<float>{40.0f});
             EXPECT_EQ(x.getMagnetPoints(), std::vector<float>{25.0f});
         }},
        {"c:resetScrollPosition() return utilJoin(c:getVerticalScroller() ~= nil)", "true",
         [&] {
             EXPECT_EQ(y.getPosition(), y.getMinimum());
             EXPECT_EQ(x.getPosition(), x.getMinimum());
         }},
        {"c:SetPositionVertical(50, 2)", "nil",
         [&] {
             EXPECT_TRUE(y.isAnimating());
             EXPECT_FALSE(x.isAnimating());
         }},
        {"c:SetPositionHorizontal(50, 2)", "nil", [&] { EXPECT_TRUE(x.isAnimating()); }},
        {"c:getVerticalScroller() return utilJoin(c:IsScrollingVertically(), "
         "c:IsScrollingHorizontally())",
         "true,false", nullptr},
        {"c:StopKineticScroll() return c:IsScrollingVertically()", "false",
         [&] { EXPECT_EQ(y.getVelocity(), 0.0f); }},
        {"c:setHorizontalKineticScroll(false) c:setScrollerBounceNP(33)", "nil",
         [&] {
             EXPECT_EQ(y.getOverscrollLow(), 33.0f);
             EXPECT_NE(x.getOverscrollLow(), 33.0f);
         }},
        {"c:setHorizontalKineticScroll(true) c:setVerticalKineticScroll(false) "
         "c:setScrollerBounceNP(44)",
         "nil",
         [&] {
             EXPECT_EQ(x.getOverscrollLow(), 44.0f);
             EXPECT_EQ(y.getOverscrollLow(), 33.0f);
         }},
        {"c:setScroll(false, true) c:setScrollerBounceNP(55)", "nil",
         [&] {
             EXPECT_EQ(x.getOverscrollLow(), 44.0f);
             EXPECT_EQ(y.getOverscrollLow(), 55.0f);
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.chunk);
        // The case is picked out by its chunk's prefix, giving the vertical axis a velocity that
        // the chunk then reports as scrolling.
        if (std::string(entry.chunk).rfind("c:getVerticalScroller() return", 0) == 0) {
            y.setVelocity(5.0f);
        }
        EXPECT_EQ(LuaChunk(entry.chunk), entry.result);
        if (entry.check) {
            entry.check();
        }
    }

    // The content's alignment reaches the container: a value out of range fails its
    // check there. The constant motions have no state a script can read back.
    {
        testsupport::ReportRecorder reports;
        RunFlashLua("c:setContentAlign(2, 0.5)");
        // An alignment of 2 is outside 0 to 1. It fails the container's own check, which names
        // hAlign.
        EXPECT_TRUE(reports.HasMessage("hAlign >= 0.f && hAlign <= 1.f"));
    }
    RunFlashLua(
        "c:StartConstantHorizontalMotion(60, 3) c:StopConstantHorizontalMotion() "
        "c:StartConstantVerticalMotion(60, 3) "
        "c:StopConstantVerticalMotion() c:contentChanged()");
}

// A scroller is part of its container: its value does not keep the container, and
// once the collector has freed the container every use of the scroller raises.
TEST_F(FlashLuaUtilities, AScrollerKeptPastItsContainerRaises) {
    // c = nil drops the script's only reference to the container. The held table keeps just its
    // two scrollers.
    RunFlashLua(
        "c = CreateFlashScrollingContainer(0, 0, 100, 80, true, true)\n"
        "held = {c:getHorizontalScroller(), c:getVerticalScroller()}\n"
        "held[1].deceleration1 = 3\n"
        "c = nil");
    EXPECT_EQ(LuaChunk("return held[1].deceleration1"), "3");
    // The clean-up pass frees the container, even though its scrollers are still held.
    CleanupAllCleanables();
    // pcall catches each use's error, and select(2, ...) takes its message. Only the method call's
    // message begins with the method's name; the field read and write do not.
    EXPECT_EQ(LuaChunk("local errors = {}\n"
                       "for _, use in ipairs({function() return held[1].deceleration1 end,\n"
                       "                      function() held[2].deceleration2 = 1 end,\n"
                       "                      function() held[2]:setDragThreshold(4) end}) do\n"
                       "  errors[#errors + 1] = select(2, pcall(use))\n"
                       "end\n"
                       "return table.concat(errors, '; ')"),
              "the scroller is gone (its scrolling container was freed); "
              "the scroller is gone (its scrolling container was freed); "
              "setDragThreshold: the scroller is gone (its scrolling container was freed)");
}

TEST_F(FlashLuaUtilities, TheScrollingContainerConversionAndItsSpriteBase) {
    RunFlashLua(
        "c = CreateFlashScrollingContainer(0, 0, 50, 50, true, false); "
        "s = CreateFlashSprite(); s:addChild(c); d = s:getChildAt(0)");
    // getChildAt gives the child as a display object. ScrollingContainer() converts it back to the
    // same container value, and gives nil on a plain sprite.
    EXPECT_EQ(FlashLuaString("d:ScrollingContainer() == c"), "true");
    EXPECT_EQ(LuaChunk("return utilJoin(d:ScrollingContainer():getClipRect())"), "0,0,50,50");
    EXPECT_EQ(FlashLuaString("s:ScrollingContainer()"), "nil");
    // A container value where a Sprite is expected: the Sprite class's methods.
    EXPECT_EQ(FlashLuaString("c:getChildrenCount()"), "0");
    RunFlashLua("c:addChild(CreateFlashSprite())");
    EXPECT_EQ(FlashLuaString("c:getChildrenCount()"), "1");
}

}  // namespace
}  // namespace swltest
