// Containers: the child list with its events and checks, walks, common ancestors and
// point conversions, bounds, update collection and hit testing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Flash/events/FlashEventNames.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

// Fixture for the container tests: Watch hangs recorders on an object's Added and Removed events,
// which append to the shared log, and Names reads a sprite's child list in index order, so a test
// can compare both the events and the resulting order after each call.
class DisplayContainerTest : public FlashTest {
protected:
    // Records "added <name>" and "removed <name>" for the object.
    void Watch(IFlashDisplayObject* object) {
        // Handlers go on the child object itself, so an event only reaches the log if the
        // container raises it on that child.
        EventManager& events = EventManager::getInstance();
        events.addHandler(object, FlashEventNames::Added,
                          Recorder(log, "added " + object->getName(), 1), false);
        events.addHandler(object, FlashEventNames::Removed,
                          Recorder(log, "removed " + object->getName(), 1), false);
    }
    // Reads children through getChildAt from index 0 up to getChildrenCount, so the result is
    // exactly the stored order.
    std::vector<std::string> Names(IFlashSprite* sprite) {
        std::vector<std::string> names;
        for (int i = 0; i < sprite->getChildrenCount(); ++i) {
            names.push_back(sprite->getChildAt(i)->getName());
        }
        return names;
    }
    using Strings = std::vector<std::string>;
    // Shared by every recorder that Watch installs; tests clear it between steps so each
    // expectation covers only the calls since.
    Strings log;
};

TEST_F(DisplayContainerTest, AddChildAndAddChildAtMoveChildrenAndTellThem) {
    IFlashSprite* root = S(NewSprite("root"));
    IFlashSprite* other = S(NewSprite("other"));
    IFlashDisplayObject* c0 = NewLeaf("c0");
    IFlashDisplayObject* c1 = NewLeaf("c1");
    IFlashDisplayObject* c2 = NewLeaf("c2");
    IFlashDisplayObject* x = NewLeaf("x");
    for (IFlashDisplayObject* o : {c0, c1, c2, x}) {
        Watch(o);
    }
    EXPECT_EQ(root->addChild(c0), c0);
    root->addChild(c1);
    root->addChild(c2);
    EXPECT_EQ(c0->getParent(), root);
    // The expectations show addChild raising no Added event, even for a child that had no parent.
    EXPECT_TRUE(log.empty());

    // Already a child: moved to the end, no event.
    EXPECT_EQ(root->addChild(c0), c0);
    // Re-adding an existing child takes it out and appends it: c0, c1, c2 becomes c1, c2, c0.
    EXPECT_EQ(Names(root), (Strings{"c1", "c2", "c0"}));
    EXPECT_TRUE(log.empty());

    // The child at index 0 added at index 2 lands before the child that held 2.
    EXPECT_EQ(root->addChildAt(c1, 2), c1);
    // The index counts in the list before c1 leaves it: c1, c2, c0 with c1 put before index 2 (c0)
    // and the old c1 dropped gives c2, c1, c0.
    EXPECT_EQ(Names(root), (Strings{"c2", "c1", "c0"}));
    // Unlike addChild, addChildAt raises Added even when the child was already in this container.
    EXPECT_EQ(log, Strings{"added c1"});
    log.clear();
    root->addChildAt(c0, 0);
    // c0 inserted before index 0 (c2), then its old place dropped: c2, c1, c0 becomes c0, c2, c1.
    EXPECT_EQ(Names(root), (Strings{"c0", "c2", "c1"}));
    root->addChildAt(c2, 1);
    // c2 put before itself at index 1 stays where it is, yet the log below still gets an Added for
    // it.
    EXPECT_EQ(Names(root), (Strings{"c0", "c2", "c1"}));
    root->addChildAt(c0, 3);
    // Index 3 equals the count, so c0 goes to the end and its old place at index 0 is dropped: c2,
    // c1, c0.
    EXPECT_EQ(Names(root), (Strings{"c2", "c1", "c0"}));
    EXPECT_EQ(log, (Strings{"added c0", "added c2", "added c0"}));
    log.clear();

    // A child of another container leaves it first.
    other->addChild(x);
    root->addChildAt(x, 1);
    // Removed comes from the old parent before Added from the new one, and x lands at index 1 of
    // c2, c1, c0.
    EXPECT_EQ(log, (Strings{"removed x", "added x"}));
    EXPECT_EQ(x->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0);
    EXPECT_EQ(Names(root), (Strings{"c2", "x", "c1", "c0"}));
    log.clear();
    other->addChild(x);
    // Moving back through addChild logs only the removal from root, as addChild adds no event of
    // its own.
    EXPECT_EQ(log, Strings{"removed x"});
    EXPECT_EQ(x->getParent(), other);
    EXPECT_EQ(Names(root), (Strings{"c2", "c1", "c0"}));
    log.clear();

    // Removal.
    EXPECT_EQ(root->removeChild(x), nullptr);
    // On c2, c1, c0 index 1 holds c1, which is returned and loses its parent.
    EXPECT_EQ(root->removeChildAt(1), c1);
    EXPECT_EQ(c1->getParent(), nullptr);
    EXPECT_EQ(root->removeChild(c0), c0);
    EXPECT_EQ(log, (Strings{"removed c1", "removed c0"}));
    EXPECT_EQ(Names(root), Strings{"c2"});
    EXPECT_EQ(root->getChildByName("c2"), c2);
    EXPECT_EQ(root->getChildByName("c0"), nullptr);
    EXPECT_EQ(root->getChildIndex(c2), 0);
    EXPECT_EQ(root->getChildIndex(c0), -1);
}

