// The display-object collector: roots, marking through markChildren, the sweep with
// its "GC status:" line, the write barrier, stack roots, the final pass and the
// clean-up driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <lua.hpp>

#include "Core/Script.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

class MarkSweepTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        testsupport::LogRecorder::Instance().Take(Log::INFO);
    }
    // The "GC status:" lines logged since the last call.
    Strings StatusLines() {
        Strings lines;
        for (std::string& line : testsupport::LogRecorder::Instance().Take(Log::INFO)) {
            if (line.compare(0, 10, "GC status:") == 0) {
                lines.push_back(std::move(line));
            }
        }
        return lines;
    }
    static std::string Status(int roots, int stack, int alive, int dead, const char* percent) {
        return "GC status: " + std::to_string(roots) + " root references, " +
               std::to_string(stack) + " stack references, GC iteration ended, " +
               std::to_string(alive) + " alive, " + std::to_string(dead) + " dead (" + percent +
               "% garbage)";
    }
};

TEST_F(MarkSweepTest, AnObjectNobodyReferencesDiesAtTheNextCollection) {
    FlashMarkSweep::collect();
    NewLeaf("lonely");
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, Strings{"destroyed lonely"});
    EXPECT_EQ(StatusLines(), (Strings{Status(0, 0, 0, 0, "0.00"), Status(0, 0, 0, 1, "100.00")}));
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), 0u);
}

TEST_F(MarkSweepTest, AHeldObjectKeepsItsWholeTreeAlive) {
    // A tree held at its root, and another held at a leaf: children mark their
    // parents, so the leaf keeps its ancestors and they keep their other children.
    LiveSprite* root = NewSprite("root");
    IFlashSprite* inner = S(NewSprite("inner"));
    S(root)->addChild(inner);
    inner->addChild(NewLeaf("deep"));
    LiveSprite* other = NewSprite("other");
    LiveLeaf* held = NewLeaf("held");
    S(other)->addChild(held);
    S(other)->addChild(NewLeaf("sibling"));
    NewLeaf("garbage");
    AddRefIfAlive(D(root));
    AddRefIfAlive(D(held));

    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, Strings{"destroyed garbage"});
    EXPECT_EQ(StatusLines(), Strings{Status(2, 0, 6, 1, "14.29")});

    ReleaseIfAlive(D(root));
    ReleaseIfAlive(D(held));
    TheJournal().Clear();
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls.size(), 3u);  // the leaves; the sprites say nothing
    EXPECT_EQ(StatusLines(), Strings{Status(0, 0, 0, 6, "100.00")});
}

TEST_F(MarkSweepTest, ObjectsReferencingOnlyEachOtherDieTogether) {
    IFlashSprite* parent = S(NewSprite("parent"));
    parent->addChild(NewLeaf("child"));
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, Strings{"destroyed child"});
    EXPECT_EQ(StatusLines(), Strings{Status(0, 0, 0, 2, "100.00")});
}

TEST_F(MarkSweepTest, RootAndStackReferencesAreCounted) {
    LiveLeaf* held[3] = {NewLeaf("h1"), NewLeaf("h2"), NewLeaf("h3")};
    for (LiveLeaf* leaf : held) {
        AddRefIfAlive(D(leaf));
    }
    NewLeaf("garbage");
    FlashMarkSweep::collect();
    EXPECT_EQ(StatusLines(), Strings{Status(3, 0, 3, 1, "25.00")});

    // A stack root is counted as both: its reference makes the count exceed 1.
    LiveLeaf* local = NewLeaf("local");
    {
        FlashMarkSweep::StackRoot root(D(local));
        EXPECT_EQ(local->getRefCount(), 2);
        FlashMarkSweep::collect();
    }
    EXPECT_EQ(local->getRefCount(), 1);
    EXPECT_EQ(StatusLines(), Strings{Status(4, 1, 4, 0, "0.00")});
    for (LiveLeaf* leaf : held) {
        ReleaseIfAlive(D(leaf));
    }
}

TEST_F(MarkSweepTest, AnObjectGreyedBetweenCollectionsSurvivesExactlyOneMore) {
    LiveLeaf* leaf = NewLeaf("late");
    FlashMarkSweep::StackRoot* root = new FlashMarkSweep::StackRoot(D(leaf));
    FlashMarkSweep::collect();
    delete root;

    // Touched by the write barrier after that collection, then let go.
    EXPECT_EQ(leaf->getMark(), FlashMarkSweep::getUnmarkedColor());
    FlashMarkSweep::writeBarrier(D(leaf));
    EXPECT_EQ(leaf->getMark(), FlashMarkSweep::getMarkedColor());
    FlashMarkSweep::collect();
    EXPECT_TRUE(TheJournal().calls.empty());
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, Strings{"destroyed late"});
    EXPECT_EQ(StatusLines(), (Strings{Status(1, 1, 1, 0, "0.00"), Status(0, 0, 1, 0, "0.00"),
                                      Status(0, 0, 0, 1, "100.00")}));
}

