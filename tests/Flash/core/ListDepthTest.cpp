// Display lists at their depth limit (FlashDisplayTree::kMaxListDepth): a chain of
// that many levels draws, hit-tests, bounds, collects updates, takes a broadcast,
// is copied and maps points as any list does, and every container refuses a
// child, or a detached subtree, that would make its list deeper, reporting the
// depth and changing nothing. A movie clip's timeline children off its display
// list count towards its depth, and one taken away by another parent leaves the
// timeline.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <boost/intrusive_ptr.hpp>

#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/FlashClipContainer.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/events/FlashEventNames.h"
#include "Support/ReportRecorder.h"

namespace depthtest {
namespace {

using namespace flashtest;

constexpr int kLimit = FlashDisplayTree::kMaxListDepth;

// The report of a child refused for the depth its list would have.
std::string TooDeep(int depth) {
    return "cannot add a display object as a child: the display list would be " +
           std::to_string(depth) + " levels deep, more than the " + std::to_string(kLimit) +
           " it may have";
}

class ListDepthHits : public IHitTestDelegate {
public:
    void onHit(IFlashDisplayObject* object, float x, float y) override {
        std::ostringstream line;
        line << object->getName() << " " << x << " " << y;
        hits.push_back(line.str());
    }
    std::vector<std::string> hits;
};

class ListDepthTest : public FlashTest {};

TEST_F(ListDepthTest, AChainAtTheLimitWorksAsAnyListAndTheNextLevelIsRefused) {
    // kLimit - 1 sprites, each one to the right of the one above, and a leaf below
    // them: kLimit levels. A second leaf hangs from the eleventh sprite.
    std::vector<IFlashSprite*> chain = NewSpriteChain(nullptr, kLimit - 1, "s");
    for (size_t i = 1; i < chain.size(); ++i) {
        chain[i]->setPosition(1.0f, 0.0f);
    }
    LiveLeaf* deepest = NewLeaf("deepest", 4.0f, 4.0f);
    deepest->setNeedsUpdate(true);
    LiveLeaf* side = NewLeaf("side");
    side->setPosition(0.0f, 1.0f);
    testsupport::ReportRecorder reports;
    chain.back()->addChild(deepest);
    chain[10]->addChild(side);
    EXPECT_EQ(reports.Count(), 0u);
    ASSERT_EQ(deepest->getParent(), chain.back());
    EXPECT_EQ(FlashDisplayTree::ChainLength(deepest), kLimit);
    EXPECT_EQ(FlashDisplayTree::SubtreeDepth(chain[0]), kLimit);
    const float deepestX = static_cast<float>(kLimit - 2);

    FlashRender render;
    chain[0]->draw(render);
    ASSERT_EQ(TheJournal().draws.size(), 2u);
    EXPECT_EQ(TheJournal().draws[0].name, "deepest");
    EXPECT_EQ(TheJournal().draws[0].matrix, FlashMatrix(1, 0, deepestX, 0, 1, 0));
    EXPECT_EQ(TheJournal().draws[1].matrix, FlashMatrix(1, 0, 10, 0, 1, 1));

    // Every container on the way up reports the hit after the leaf.
    ListDepthHits hits;
    EXPECT_TRUE(chain[0]->hitTest(deepestX + 1.0f, 2.0f, &hits));
    ASSERT_EQ(hits.hits.size(), static_cast<size_t>(kLimit));
    EXPECT_EQ(hits.hits.front(), "deepest 1 2");
    EXPECT_EQ(hits.hits.back(), "s0 " + std::to_string(kLimit - 1) + " 2");

    float x1, y1, x2, y2;
    EXPECT_TRUE(chain[0]->getBounds(x1, y1, x2, y2, nullptr));
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}),
              (std::vector<float>{10.0f, 0.0f, deepestX + 4.0f, 11.0f}));

    FlashUpdateQueue queue;
    chain[0]->collectUpdates(queue, 0.5f);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].object, D(deepest));

    // A broadcast walks the subtree by levels; a copy instances it level by level.
    std::vector<std::string> heard;
    EventManager::getInstance().addHandler(deepest, "deep", Recorder(heard, "deepest", 1), false);
    FlashEvent event("deep", false);
    EventManager::getInstance().broadcast(chain[0], event, false);
    EXPECT_EQ(heard, std::vector<std::string>{"deepest"});
    IFlashDisplayObject* copy = chain[0]->asPrototype()->createInstance()->asDisplayObject();
    EXPECT_EQ(FlashDisplayTree::SubtreeDepth(copy), kLimit);

    EXPECT_EQ(deepest->getCommonAncestor(side), chain[10]);
    EXPECT_EQ(deepest->getRoot(), chain[0]);
    float x = 0.0f, y = 0.0f;
    deepest->localToTarget(x, y, side);
    EXPECT_EQ(x, deepestX - 10.0f);
    EXPECT_EQ(y, -1.0f);
    x = 0.0f, y = 0.0f;
    deepest->localToGlobal(x, y);
    EXPECT_EQ(x, deepestX);
    deepest->globalToLocal(x, y);
    EXPECT_EQ(x, 0.0f);

    // One level more: an empty sprite takes the leaf's level, and nothing may go
    // under it; a leaf or a sprite of one level fits beside it.
    IFlashSprite* last = S(NewSprite("last"));
    chain.back()->addChild(last);
    ASSERT_EQ(last->getParent(), chain.back());
    IFlashDisplayObject* beyond = NewLeaf("beyond");
    EXPECT_EQ(last->addChild(beyond), beyond);
    EXPECT_EQ(last->addChildAt(beyond, 0), beyond);
    EXPECT_EQ(reports.Count(), 2u);
    for (const Checks::Report& report : reports.Reports()) {
        EXPECT_EQ(report.title, "Halt occured");
        EXPECT_EQ(report.message, TooDeep(kLimit + 1));
    }
    EXPECT_EQ(beyond->getParent(), nullptr);
    EXPECT_EQ(last->getChildrenCount(), 0);
    // A child already in the list keeps its depth when it moves within it.
    chain.back()->addChild(deepest);
    chain.back()->addChildAt(deepest, 0);
    EXPECT_EQ(reports.Count(), 2u);
    EXPECT_EQ(chain.back()->getChildAt(0), D(deepest));
}