// Each refused call returns the object it was given, raises one report, and leaves the tree and
// the event log untouched.
TEST_F(DisplayContainerTest, AContainerRefusesItselfItsAncestorsAndNull) {
    IFlashSprite* root = S(NewSprite("root"));
    IFlashSprite* a = S(NewSprite("a"));
    IFlashSprite* b = S(NewSprite("b"));
    root->addChild(a);
    a->addChild(b);
    for (IFlashDisplayObject* o :
         {static_cast<IFlashDisplayObject*>(root), static_cast<IFlashDisplayObject*>(a),
          static_cast<IFlashDisplayObject*>(b)}) {
        Watch(o);
    }

    // Counts the check reports raised from its creation on, so earlier setup does not enter the
    // count.
    testsupport::ReportRecorder reports;
    // root is b's grandparent, so accepting it would make the tree a cycle.
    EXPECT_EQ(b->addChild(root), root);
    EXPECT_EQ(b->addChildAt(a, 0), a);
    EXPECT_EQ(a->addChild(a), a);
    EXPECT_EQ(a->addChildAt(a, 1), a);
    EXPECT_EQ(root->addChild(nullptr), nullptr);
    EXPECT_EQ(root->addChildAt(nullptr, 0), nullptr);
    // Six refused calls, six reports.
    EXPECT_EQ(reports.Count(), 6u);
    EXPECT_TRUE(reports.HasTitle("Halt occured"));

    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(Names(root), Strings{"a"});
    EXPECT_EQ(Names(a), Strings{"b"});
    EXPECT_EQ(b->getChildrenCount(), 0);
    EXPECT_TRUE(log.empty());
    // getRoot still climbs from b through a to root, so the refused calls left no link behind.
    EXPECT_EQ(b->getRoot(), root);
}

// With two children, addChildAt accepts 0 to 2 and removeChildAt 0 to 1; each index outside raises
// a report and changes nothing.
TEST_F(DisplayContainerTest, IndicesOutsideTheListAreRefused) {
    IFlashSprite* root = S(NewSprite("root"));
    IFlashDisplayObject* c0 = NewLeaf("c0");
    IFlashDisplayObject* c1 = NewLeaf("c1");
    IFlashDisplayObject* x = NewLeaf("x");
    root->addChild(c0);
    root->addChild(c1);
    Watch(x);

    testsupport::ReportRecorder reports;
    EXPECT_EQ(root->addChildAt(x, 3), x);
    EXPECT_EQ(root->addChildAt(x, -1), x);
    EXPECT_EQ(root->removeChildAt(2), nullptr);
    EXPECT_EQ(root->removeChildAt(-1), nullptr);
    EXPECT_EQ(reports.Count(), 4u);
    EXPECT_EQ(x->getParent(), nullptr);
    EXPECT_EQ(Names(root), (Strings{"c0", "c1"}));
    EXPECT_TRUE(log.empty());
    // Reading outside the list is no error.
    EXPECT_EQ(root->getChildAt(2), nullptr);
    EXPECT_EQ(root->getChildAt(-1), nullptr);
    EXPECT_EQ(reports.Count(), 4u);

    // The end is a valid place to add.
    EXPECT_EQ(root->addChildAt(x, 2), x);
    EXPECT_EQ(Names(root), (Strings{"c0", "c1", "x"}));
}