TEST_F(MarkSweepTest, TheColoursAlternate) {
    const int16_t unmarked = FlashMarkSweep::getUnmarkedColor();
    const int16_t marked = FlashMarkSweep::getMarkedColor();
    EXPECT_NE(unmarked, marked);
    FlashMarkSweep::collect();
    EXPECT_EQ(FlashMarkSweep::getUnmarkedColor(), marked);
    EXPECT_EQ(FlashMarkSweep::getMarkedColor(), unmarked);
    EXPECT_EQ(NewLeaf("new")->getMark(), marked);
    StatusLines();
}

// A handler whose callable notes in the journal when it is released.
EventManager::Callback NotingHandler() {
    struct Note {
        ~Note() { TheJournal().calls.push_back("handler released"); }
    };
    std::shared_ptr<Note> note = std::make_shared<Note>();
    return EventManager::Callback([note](FlashEvent&) {}, 7);
}

TEST_F(MarkSweepTest, ADeadObjectLosesItsHandlersBeforeItIsDestroyed) {
    LiveLeaf* leaf = NewLeaf("leaf");
    IFlashDisplayObject* address = leaf;
    EventManager::getInstance().addHandler(leaf, "ping", NotingHandler(), false);
    EXPECT_TRUE(EventManager::getInstance().hasHandlers(address, "ping"));
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, (Strings{"handler released", "destroyed leaf"}));
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(address, "ping"));
    StatusLines();
}

TEST_F(MarkSweepTest, PoppingAnEmptyStackIsAFailedCheck) {
    testsupport::ReportRecorder reports;
    FlashMarkSweep::popStackRef();
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
}

TEST_F(MarkSweepTest, ShutdownChecksItsListsAndDropsEverything) {
    LiveLeaf* kept = NewLeaf("kept");
    AddRefIfAlive(D(kept));
    LiveLeaf* first = NewLeaf("first");
    LiveLeaf* greyed = NewLeaf("greyed");
    EventManager::getInstance().addHandler(first, "ping", NotingHandler(), false);
    FlashMarkSweep::writeBarrier(D(greyed));
    FlashMarkSweep::pushStackRef(D(first));

    {
        testsupport::ReportRecorder reports;
        FlashMarkSweep::shutdown();
        ASSERT_EQ(reports.Count(), 2u);
        for (const Checks::Report& report : reports.Reports()) {
            EXPECT_EQ(report.title, "Assersion failed");
            // (A compiler cache may leave the path relative to the build folder.)
            EXPECT_THAT(report.file, testing::EndsWith("src/Flash/core/FlashMarkSweep.cpp"));
        }
        EXPECT_TRUE(reports.HasMessage("grey.empty()"));
        EXPECT_TRUE(reports.HasMessage("stack_refs.empty()"));
    }
    // Last registered first; the object counted elsewhere lives on.
    EXPECT_EQ(TheJournal().calls,
              (Strings{"destroyed greyed", "handler released", "destroyed first"}));
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), 0u);
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
    EXPECT_EQ(kept->getRefCount(), 1);

    // A new list starts with the next registration.
    NewLeaf("next");
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), 1u);
    EXPECT_EQ(kept->release(), 0);
}

// Notes each cleanup with the number of collections logged since the one before,
// and whether Lua had collected by then; the first one cleaned unregisters (deletes)
// the other.
class DriverTestCleanable : public ICleanable {
public:
    DriverTestCleanable(Strings& log, const std::string& name) : _log(log), _name(name) {}
    void cleanup() override {
        size_t collections = 0;
        for (const std::string& line : testsupport::LogRecorder::Instance().Take(Log::INFO)) {
            collections += line.compare(0, 10, "GC status:") == 0 ? 1 : 0;
        }
        _log.push_back(_name + " after " + std::to_string(collections));
        lua_State* L = Script::GetMainState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        lua_getglobal(L, "collected");
        _log.push_back(std::string("lua collected ") + (lua_toboolean(L, -1) ? "yes" : "no"));
        lua_pop(L, 1);
        if (other != nullptr) {
            DriverTestCleanable* victim = other;
            victim->other = nullptr;
            other = nullptr;
            delete victim;
        }
    }
    DriverTestCleanable* other = nullptr;

private:
    Strings& _log;
    std::string _name;
};

TEST_F(MarkSweepTest, TheDriverCollectsLuaThenCleansTwiceEachAfterACollection) {
    Script::Init();
    Script::DoString(
        "collected = false\n"
        "do local p = newproxy(true); getmetatable(p).__gc = function() collected = true end end");

    // The engine's library registry is a cleanable from static set-up on; its cleanup
    // starts a pass of its own, so it stays out of this count.
    struct EngineRegistryAside {
        ICleanable* registry = &Flash::FlashResourceManager::Instance();
        EngineRegistryAside() { UnregisterCleanable(registry); }
        ~EngineRegistryAside() { RegisterCleanable(registry); }
    } aside;

    Strings log;
    auto* a = new DriverTestCleanable(log, "a");
    auto* b = new DriverTestCleanable(log, "b");
    a->other = b;
    b->other = a;
    CleanupAllCleanables();

    ASSERT_EQ(log.size(), 4u);
    const std::string survivor = log[0].substr(0, 1);
    EXPECT_EQ(log, (Strings{survivor + " after 1", "lua collected yes", survivor + " after 1",
                            "lua collected yes"}));
    delete (survivor == "a" ? a : b);

    Script::DoString("collected = nil");
}

}  // namespace