// Each way of taking a child, from a parent at the given level: a detached chain
// one level too deep is refused (no event, nothing moves), the chain below its top
// fits exactly.
TEST_F(ListDepthTest, EveryContainerRefusesASubtreeThatMakesItsListTooDeep) {
    auto* stage = CreateStandAloneObject<LiveFlashStage>();
    boost::intrusive_ptr<IGCRef> holdStage(GCRefOf(stage), false);
    auto* clip = CreateStandAloneObject<CPrototype<FlashMovieClip>>();
    boost::intrusive_ptr<IGCRef> holdClip(GCRefOf(clip), false);
    auto* clipper = CreateFlashClipContainer(0, 0, 10, 10);
    boost::intrusive_ptr<IGCRef> holdClipper(GCRefOf(clipper), false);
    LiveScrollingContainer* scroller = CreateScrollingContainer(true, true, 0, 0, 100, 100);
    boost::intrusive_ptr<IGCRef> holdScroller(GCRefOf(scroller), false);
    // The others hang two levels below a root.
    std::vector<IFlashSprite*> above = NewSpriteChain(nullptr, 2, "above");
    IFlashSprite* sprite = S(NewSprite("sprite"));
    for (IFlashSprite* parent :
         {sprite, static_cast<IFlashSprite*>(clip), static_cast<IFlashSprite*>(clipper),
          static_cast<IFlashSprite*>(scroller)}) {
        above.back()->addChild(parent);
    }

    using Attach = std::function<void(IFlashSprite*, IFlashDisplayObject*)>;
    const Attach addChild = [](IFlashSprite* parent, IFlashDisplayObject* child) {
        parent->addChild(child);
    };
    const Attach addChildAt = [](IFlashSprite* parent, IFlashDisplayObject* child) {
        parent->addChildAt(child, parent->getChildrenCount());
    };
    struct Case {
        const char* what;
        IFlashSprite* parent;
        int level;
        Attach attach;
    };
    const Case cases[] = {
        {"sprite, addChild", sprite, 3, addChild},
        {"sprite, addChildAt", sprite, 3, addChildAt},
        {"stage, addChild", stage, 1, addChild},
        {"stage, addChildAt", stage, 1, addChildAt},
        {"movie clip", clip, 3, addChild},
        {"clip container", clipper, 3, addChild},
        {"scrolling container, addChild", scroller, 3, addChild},
        {"scrolling container, addChildAt", scroller, 3, addChildAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(FlashDisplayTree::ChainLength(c.parent), c.level);
        const int before = c.parent->getChildrenCount();
        std::vector<IFlashSprite*> chain = NewSpriteChain(nullptr, kLimit - c.level + 1, "d");
        std::vector<std::string> heard;
        for (const char* type : {FlashEventNames::Added, FlashEventNames::AddedToStage}) {
            EventManager::getInstance().addHandler(chain[0], type, Recorder(heard, type, 1), false);
        }
        testsupport::ReportRecorder reports;
        c.attach(c.parent, chain[0]);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message, TooDeep(kLimit + 1));
        EXPECT_EQ(chain[0]->getParent(), nullptr);
        EXPECT_EQ(c.parent->getChildrenCount(), before);
        EXPECT_TRUE(heard.empty());

        chain[0]->removeChild(chain[1]);
        c.attach(c.parent, chain[1]);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_EQ(chain[1]->getParent(), c.parent);
        EXPECT_EQ(FlashDisplayTree::ChainLength(chain.back()), kLimit);
        c.parent->removeChild(chain[1]);
    }
}