TEST_F(DisplayContainerTest, SwapChildrenChecksBothIndices) {
    IFlashSprite* root = S(NewSprite("root"));
    for (const char* name : {"c0", "c1", "c2"}) {
        root->addChild(NewLeaf(name));
    }
    // Swapping the ends of c0, c1, c2 gives c2, c1, c0.
    root->swapChildren(0, 2);
    EXPECT_EQ(Names(root), (Strings{"c2", "c1", "c0"}));

    struct Row {
        int index1, index2;
        Strings messages;
    };
    // Each report message is the text of the failed check for one index, so the tests can tell
    // which index was refused.
    const std::string first = "0 <= _index1 && _index1 < (int)__m_children.size()";
    const std::string second = "0 <= _index2 && _index2 < (int)__m_children.size()";
    // Each bad index raises its own report, index1 first; when both are bad, both reports arrive
    // in that order.
    const Row rows[] = {{-1, 1, {first}}, {0, 3, {second}}, {3, -1, {first, second}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index1 << ", " << row.index2);
        testsupport::ReportRecorder reports;
        root->swapChildren(row.index1, row.index2);
        Strings messages;
        for (const Checks::Report& report : reports.Reports()) {
            EXPECT_EQ(report.title, "invalid index for swap");
            EXPECT_THAT(report.file,
                        testing::EndsWith("include/Flash/core/FlashDisplayObjectContainer.h"));
            messages.push_back(report.message);
        }
        EXPECT_EQ(messages, row.messages);
        // A refused swap leaves the order as it was.
        EXPECT_EQ(Names(root), (Strings{"c2", "c1", "c0"}));
    }
}

// Collects the name of every object the walk hands it; returning false from each visit still lets
// every row below reach all five descendants.
class ContainerNameVisitor : public IFlashVisitor {
public:
    bool visit(IFlashDisplayObject* object) override {
        names.push_back(object->getName());
        return false;
    }
    std::vector<std::string> names;
};

TEST_F(DisplayContainerTest, VisitOrders) {
    IFlashSprite* root = S(NewSprite("root"));
    IFlashSprite* a = S(NewSprite("A"));
    IFlashSprite* b = S(NewSprite("B"));
    root->addChild(a);
    root->addChild(b);
    a->addChild(S(NewSprite("A1")));
    a->addChild(NewLeaf("A2"));
    b->addChild(NewLeaf("B1"));

    struct Row {
        bool byLevel;
        bool before;
        Strings expected;
    };
    // The starting container is never named; by level lists whole levels (children last when
    // before is false), depth first is pre-order with before true and post-order with before
    // false.
    const Row rows[] = {
        {true, false, {"A1", "A2", "B1", "A", "B"}},
        {true, true, {"A", "B", "A1", "A2", "B1"}},
        {false, true, {"A", "A1", "A2", "B", "B1"}},
        {false, false, {"A1", "A2", "A", "B1", "B"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "by level " << row.byLevel << ", before " << row.before);
        ContainerNameVisitor visitor;
        if (row.byLevel) {
            root->visitByLevel(visitor, row.before);
        } else {
            root->visitDepthFirst(visitor, row.before);
        }
        EXPECT_EQ(visitor.names, row.expected);
    }
}

// R(100, 0) holds A(10, 0, scale 2) with A1(1, 1) and A2(0, 5), and B(0, 20, a
// quarter turn) with B1(3, 0); T(-50, -50) is another tree with T1(2, 2).
class ConversionTest : public DisplayContainerTest {
protected:
    // Builds the two trees described above; T is never attached to R, so conversions between them
    // cross separate roots.
    void SetUp() override {
        DisplayContainerTest::SetUp();
        r = S(NewSprite("R"));
        a = S(NewSprite("A"));
        b = S(NewSprite("B"));
        t = S(NewSprite("T"));
        a1 = NewLeaf("A1");
        a2 = NewLeaf("A2");
        b1 = NewLeaf("B1");
        t1 = NewLeaf("T1");
        r->setPosition(100, 0);
        a->setPosition(10, 0);
        a->setScale(2, 2);
        a1->setPosition(1, 1);
        a2->setPosition(0, 5);
        b->setPosition(0, 20);
        b->setRotation(1.5707964f);
        b1->setPosition(3, 0);
        t->setPosition(-50, -50);
        t1->setPosition(2, 2);
        r->addChild(a);
        r->addChild(b);
        a->addChild(a1);
        a->addChild(a2);
        b->addChild(b1);
        t->addChild(t1);
    }
    IFlashSprite *r, *a, *b, *t;
    IFlashDisplayObject *a1, *a2, *b1, *t1;
};

// Ancestry counts the object itself: a1 with a1 gives a1 and a with a1 gives a, while nullptr or
// an object in T gives nullptr.
TEST_F(ConversionTest, CommonAncestors) {
    struct Row {
        IFlashDisplayObject *object, *other, *expected;
    };
    const Row rows[] = {
        {a1, nullptr, nullptr},
        {a1, a1, a1},
        {a1, a, a},
        {a, a1, a},
        {a1, a2, a},
        {a1, b1, r},
        {r, a1, r},
        {a1, t1, nullptr},
        {t, r, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object->getName() + " / " +
                     (row.other ? row.other->getName() : std::string("null")));
        EXPECT_EQ(row.object->getCommonAncestor(row.other), row.expected);
    }
    EXPECT_EQ(a1->getRoot(), r);
    // A parentless container is its own root.
    EXPECT_EQ(r->getRoot(), r);
}

TEST_F(ConversionTest, LocalToTargetAgreesWithGoingThroughGlobalSpace) {
    struct Row {
        const char* what;
        IFlashDisplayObject *object, *target;
    };
    const Row rows[] = {
        {"self", a1, a1},       {"parent", a1, a},     {"grandparent", a1, r},
        {"sibling", a1, a2},    {"cousin", a1, b1},    {"uncle", a1, b},
        {"child", a, a1},       {"grandchild", r, b1}, {"another tree", a1, t1},
        {"another root", r, t},
    };
    // Each row converts the same point directly and by way of global space; the two must agree
    // within 1e-4 whatever the relation between the two objects.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        float x = 2.0f, y = 3.0f;
        row.object->localToTarget(x, y, row.target);
        float gx = 2.0f, gy = 3.0f;
        row.object->localToGlobal(gx, gy);
        row.target->globalToLocal(gx, gy);
        EXPECT_NEAR(x, gx, 1e-4f);
        EXPECT_NEAR(y, gy, 1e-4f);
    }

    // Worked through by hand: A1's (2, 3) is A's (3, 4), R's (16, 8), global (116, 8).
    float x = 2.0f, y = 3.0f;
    // A null target converts to global space, which gives the hand-worked (116, 8).
    a1->localToTarget(x, y, nullptr);
    EXPECT_NEAR(x, 116.0f, 1e-5f);
    EXPECT_NEAR(y, 8.0f, 1e-5f);
    // B's space is R's turned a quarter: R's (16, 8) is B's (-12, -16), B1's (-15, -16).
    x = 2.0f, y = 3.0f;
    // Undoing B's quarter turn maps R-relative (16, -12) to (-12, -16); subtracting B1's (3, 0)
    // gives (-15, -16).
    a1->localToTarget(x, y, b1);
    EXPECT_NEAR(x, -15.0f, 1e-4f);
    EXPECT_NEAR(y, -16.0f, 1e-4f);
}