TEST_F(ListDepthTest, AMovieClipsTimelineChildrenOffItsListCountAndLeaveWhenTakenAway) {
    // The clip's one timeline child is a sprite off its display list, holding a
    // chain: with it the clip's subtree is kLimit - 8 levels deep.
    auto* clip = new CPrototype<FlashMovieClip>();
    FlashMarkSweep::registerObject(GCRefOf(clip));
    IFlashSprite* hidden = S(NewSprite("hidden"));
    hidden->setParent(clip);
    clip->appendTimelineChild(hidden);
    NewSpriteChain(hidden, kLimit - 10, "h");
    ASSERT_EQ(clip->getChildrenCount(), 0);
    EXPECT_EQ(FlashDisplayTree::SubtreeDepth(static_cast<IFlashMovieClip*>(clip)), kLimit - 8);

    std::vector<IFlashSprite*> above = NewSpriteChain(nullptr, 9, "above");
    testsupport::ReportRecorder reports;
    above.back()->addChild(static_cast<IFlashMovieClip*>(clip));
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().message, TooDeep(kLimit + 1));
    EXPECT_EQ(clip->getParent(), nullptr);

    // Taken by another parent, the child leaves the timeline: no later frame puts
    // it back into the clip's list, where it would be a child of two parents.
    IFlashSprite* other = S(NewSprite("other"));
    other->addChild(hidden);
    EXPECT_EQ(hidden->getParent(), other);
    EXPECT_EQ(clip->getTimelineChildren(), std::vector<IFlashDisplayObject*>{nullptr});
    clip->timelinePlace(0, 255, 255, 255, 1.0f, FlashMatrix());
    EXPECT_EQ(clip->getChildrenCount(), 0);
    EXPECT_EQ(FlashDisplayTree::SubtreeDepth(static_cast<IFlashMovieClip*>(clip)), 1);
    above.back()->addChild(static_cast<IFlashMovieClip*>(clip));
    EXPECT_EQ(clip->getParent(), above.back());
    EXPECT_EQ(reports.Count(), 1u);
}

}  // namespace
}  // namespace depthtest