// Builds a 300-sprite chain in which each level sits one unit right of its parent, so chain[i]
// lies at global x = i.
TEST_F(DisplayContainerTest, ChainsDeeperThan256Levels) {
    const int depth = 300;
    std::vector<IFlashSprite*> chain{S(NewSprite("top"))};
    for (int i = 1; i < depth; ++i) {
        IFlashSprite* next = S(NewSprite("level" + std::to_string(i)));
        next->setPosition(1.0f, 0.0f);
        chain.back()->addChild(next);
        chain.push_back(next);
    }
    IFlashDisplayObject* left = NewLeaf("left");
    IFlashDisplayObject* right = NewLeaf("right");
    right->setPosition(0.0f, 1.0f);
    chain.back()->addChild(left);
    // left hangs under chain[299] at global (299, 0); right hangs under chain[10] at global (10,
    // 1).
    chain[10]->addChild(right);

    EXPECT_EQ(left->getRoot(), chain[0]);
    EXPECT_EQ(left->getCommonAncestor(right), chain[10]);
    EXPECT_EQ(left->getCommonAncestor(chain[250]), chain[250]);
    EXPECT_EQ(chain[0]->getCommonAncestor(left), chain[0]);

    float x = 0.0f, y = 0.0f;
    left->localToTarget(x, y, right);
    // left's origin in right's space is (299 - 10, 0 - 1) = (289, -1); whole-unit steps allow
    // exact comparison.
    EXPECT_EQ(x, static_cast<float>(depth - 1 - 10));
    EXPECT_EQ(y, -1.0f);
    x = 0.0f, y = 0.0f;
    left->localToGlobal(x, y);
    // Global x of left's origin is 299, one unit per level below the top.
    EXPECT_EQ(x, static_cast<float>(depth - 1));
    left->globalToLocal(x, y);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(DisplayContainerTest, BoundsAreTheUnionOfTheChildrenThatHaveBounds) {
    IFlashSprite* parent = S(NewSprite("parent"));
    IFlashSprite* box = S(NewSprite("box"));
    parent->addChild(box);
    box->setPosition(5.0f, 7.0f);

    // Empty: the origin, in the target's space, and false.
    float x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    // Empty, the call returns false and writes the box's own origin when no target is given.
    EXPECT_FALSE(box->getBounds(x1, y1, x2, y2, nullptr));
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FALSE(box->getBounds(x1, y1, x2, y2, parent));
    // Toward the parent the same origin becomes the box's position (5, 7).
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{5, 7, 5, 7}));

    // An empty child writes its origin, which the first child with bounds replaces;
    // after that only children with bounds count.
    IFlashSprite* empty = S(NewSprite("empty"));
    empty->setPosition(100.0f, 100.0f);
    box->addChild(empty);
    IFlashDisplayObject* first = NewLeaf("first", 10.0f, 10.0f);
    IFlashDisplayObject* second = NewLeaf("second", 10.0f, 10.0f);
    second->setPosition(20.0f, 5.0f);
    box->addChild(first);
    box->addChild(S(NewSprite("empty too")));
    box->addChild(second);
    EXPECT_TRUE(box->getBounds(x1, y1, x2, y2, nullptr));
    // first spans (0, 0)–(10, 10) and second (20, 5)–(30, 15), so the union is (0, 0, 30, 15); the
    // empty children's origins, such as (100, 100), leave no trace.
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{0, 0, 30, 15}));
    EXPECT_TRUE(box->getBounds(x1, y1, x2, y2, parent));
    // The same rectangle shifted by box's (5, 7): (5, 7, 35, 22).
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{5, 7, 35, 22}));
}

TEST_F(DisplayContainerTest, UpdatesFollowTheRatesOnThePath) {
    IFlashSprite* root = S(NewSprite("root"));
    LiveLeaf* u1 = NewLeaf("u1");
    u1->setNeedsUpdate(true);
    u1->setUpdateRate(0.5f);
    IFlashSprite* half = S(NewSprite("half"));
    half->setUpdateRate(0.5f);
    LiveLeaf* u2 = NewLeaf("u2");
    u2->setNeedsUpdate(true);
    u2->setUpdateRate(0.5f);
    IFlashSprite* frozen = S(NewSprite("frozen"));
    frozen->setUpdateRate(0.0f);
    LiveLeaf* u3 = NewLeaf("u3");
    u3->setNeedsUpdate(true);
    IFlashDisplayObject* idle = NewLeaf("idle");

    root->addChild(u1);
    root->addChild(half);
    half->addChild(u2);
    root->addChild(frozen);
    frozen->addChild(u3);
    root->addChild(idle);

    FlashUpdateQueue queue;
    // Each queued dt is the given 0.5 times every rate on the way down: u1 0.5 × 0.5 = 0.25, u2
    // 0.5 × 0.5 × 0.5 = 0.125; u3 sits under rate 0 and idle needs no update, so neither is
    // queued.
    root->collectUpdates(queue, 0.5f);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].object, D(u1));
    EXPECT_EQ(queue[0].dt, 0.25f);
    EXPECT_EQ(queue[1].object, D(u2));
    EXPECT_EQ(queue[1].dt, 0.125f);
    // The queue holds one reference to each queued object, and collection leaves no stack roots
    // behind.
    EXPECT_EQ(u1->getRefCount(), 2);
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);

    queue.run();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(TheJournal().calls, (Strings{"update u1 0.25", "update u2 0.125"}));
    // Running the queue empties it and drops those references again.
    EXPECT_EQ(u1->getRefCount(), 1);
    EXPECT_EQ(u2->getRefCount(), 1);

    // Without updatable descendants nothing is handed down.
    IFlashSprite* quiet = S(NewSprite("quiet"));
    LiveLeaf* late = NewLeaf("late");
    quiet->addChild(late);
    // The flag is set only after late joined quiet, and the collection below still queues nothing.
    late->setNeedsUpdate(true);
    quiet->collectUpdates(queue, 1.0f);
    EXPECT_TRUE(queue.empty());
}

// The updatable count of a sprite made by NewSprite or copied from one.
int UpdatableCount(IFlashSprite* sprite) {
    return static_cast<FlashDisplayObjectContainer<IFlashSprite>*>(static_cast<LiveSprite*>(sprite))
        ->getUpdatableCount();
}

TEST_F(DisplayContainerTest, UpdatableCountsFollowAttachDetachAndCopy) {
    auto count = UpdatableCount;
    IFlashSprite* root = S(NewSprite("root"));
    LiveSprite* box = NewSprite("box");
    LiveLeaf* u1 = NewLeaf("u1");
    u1->setNeedsUpdate(true);
    LiveLeaf* u2 = NewLeaf("u2");
    u2->setNeedsUpdate(true);
    S(box)->addChild(u1);
    S(box)->addChild(u2);
    S(box)->addChild(NewLeaf("idle"));
    EXPECT_EQ(count(S(box)), 2);
    root->addChild(D(box));
    // Attaching box adds its two updatable leaves to root's count.
    EXPECT_EQ(count(root), 2);
    S(box)->removeChild(D(u1));
    EXPECT_EQ(count(S(box)), 1);
    // Removing u1 lowers the count of box and of every container above it.
    EXPECT_EQ(count(root), 1);
    root->removeChild(D(box));
    EXPECT_EQ(count(root), 0);
    // u1 goes back, so box and its copy below again hold two updatable leaves.
    S(box)->addChild(D(u1));

    // A copy counts each updatable child it holds once.
    IFlashSprite* copy = box->createInstance()->asSprite();
    EXPECT_EQ(count(copy), 2);
    root->addChild(copy);
    EXPECT_EQ(count(root), 2);
}

// fquery's append hands every further element a copy of the object; appending the
// newest copy again and again, the way a script can, makes copies of copies. Each
// generation moves the newest tree to h1 and puts its copy into h2.
TEST_F(DisplayContainerTest, CopiesOfCopiesCountTheirUpdatableLeafOnce) {
    constexpr int kDepth = 20;
    constexpr int kGenerations = 16;
    IFlashSprite* root = S(NewSprite("root"));
    IFlashSprite* h1 = S(NewSprite("h1"));
    IFlashSprite* h2 = S(NewSprite("h2"));
    root->addChild(h1);
    root->addChild(h2);
    // chain.front() is the top sprite and chain.back() the deepest, which receives the updatable
    // leaf.
    std::vector<IFlashSprite*> chain = NewSpriteChain(nullptr, kDepth, "s");
    LiveLeaf* leaf = NewLeaf("u");
    leaf->setNeedsUpdate(true);
    chain.back()->addChild(D(leaf));

    IFlashSprite* newest = chain.front();
    for (int generation = 1; generation <= kGenerations; ++generation) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        // From the second generation on this moves the last copy out of h2, so h1 ends up with one
        // tree per generation and h2 holds only the newest copy.
        h1->addChild(newest);
        IFlashSprite* copy = newest->asPrototype()->createInstance()->asSprite();
        h2->addChild(copy);
        newest = copy;
        EXPECT_EQ(UpdatableCount(h1), generation);
        EXPECT_EQ(UpdatableCount(h2), 1);
        // h1 counts one leaf per tree it holds, h2 one more, so root holds generation + 1.
        EXPECT_EQ(UpdatableCount(root), generation + 1);
    }
    IFlashDisplayObject* level = newest;
    // Walks the newest copy from top to leaf; each of the 20 levels must count the single leaf
    // below it once.
    for (int depth = 0; depth < kDepth; ++depth) {
        SCOPED_TRACE("level " + std::to_string(depth));
        ASSERT_NE(level->asSprite(), nullptr);
        EXPECT_EQ(UpdatableCount(level->asSprite()), 1);
        level = level->asSprite()->getChildAt(0);
    }

    // Every tree's leaf takes its update.
    FlashUpdateQueue queue;
    root->collectUpdates(queue, 0.5f);
    queue.run();
    // 16 trees in h1 plus the copy in h2 give 17 updates, each with the full 0.5 since every rate
    // is 1.
    EXPECT_EQ(TheJournal().calls, Strings(kGenerations + 1, "update u 0.5"));
}

TEST_F(DisplayContainerTest, CountsFollowCopiedSubtreesThatMoveAndLeave) {
    // box: u1, inner (u2, idle), idle; every copy holds two updatable leaves.
    IFlashSprite* root = S(NewSprite("root"));
    LiveSprite* box = NewSprite("box");
    IFlashSprite* inner = S(NewSprite("inner"));
    LiveLeaf* u1 = NewLeaf("u1");
    u1->setNeedsUpdate(true);
    LiveLeaf* u2 = NewLeaf("u2");
    u2->setNeedsUpdate(true);
    S(box)->addChild(D(u1));
    S(box)->addChild(inner);
    inner->addChild(D(u2));
    inner->addChild(NewLeaf("idle"));
    S(box)->addChild(NewLeaf("idle"));
    IFlashSprite* copy = box->createInstance()->asSprite();
    IFlashSprite* copyOfCopy = copy->asPrototype()->createInstance()->asSprite();
    for (IFlashSprite* tree : {S(box), copy, copyOfCopy}) {
        root->addChild(tree);
    }
    EXPECT_EQ(UpdatableCount(copy), 2);
    EXPECT_EQ(UpdatableCount(copyOfCopy), 2);
    // Three trees of two updatable leaves each give 6.
    EXPECT_EQ(UpdatableCount(root), 6);

    // The copy of a copy's inner sprite moves into the copy's inner sprite.
    IFlashSprite* copiedInner = copyOfCopy->getChildByName("inner")->asSprite();
    IFlashSprite* copyInner = copy->getChildByName("inner")->asSprite();
    // copiedInner carries one copied u2: copyInner goes from 1 to 2, copy from 2 to 3, copyOfCopy
    // from 2 to 1, and root keeps 6.
    copyInner->addChild(copiedInner);
    EXPECT_EQ(UpdatableCount(copyInner), 2);
    EXPECT_EQ(UpdatableCount(copy), 3);
    EXPECT_EQ(UpdatableCount(copyOfCopy), 1);
    EXPECT_EQ(UpdatableCount(root), 6);

    // A copy of the grown copy counts what it holds.
    IFlashSprite* third = copy->asPrototype()->createInstance()->asSprite();
    EXPECT_EQ(UpdatableCount(third), 3);
    root->addChild(third);
    // root gains third's 3, so 6 + 3 = 9.
    EXPECT_EQ(UpdatableCount(root), 9);

    // Leaving: a copied leaf, a copied subtree, a whole copy.
    copy->removeChild(copy->getChildByName("u1"));
    EXPECT_EQ(UpdatableCount(copy), 2);
    copyInner->removeChild(copiedInner);
    EXPECT_EQ(UpdatableCount(copyInner), 1);
    EXPECT_EQ(UpdatableCount(copy), 1);
    EXPECT_EQ(UpdatableCount(copiedInner), 1);
    // copiedInner keeps its own leaf after leaving: copyInner 1, copy 1, and root 9 - 1 (u1) - 1
    // (copiedInner) = 7.
    EXPECT_EQ(UpdatableCount(root), 7);
    root->removeChild(third);
    // Without third root holds box 2, copy 1 and copyOfCopy 1, which is 4.
    EXPECT_EQ(UpdatableCount(root), 4);
    for (IFlashSprite* tree : {S(box), copy, copyOfCopy}) {
        root->removeChild(tree);
    }
    EXPECT_EQ(UpdatableCount(root), 0);
}

// Records each reported hit with its point in the reported object's own space and the number of
// stack roots held at that moment.
class ContainerHitRecorder : public IHitTestDelegate {
public:
    void onHit(IFlashDisplayObject* object, float x, float y) override {
        std::ostringstream line;
        line << object->getName() << " " << x << " " << y << " roots "
             << FlashMarkSweep::getStackRefCount();
        hits.push_back(line.str());
    }
    std::vector<std::string> hits;
};

TEST_F(DisplayContainerTest, HitTestsReportTheInnermostDispatcherFirst) {
    IFlashSprite* root = S(NewSprite("R"));
    IFlashDisplayObject* back = NewLeaf("back", 50.0f, 50.0f);
    IFlashSprite* panel = S(NewSprite("P"));
    IFlashDisplayObject* button = NewLeaf("button", 10.0f, 10.0f);
    panel->setPosition(100.0f, 0.0f);
    panel->addChild(button);
    root->addChild(back);
    root->addChild(panel);

    ContainerHitRecorder recorder;
    EXPECT_TRUE(root->hitTest(105.0f, 5.0f, &recorder));
    // Panel sits at x = 100, so (105, 5) is (5, 5) in panel and in button; the innermost hit is
    // reported first, then each dispatching container outward, with one stack root held during the
    // container reports.
    EXPECT_EQ(recorder.hits, (Strings{"button 5 5 roots 0", "P 5 5 roots 1", "R 105 5 roots 1"}));

    // The top child is tried first; a miss goes on to the next.
    TheJournal().Clear();
    recorder.hits.clear();
    EXPECT_TRUE(root->hitTest(5.0f, 5.0f, &recorder));
    // The panel was added last and is tried first: button misses at (-95, 5), then back takes the
    // hit at (5, 5).
    EXPECT_EQ(TheJournal().calls, (Strings{"hit button -95 5", "hit back 5 5"}));
    EXPECT_EQ(recorder.hits, (Strings{"back 5 5 roots 0", "R 5 5 roots 1"}));

    // A container that is no dispatcher does not report itself.
    panel->setHitTestDispatcher(false);
    recorder.hits.clear();
    EXPECT_TRUE(root->hitTest(105.0f, 5.0f, &recorder));
    // The hit still reaches button and root; only the panel's own report is gone.
    EXPECT_EQ(recorder.hits, (Strings{"button 5 5 roots 0", "R 105 5 roots 1"}));

    // Invisible and transparent children are passed over; so is a transparent
    // container as a whole.
    recorder.hits.clear();
    back->setVisible(false);
    EXPECT_FALSE(root->hitTest(5.0f, 5.0f, &recorder));
    back->setVisible(true);
    back->setHitTestTransparent(true);
    EXPECT_FALSE(root->hitTest(5.0f, 5.0f, &recorder));
    root->setHitTestTransparent(true);
    // A transparent root refuses even the point over the button, and no delegate call is made in
    // any of these three cases.
    EXPECT_FALSE(root->hitTest(105.0f, 5.0f, &recorder));
    EXPECT_TRUE(recorder.hits.empty());

    // Without a delegate the answer is the same.
    root->setHitTestTransparent(false);
    EXPECT_TRUE(root->hitTest(105.0f, 5.0f, nullptr));
    // (60, 5) lies past back's 50 width and before the panel at 100, so it misses.
    EXPECT_FALSE(root->hitTest(60.0f, 5.0f, nullptr));
}

}  // namespace
