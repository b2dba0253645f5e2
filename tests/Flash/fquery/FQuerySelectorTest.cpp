// fquery selections natively: storage and references, building, changing,
// walking, the per-element setters and first-element queries, the tree edits, and
// the failed-check reports.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>

#include "Flash/FQueryFixture.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/Render/FlashRender.h"
#include "Flash/fquery/fquery.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

using fquery::FQuerySelector;
using testsupport::ReportRecorder;
using Names = std::vector<std::string>;

// Selector tests built on the shared fquery fixture; the fixture's own checks run after each test.
class FQuerySelectorTest : public FQueryTest {};

// A display object that is no prototype.
class FQueryPlainLeaf : public NullLeaf<IFlashDisplayObject> {
public:
    // The zero-terminated list names only the display-object interface, so asPrototype gives null
    // on this object, as asserted in the failed-check test.
    static constexpr int32_t kInterfaceIds[] = {IFlashDisplayObject::kInterfaceId, 0};
};

// The plain object is registered with the collector, so the collector holds a reference to it like
// the other test objects.
IFlashDisplayObject* NewPlainObject() {
    auto* object = new CFlashUnknown<FQueryPlainLeaf>();
    FlashMarkSweep::registerObject(GCRefOf(object));
    return object;
}

// Reads the element's reference count, which tells how many holders (the collector, selections,
// copies) currently count it.
int RefsOf(IFlashDisplayObject* object) {
    return object->getRefCount();
}

// Growth is to twice the capacity plus one, starting at 4: 4 becomes 9, 9 becomes 19, 19 becomes
// 39. Twenty adds therefore grow the selection three times.
TEST_F(FQuerySelectorTest, GrowsToTwiceThePlusOneKeepingOrderAndOneReferenceEach) {
    std::vector<IFlashDisplayObject*> leaves;
    FQuerySelector selection;
    std::vector<int> capacities{selection.capacity()};
    for (int i = 0; i < 20; ++i) {
        leaves.push_back(D(NewLeaf("l" + std::to_string(i))));
        selection.add(leaves.back());
        if (selection.capacity() != capacities.back()) {
            capacities.push_back(selection.capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 9, 19, 39}));
    ASSERT_EQ(selection.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(selection.at(i), leaves[i]);
        EXPECT_EQ(RefsOf(leaves[i]), 2);  // the collector's and the selection's
    }
    // Indexes outside 0 to size - 1 give null from at.
    EXPECT_EQ(selection.at(20), nullptr);
    EXPECT_EQ(selection.at(-1), nullptr);

    {
        // A copy of a grown selection starts at the source's capacity and counts
        // every element once more; so does an assigned one.
        FQuerySelector copy(selection);
        // assigned first holds leaves[0] and gives that reference back when it is assigned. So
        // leaves[0] counts the collector, the selection, copy and assigned: 4.
        FQuerySelector assigned(leaves[0]);
        assigned = selection;
        EXPECT_EQ(copy.capacity(), 39);
        EXPECT_EQ(assigned.capacity(), 39);
        EXPECT_EQ(NamesOf(copy), NamesOf(selection));
        EXPECT_EQ(NamesOf(assigned), NamesOf(selection));
        EXPECT_EQ(RefsOf(leaves[0]), 4);
        EXPECT_EQ(RefsOf(leaves[19]), 4);
    }
    // When copy and assigned go out of scope, each of them releases its elements, which brings
    // leaves[0] back to 2.
    EXPECT_EQ(RefsOf(leaves[0]), 2);

    // Clearing releases every element and keeps the capacity.
    selection.clear();
    // After clear only the collector's reference is left, so the count is 1. The capacity stays at
    // 39.
    EXPECT_EQ(selection.size(), 0);
    EXPECT_EQ(selection.capacity(), 39);
    EXPECT_EQ(RefsOf(leaves[5]), 1);
}

TEST_F(FQuerySelectorTest, NullIsNeverStoredAndADeadObjectIsNeitherCountedNorReleased) {
    IFlashDisplayObject* alive = D(NewLeaf("alive"));
    IFlashDisplayObject* dead = D(NewLeaf("dead"));
    // Held by one more counter, as a dead object can be that someone still counts.
    GCRefOf(dead)->addRef();
    // While an object carries the dead mark, the selection stores it but never adds or gives back
    // a reference for it, whether through add, copy, clear or destruction. Its count stays at 2
    // throughout.
    dead->setMark(IGCRef::kDeadMark);
    {
        FQuerySelector selection(nullptr);
        selection.add(nullptr);
        EXPECT_EQ(selection.size(), 0);
        selection.add(dead);
        selection.add(alive);
        EXPECT_EQ(selection.size(), 2);
        EXPECT_EQ(RefsOf(dead), 2);
        EXPECT_EQ(RefsOf(alive), 2);
        FQuerySelector copy(selection);
        EXPECT_EQ(RefsOf(dead), 2);
        copy.clear();
        EXPECT_EQ(RefsOf(dead), 2);
    }
    EXPECT_EQ(RefsOf(dead), 2);
    EXPECT_EQ(RefsOf(alive), 1);
    // The mark goes back to the collector's unmarked colour before the extra reference is given
    // back.
    dead->setMark(FlashMarkSweep::getUnmarkedColor());
    GCRefOf(dead)->release();
}

// Two roots r1 and r2, each with a sprite "a" holding leaves "b" and "c", and a
// leaf "x"; r1 also has a leaf "a" after its sprite "a".
struct ChildrenTree {
    // Leaves are created with distinct names and then renamed to shared names, so the same path,
    // such as "a.b", matches in both roots.
    IFlashSprite* r1 = SpriteUnder(nullptr, "r1");
    IFlashSprite* r2 = SpriteUnder(nullptr, "r2");
    IFlashSprite* a1 = SpriteUnder(r1, "a");
    IFlashSprite* a2 = SpriteUnder(r2, "a");
    IFlashDisplayObject* b1 = LeafUnder(a1, "b1");
    IFlashDisplayObject* c1 = LeafUnder(a1, "c1");
    IFlashDisplayObject* b2 = LeafUnder(a2, "b2");
    IFlashDisplayObject* c2 = LeafUnder(a2, "c2");
    IFlashDisplayObject* x1 = LeafUnder(r1, "x1");
    IFlashDisplayObject* x2 = LeafUnder(r2, "x2");
    ChildrenTree() {
        b1->setName("b");
        c1->setName("c");
        b2->setName("b");
        c2->setName("c");
        x1->setName("x");
        x2->setName("x");
    }
};

// children with several paths lists all the matches of one element before moving to the next
// element, while childrenByPath lists each path across all elements. A missing path or an empty
// path contributes nothing.
TEST_F(FQuerySelectorTest, ChildrenGroupByElementForSeveralPathsAndByPathForATable) {
    ChildrenTree t;
    FQuerySelector both(t.r1);
    both.add(t.r2);

    struct Case {
        const char* what;
        FQuerySelector result;
        std::vector<IFlashDisplayObject*> expected;
    };
    FQuerySelector same(t.r1);
    same.add(t.r1);
    const std::vector<Case> cases = {
        {"two segments from each element", both.children("a.b"), {t.b1, t.b2}},
        {"the same element twice gives the object twice", same.children("a.b"), {t.b1, t.b1}},
        {"paths grouped by element", both.children(Names{"a.b", "x"}), {t.b1, t.x1, t.b2, t.x2}},
        {"paths grouped by path", both.childrenByPath(Names{"a.b", "x"}), {t.b1, t.b2, t.x1, t.x2}},
        {"missing paths give nothing", both.children(Names{"a.z", "", "x.y"}), {}},
        {"all children of the sprites", FQuerySelector(t.a1).children(), {t.b1, t.c1}},
        {"a leaf has no children", FQuerySelector(t.b1).children(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.result.size(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < c.result.size(); ++i) {
            EXPECT_EQ(c.result.at(i), c.expected[i]) << i;
        }
    }
    // r1 has no parent and is skipped, so the parents are a1 (of b1) and a2 (of c2): 2 results.
    FQuerySelector parents(t.b1);
    parents.add(t.r1);
    parents.add(t.c2);
    FQuerySelector up = parents.parent();
    ASSERT_EQ(up.size(), 2);
    EXPECT_EQ(up.at(0), static_cast<IFlashDisplayObject*>(t.a1));
    EXPECT_EQ(up.at(1), static_cast<IFlashDisplayObject*>(t.a2));
    // Building leaves the selection it ran on unchanged.
    EXPECT_EQ(NamesOf(both), (Names{"r1", "r2"}));
}

// Trace of the predicate calls for "a": b1 asks "b" and then its parent "a", which matches; x2
// asks "x" and then r2, reaching the top with no match; c1 asks "c" and then "a". Matches are not
// deduplicated, so a1 appears twice.
TEST_F(FQuerySelectorTest, ClosestIsTheNearestPickedOfTheElementAndItsAncestors) {
    ChildrenTree t;
    FQuerySelector leaves(t.b1);
    leaves.add(t.x2);
    leaves.add(t.c1);
    std::vector<std::string> asked;
    const auto named = [&asked](const std::string& name) {
        return [&asked, name](IFlashDisplayObject* object) {
            asked.push_back(object->getName());
            return object->getName() == name;
        };
    };
    EXPECT_EQ(NamesOf(leaves.closest(named("b"))), (Names{"b"}));
    EXPECT_EQ(leaves.closest(named("b")).at(0), t.b1);  // the element itself
    asked.clear();
    FQuerySelector roots = leaves.closest(named("a"));
    ASSERT_EQ(roots.size(), 2);  // x2 has no ancestor "a"
    EXPECT_EQ(roots.at(0), static_cast<IFlashDisplayObject*>(t.a1));
    EXPECT_EQ(roots.at(1), static_cast<IFlashDisplayObject*>(t.a1));
    EXPECT_EQ(asked, (Names{"b", "a", "x", "r2", "c", "a"}));
    EXPECT_EQ(fquery::currentObject, nullptr);  // not touched
}

// each makes every element the current object while its action runs, and it restores the outer
// current object afterwards.
TEST_F(FQuerySelectorTest, EachSetsTheCurrentObjectAndSeesWhatTheActionAdds) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* a = LeafUnder(root, "a");
    IFlashDisplayObject* b = LeafUnder(root, "b");
    IFlashDisplayObject* added = LeafUnder(root, "added");
    IFlashDisplayObject* outer = D(NewLeaf("outer"));
    fquery::CurrentObjectScope outerScope(outer);

    FQuerySelector selection(a);
    selection.add(b);
    Names seen;
    selection.each([&](IFlashDisplayObject* object) {
        EXPECT_EQ(fquery::currentObject, object);
        seen.push_back(object->getName());
        if (object == a) {
            selection.add(added);
        }
    });
    // The element added during the walk is visited too, so the size is read again on each step.
    EXPECT_EQ(seen, (Names{"a", "b", "added"}));
    EXPECT_EQ(fquery::currentObject, outer);

    // Clearing from inside ends the pass.
    seen.clear();
    // When the action clears the selection, the walk stops after that element.
    selection.each([&](IFlashDisplayObject* object) {
        seen.push_back(object->getName());
        selection.clear();
    });
    EXPECT_EQ(seen, (Names{"a"}));
    EXPECT_EQ(selection.size(), 0);

    // An exception leaves with the current object restored.
    selection.add(a);
    // The throw escapes from each, but the outer current object is restored first.
    EXPECT_THROW(selection.each([](IFlashDisplayObject*) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(fquery::currentObject, outer);

    // add with a path starts from the current object, and only inside a walk.
    fquery::currentObject = nullptr;
    // Outside a walk there is no current object, so add with a path adds nothing. Inside the walk
    // the path starts from root: "b" is found and "missing" is not. add returns the selection,
    // which allows the chain.
    FQuerySelector found;
    found.add("a");
    EXPECT_EQ(found.size(), 0);
    FQuerySelector(static_cast<IFlashDisplayObject*>(root)).each([&found](IFlashDisplayObject*) {
        found.add("b").add("missing");
    });
    EXPECT_EQ(NamesOf(found), (Names{"b"}));
    fquery::currentObject = outer;
}

// a is added twice, so it counts the collector plus 2 selection references, 3 in all. unique keeps
// the first occurrences in order and releases each duplicate it drops.
TEST_F(FQuerySelectorTest, FilterAndUniqueKeepOrderAndReleaseWhatLeaves) {
    IFlashDisplayObject* a = D(NewLeaf("A"));
    IFlashDisplayObject* b = D(NewLeaf("B"));
    IFlashDisplayObject* c = D(NewLeaf("C"));
    FQuerySelector selection;
    for (IFlashDisplayObject* object : {a, b, a, c, b}) {
        selection.add(object);
    }
    EXPECT_EQ(RefsOf(a), 3);
    selection.unique();
    EXPECT_EQ(NamesOf(selection), (Names{"A", "B", "C"}));
    EXPECT_EQ(RefsOf(a), 2);
    EXPECT_EQ(RefsOf(b), 2);

    for (IFlashDisplayObject* object : {a, c}) {
        selection.add(object);
    }
    // Starting from A B C A C, dropping b leaves A C A C. b goes back to 1, while a keeps 3
    // because it is held twice.
    selection.filter([b](IFlashDisplayObject* object) { return object != b; });
    EXPECT_EQ(NamesOf(selection), (Names{"A", "C", "A", "C"}));
    EXPECT_EQ(RefsOf(b), 1);
    EXPECT_EQ(RefsOf(a), 3);

    // A predicate that throws ends the filter: what it dropped is released, the
    // element it was asked about and the later ones stay.
    selection.add(b);
    // Trace over A C A C B: both A's are dropped and released, the two C's are kept, and B throws.
    // That leaves C C B, with a at 1 and b still counted by the selection.
    EXPECT_THROW(selection.filter([a, b](IFlashDisplayObject* object) {
        if (object == b) {
            throw std::runtime_error("predicate");
        }
        return object != a;
    }),
                 std::runtime_error);
    EXPECT_EQ(NamesOf(selection), (Names{"C", "C", "B"}));
    EXPECT_EQ(RefsOf(a), 1);
    EXPECT_EQ(RefsOf(b), 2);

    // A predicate that clears the selection under the filter leaves it empty and
    // every count right.
    selection.filter([&selection](IFlashDisplayObject*) {
        // Clearing inside the predicate releases everything once; the filter then finds the
        // selection empty and releases nothing twice.
        selection.clear();
        return true;
    });
    EXPECT_EQ(selection.size(), 0);
    EXPECT_EQ(RefsOf(a), 1);
    EXPECT_EQ(RefsOf(c), 1);
}

TEST_F(FQuerySelectorTest, SettersChangeEveryElementAndSkipWhatTheyDoNotApplyTo) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* leaf = LeafUnder(root, "leaf");
    IFlashDisplayObject* clip = NewClip("clip", 5);
    IFlashDisplayObject* field = NewText("field");
    FQuerySelector all(leaf);
    all.add(clip);
    all.add(field);

    // Worked values: position(3, 4) followed by shift(1, -1) gives (4, 3). scale(2, 3) followed by
    // zoom(0.5) gives (1, 1.5). Every element gets these values, including the clip and the field.
    all.alpha(0.5f)
        .position(3, 4)
        .shift(1, -1)
        .scale(2, 3)
        .zoom(0.5f)
        .rotation(0.25f)
        .skew(0.125f)
        .rate(30)
        .name("same");
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        IFlashDisplayObject* object = all.at(i);
        float x, y, sx, sy;
        object->getPosition(x, y);
        object->getScale(sx, sy);
        // Alpha is compared within one 255th.
        EXPECT_NEAR(object->getAlpha(), 0.5f, 1.0f / 255);
        EXPECT_FLOAT_EQ(x, 4);
        EXPECT_FLOAT_EQ(y, 3);
        EXPECT_FLOAT_EQ(sx, 1);
        EXPECT_FLOAT_EQ(sy, 1.5f);
        EXPECT_FLOAT_EQ(object->getRotation(), 0.25f);
        EXPECT_FLOAT_EQ(object->getShear(), 0.125f);
        EXPECT_FLOAT_EQ(object->getUpdateRate(), 30);
        EXPECT_EQ(object->getName(), "same");
    }
    // The clip's name is restored because the frame journal below records its calls under the name
    // "clip".
    all.at(1)->setName("clip");

    struct Visibility {
        const char* what;
        std::function<void()> call;
        bool visible;
    };
    // hide(v) sets the visibility to the opposite of v, and show(v) sets it to v; the versions
    // without an argument hide and show.
    const std::vector<Visibility> visibility = {
        {"hide()", [&] { all.hide(); }, false},
        {"show()", [&] { all.show(); }, true},
        {"hide(true)", [&] { all.hide(true); }, false},
        {"hide(false)", [&] { all.hide(false); }, true},
        {"show(false)", [&] { all.show(false); }, false},
        {"show(true)", [&] { all.show(true); }, true},
    };
    for (const Visibility& v : visibility) {
        SCOPED_TRACE(v.what);
        v.call();
        EXPECT_EQ(leaf->getVisible(), v.visible);
        EXPECT_EQ(field->getVisible(), v.visible);
    }

    // Texts only on the field, numbers in the 16-digit general form.
    struct Number {
        // Numbers are written with at most 16 significant digits, switching to an exponent for
        // large or small values: 1/3 gives sixteen 3s, and 123456789012345678 rounds to
        // 1.234567890123457e+17.
        double value;
        const char* text;
    };
    for (const Number& n : std::vector<Number>{{3, "3"},
                                               {0.1, "0.1"},
                                               {-2.5, "-2.5"},
                                               {1.0 / 3.0, "0.3333333333333333"},
                                               {1e20, "1e+20"},
                                               {1.5e-7, "1.5e-07"},
                                               {123456789012345678.0, "1.234567890123457e+17"}}) {
        SCOPED_TRACE(n.text);
        all.text(n.value);
        EXPECT_EQ(field->asText()->getText(), n.text);
    }
    all.text("plain");
    EXPECT_EQ(FQuerySelector(field).text(), "plain");

    // Frames and playback only on the clip.
    TheJournal().calls.clear();
    // Only the clip takes these calls, and stop is journaled as "play 0".
    all.frame(3).frame("intro").play().play(false).stop();
    EXPECT_EQ(TheJournal().calls, (Names{"clip gotoFrame 3", "clip gotoLabel intro", "clip play 1",
                                         "clip play 0", "clip play 0"}));
}

TEST_F(FQuerySelectorTest, QueriesReadTheFirstElementOrTheOneAtAnIndex) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* first = LeafUnder(root, "first");
    IFlashDisplayObject* second = NewClip("second", 4);
    first->setAlpha(0.25f);
    first->setPosition(1, 2);
    second->setPosition(5, 6);
    first->setScale(2, 3);
    second->setScale(4, 5);
    first->setUpdateRate(12);
    second->asMovieClip()->gotoFrame(2);
    FQuerySelector selection(first);
    selection.add(second);

    using Point = std::pair<float, float>;
    // Helpers that turn the returned point and box into comparable values.
    const auto pair = [](FQuerySelector::Point p) { return Point(p.x, p.y); };
    const auto corners = [](FQuerySelector::Box b) {
        return std::vector<float>{b.x1, b.y1, b.x2, b.y2};
    };
    EXPECT_NEAR(selection.alpha(), 0.25f, 1.0f / 255);
    EXPECT_EQ(pair(selection.position()), Point(1, 2));
    EXPECT_EQ(pair(selection.position(1)), Point(5, 6));
    EXPECT_EQ(pair(selection.scale()), Point(2, 3));
    EXPECT_EQ(pair(selection.scale(1)), Point(4, 5));
    EXPECT_FLOAT_EQ(selection.rate(), 12);
    EXPECT_EQ(selection.name(), "first");
    EXPECT_EQ(selection.name(1), "second");
    // On an element that is no clip, frame() gives 0.
    EXPECT_EQ(selection.frame(), 0);  // the first is no clip
    EXPECT_EQ(FQuerySelector(second).frame(), 2);

    // Bounds of the first element, into a target's space when one is given.
    EXPECT_EQ(corners(selection.bounds()), (std::vector<float>{0, 0, 10, 10}));
    // Worked value: the 10 by 10 leaf is scaled by (2, 3) and placed at (1, 2) in root, so its
    // corners become (1, 2) and (1 + 20, 2 + 30) = (21, 32).
    EXPECT_EQ(corners(selection.bounds(root)), (std::vector<float>{1, 2, 21, 32}));
    // textBounds of anything but a field is its own bounds.
    EXPECT_EQ(corners(selection.textBounds()), (std::vector<float>{0, 0, 10, 10}));
    // A leaf is no text field, so textSize is the size of its own 10 by 10 bounds.
    EXPECT_EQ(selection.textSize().width, 10.0f);
    EXPECT_EQ(selection.textSize().height, 10.0f);

    first->setRotation(0.5f);
    first->setShear(0.75f);
    EXPECT_FLOAT_EQ(selection.rotation(), 0.5f);
    EXPECT_FLOAT_EQ(selection.skew(), 0.75f);
}

// The first element is a leaf that is not a clip and is ignored. A clip with 0 frames makes the
// result 0 even after the value has been capped. 65536 times 65537 does not fit in an int, so the
// result is capped at INT_MAX.
TEST_F(FQuerySelectorTest, FramesIsTheLeastCommonMultipleOfTheClips) {
    struct Case {
        const char* what;
        std::vector<int> clips;
        int frames;
    };
    const std::vector<Case> cases = {
        {"4 and 6", {4, 6}, 12},
        {"no clip", {}, 1},
        {"one clip", {7}, 7},
        {"a clip without frames", {4, 0, 6}, 0},
        {"two clips without frames", {0, 0}, 0},
        {"too large for an int", {65536, 65537}, INT_MAX},
        {"too large, then none", {65536, 65537, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FQuerySelector selection(D(NewLeaf("not a clip")));
        for (int frames : c.clips) {
            selection.add(NewClip("clip", frames));
        }
        EXPECT_EQ(selection.frames(), c.frames);
    }
}

// Worked value: 200 by 50 into 100 by 50 gives the factor min(100/200, 50/50) = 0.5, which makes
// it 100 by 25. It is centred at y = (50 - 25) / 2 = 12.5.
TEST_F(FQuerySelectorTest, FitScalesIntoTheBoxAndCentresThere) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* wide = D(NewLeaf("wide", 200, 50));
    root->addChild(wide);
    FQuerySelector(wide).fit(0, 0, 100, 50);
    float sx, sy, x, y;
    wide->getScale(sx, sy);
    wide->getPosition(x, y);
    EXPECT_FLOAT_EQ(sx, 0.5f);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 12.5f);

    // Placed elsewhere and scaled: the box is in the parent's space.
    IFlashDisplayObject* tall = D(NewLeaf("tall", 10, 40));
    // The tall leaf at scale 2 is 20 by 80, and the box is 100 by 40. The factor is 40/80 times 2,
    // which is 1, making the leaf 10 by 40. It is centred at x = 10 + (100 - 10) / 2 = 55 and
    // placed at y = 20.
    root->addChild(tall);
    tall->setPosition(-30, 7);
    tall->setScale(2, 2);
    FQuerySelector(tall).fit(10, 20, 110, 60);
    tall->getScale(sx, sy);
    tall->getPosition(x, y);
    EXPECT_FLOAT_EQ(sx, 1);  // 40 / 80, the height limits
    EXPECT_FLOAT_EQ(x, 55);
    EXPECT_FLOAT_EQ(y, 20);

    // An axis without size does not limit the factor; with no size at all, or a
    // sprite with nothing to bound, the element stays as it was.
    IFlashDisplayObject* line = D(NewLeaf("line", 0, 20));
    // The width is 0, so only the height counts: 10/20 = 0.5, applied to both axes.
    root->addChild(line);
    FQuerySelector(line).fit(0, 0, 100, 10);
    line->getScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 0.5f);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    IFlashDisplayObject* dot = D(NewLeaf("dot", 0, 0));
    IFlashSprite* empty = SpriteUnder(root, "empty");
    empty->setPosition(3, 4);
    FQuerySelector unchanged(dot);
    unchanged.add(empty);
    unchanged.fit(0, 0, 100, 10);
    for (int i = 0; i < unchanged.size(); ++i) {
        SCOPED_TRACE(i);
        unchanged.at(i)->getScale(sx, sy);
        EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(1.0f, 1.0f));
    }
    empty->getPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3.0f, 4.0f));

    // Finite factors apply as computed, a box turned round included.
    IFlashDisplayObject* flipped = LeafUnder(root, "flipped");
    // The reversed box has a width of -20: min(-20/10, 20/10) = -2 on both axes.
    FQuerySelector(flipped).fit(20, 0, 0, 20);
    flipped->getScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, -2);
    EXPECT_FLOAT_EQ(sy, -2);
}

TEST_F(FQuerySelectorTest, DetachAndEmptyTakeObjectsOutOfTheTree) {
    IFlashSprite* root = NewRecordingSprite("root");
    IFlashDisplayObject* a = LeafUnder(root, "a");
    LeafUnder(root, "b");
    LeafUnder(root, "c");
    IFlashDisplayObject* orphan = D(NewLeaf("orphan"));

    // detach leaves every element selected, including the orphan, which had no parent to leave.
    FQuerySelector detached(a);
    detached.add(orphan);
    detached.detach();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(detached.size(), 2);
    EXPECT_EQ(root->getChildrenCount(), 2);

    LeafUnder(root, "d");
    TheJournal().calls.clear();
    // empty removes each sprite element's children from the last index down to 0. The leaf a has
    // no children to remove.
    FQuerySelector(static_cast<IFlashDisplayObject*>(root)).add(a).empty();
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_EQ(TheJournal().calls,
              (Names{"root removeChildAt 2", "root removeChildAt 1", "root removeChildAt 0"}));
}

TEST_F(FQuerySelectorTest, WrapPutsEachElementIntoANewSpriteInItsPlace) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    LeafUnder(root, "before");
    LiveLeaf* leaf = NewLeaf("e");
    IFlashDisplayObject* e = D(leaf);
    root->addChild(e);
    LeafUnder(root, "after");
    leaf->setPaints(false);
    e->setPosition(5, 6);
    e->setScale(2, 2);
    e->setColor(Color(255, 0, 0, 128));

    // The wrapper takes e's place at index 1, along with its matrix (scale 2 at 5, 6) and its
    // colour. e is reset to identity and white inside the wrapper.
    FQuerySelector elements(e);
    FQuerySelector wrappers = elements.wrap();
    ASSERT_EQ(wrappers.size(), 1);
    IFlashDisplayObject* wrapper = wrappers.at(0);
    ASSERT_NE(wrapper->asSprite(), nullptr);
    EXPECT_EQ(root->getChildAt(1), wrapper);
    EXPECT_EQ(root->getChildrenCount(), 3);
    EXPECT_EQ(wrapper->asSprite()->getChildrenCount(), 1);
    EXPECT_EQ(e->getParent(), wrapper->asSprite());
    EXPECT_EQ(wrapper->getMatrix(), FlashMatrix(2, 0, 5, 0, 2, 6));
    EXPECT_EQ(wrapper->getColor(), Color(255, 0, 0, 128));
    EXPECT_TRUE(e->getMatrix().isIdentity());
    EXPECT_EQ(e->getColor(), Color(255, 255, 255, 255));
    // The collector and the result count the sprite; nothing else holds it.
    EXPECT_EQ(GCRefOf(wrapper)->getRefCount(), 2);
    wrappers.clear();
    elements.clear();

    // Reached through the rooted tree, both survive a collection and draw.
    GCRefOf(root)->addRef();
    // The extra reference makes root a collector root, so the wrapper and e, reached only through
    // root, survive two collections.
    FlashMarkSweep::collect();
    FlashMarkSweep::collect();
    EXPECT_NE(GCRefOf(wrapper)->getMark(), IGCRef::kDeadMark);
    EXPECT_NE(GCRefOf(e)->getMark(), IGCRef::kDeadMark);
    TheJournal().draws.clear();
    FlashRender render;
    root->draw(render);
    Names drawn;
    for (const DrawRecord& draw : TheJournal().draws) {
        drawn.push_back(draw.name);
    }
    // The wrapper draws no record of its own. e is drawn between its old neighbours, and its drawn
    // matrix is the wrapper's because e's own matrix is identity.
    EXPECT_EQ(drawn, (Names{"before", "e", "after"}));
    EXPECT_EQ(TheJournal().draws[1].matrix, FlashMatrix(2, 0, 5, 0, 2, 6));
    GCRefOf(root)->release();
}

TEST_F(FQuerySelectorTest, AppendAddsTheObjectAndNewInstancesOfItsPrototype) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashSprite* s1 = SpriteUnder(root, "s1");
    IFlashSprite* s2 = SpriteUnder(root, "s2");
    IFlashDisplayObject* leaf = LeafUnder(root, "leaf");
    leaf->setPosition(7, 8);
    IFlashDisplayObject* item = D(NewLeaf("item"));

    // The first target gets the object itself, and each later target gets a new instance of its
    // prototype under the same name.
    FQuerySelector targets(s1);
    targets.add(s2);
    targets.add(leaf);
    FQuerySelector added = targets.append(item);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.at(0), item);
    EXPECT_NE(added.at(1), item);
    EXPECT_NE(added.at(2), item);
    EXPECT_NE(added.at(1), added.at(2));
    EXPECT_EQ(NamesOf(added), (Names{"item", "item", "item"}));
    EXPECT_EQ(item->getParent(), s1);
    EXPECT_EQ(added.at(1)->getParent(), s2);
    // The leaf was wrapped first; the new sprite took its place and holds both.
    IFlashSprite* wrapper = added.at(2)->getParent();
    // The leaf target was wrapped, and the wrapper sits at the leaf's old index 2. It holds the
    // leaf and then the new instance, and it took the leaf's position (7, 8).
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(root->getChildAt(2), static_cast<IFlashDisplayObject*>(wrapper));
    EXPECT_EQ(wrapper->getChildAt(0), leaf);
    EXPECT_EQ(wrapper->getChildAt(1), added.at(2));
    EXPECT_EQ(wrapper->getMatrix(), FlashMatrix(1, 0, 7, 0, 1, 8));
    // No stack root is left (the fixture checks), and the instances are counted by
    // the collector and the result only.
    EXPECT_EQ(GCRefOf(added.at(1))->getRefCount(), 2);
    // Only the collector counts the wrapper, because the result holds the instance and not the
    // wrapper.
    EXPECT_EQ(GCRefOf(wrapper)->getRefCount(), 1);

    // Appending to nothing adds nothing; nil adds nothing.
    EXPECT_EQ(FQuerySelector().append(D(NewLeaf("unused"))).size(), 0);
    // An empty selection and a null object both give an empty result.
    EXPECT_EQ(targets.append(static_cast<IFlashDisplayObject*>(nullptr)).size(), 0);
}

TEST_F(FQuerySelectorTest, ReplacePutsReplacementsInPlaceAndDropsParentlessElements) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* first = LeafUnder(root, "first");
    LeafUnder(root, "middle");
    IFlashDisplayObject* third = LeafUnder(root, "third");
    IFlashDisplayObject* parentless = D(NewLeaf("parentless"));
    first->setPosition(1, 1);
    third->setPosition(3, 3);
    IFlashDisplayObject* replacement = D(NewLeaf("replacement"));

    // The first placed element gets the replacement itself and later ones get copies. parentless
    // has no place to take and is dropped, so the size is 2. Each new object takes its element's
    // name and index.
    FQuerySelector selection(first);
    selection.add(parentless);
    selection.add(third);
    FQuerySelector& same = selection.replace(replacement);
    EXPECT_EQ(&same, &selection);
    ASSERT_EQ(selection.size(), 2);
    EXPECT_EQ(selection.at(0), replacement);
    EXPECT_NE(selection.at(1), replacement);
    EXPECT_EQ(NamesOf(selection), (Names{"first", "third"}));
    EXPECT_EQ(root->getChildrenCount(), 3);
    EXPECT_EQ(root->getChildAt(0), selection.at(0));
    EXPECT_EQ(root->getChildAt(1)->getName(), "middle");
    EXPECT_EQ(root->getChildAt(2), selection.at(1));
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(third->getParent(), nullptr);
    // The first replacement took its element's transform into its own.
    EXPECT_EQ(selection.at(0)->getMatrix(), FlashMatrix(1, 0, 1, 0, 1, 1));
    // The old elements are released.
    EXPECT_EQ(RefsOf(first), 1);
    EXPECT_EQ(RefsOf(parentless), 1);
    EXPECT_EQ(RefsOf(third), 1);
    EXPECT_EQ(RefsOf(replacement), 2);

    // A copy that throws ends the walk: the places taken so far stay taken, the
    // element whose copy failed and the later ones stay selected.
    IFlashDisplayObject* fourth = LeafUnder(root, "fourth");
    // Setting copiesAllowed to 0 makes the first copy throw. fourth takes another itself, which
    // needs no copy. parentless is dropped. fifth's copy throws, so fifth stays in place and stays
    // selected.
    IFlashDisplayObject* fifth = LeafUnder(root, "fifth");
    IFlashDisplayObject* another = D(NewLeaf("another"));
    FQuerySelector failing(fourth);
    failing.add(parentless);
    failing.add(fifth);
    TestLeaf::copiesAllowed = 0;
    EXPECT_THROW(failing.replace(another), std::runtime_error);
    TestLeaf::copiesAllowed = -1;
    ASSERT_EQ(failing.size(), 2);
    EXPECT_EQ(failing.at(0), another);
    EXPECT_EQ(failing.at(1), fifth);
    EXPECT_EQ(fifth->getParent(), root);
    EXPECT_EQ(RefsOf(fourth), 1);
    EXPECT_EQ(RefsOf(parentless), 1);
    EXPECT_EQ(RefsOf(fifth), 2);
}

// At the deepest level a list may have, the tree edits that would put an object
// below it are refused as every container refuses them, and leave the tree and
// the element as they were; so does a replacement that is an ancestor.
TEST_F(FQuerySelectorTest, TreeEditsBelowTheDeepestLevelAreRefusedAndChangeNothing) {
    // A chain of limit - 1 sprites puts element at depth limit exactly. Each case below would add
    // a level or create a cycle, and each is checked to return size 0, make one report, and leave
    // element, leaf, pair and chain[5] unchanged.
    const int limit = FlashDisplayTree::kMaxListDepth;
    std::vector<IFlashSprite*> chain = NewSpriteChain(nullptr, limit - 1, "s");
    IFlashSprite* parent = chain.back();
    IFlashDisplayObject* element = LeafUnder(parent, "element");
    ASSERT_EQ(FlashDisplayTree::ChainLength(element), limit);
    IFlashSprite* pair = SpriteUnder(nullptr, "pair");
    LeafUnder(pair, "in pair");
    IFlashDisplayObject* leaf = D(NewLeaf("leaf"));
    const std::string tooDeep = ": the display list would be " + std::to_string(limit + 1) +
                                " levels deep, more than the " + std::to_string(limit) +
                                " it may have";
    const std::string addTooDeep = "cannot add a display object as a child" + tooDeep;

    struct Case {
        const char* what;
        std::function<int()> edit;  // the size of the selection it answers
        std::string message;
    };
    const std::vector<Case> cases = {
        {"wrap", [&] { return FQuerySelector(element).wrap().size(); },
         "cannot wrap a display object" + tooDeep},
        {"append to a leaf, which is wrapped first",
         [&] { return FQuerySelector(element).append(leaf).size(); },
         "cannot wrap a display object" + tooDeep},
        {"replace by two levels",
         [&] {
             FQuerySelector selection(element);
             selection.replace(static_cast<IFlashDisplayObject*>(pair));
             return selection.size();
         },
         addTooDeep},
        {"replace by an ancestor",
         [&] {
             FQuerySelector selection(element);
             selection.replace(static_cast<IFlashDisplayObject*>(chain[5]));
             return selection.size();
         },
         "cannot add a display object to itself or to one of its descendants"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRecorder reports;
        EXPECT_EQ(c.edit(), 0);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message, c.message);
        EXPECT_EQ(element->getParent(), parent);
        EXPECT_EQ(parent->getChildrenCount(), 1);
        EXPECT_EQ(element->getName(), "element");
        EXPECT_EQ(leaf->getParent(), nullptr);
        EXPECT_EQ(pair->getParent(), nullptr);
        EXPECT_EQ(chain[5]->getParent(), chain[4]);
        EXPECT_EQ(chain[5]->getName(), "s5");
    }

    // Appending to a sprite at the deepest level: its addChild refuses.
    IFlashSprite* last = SpriteUnder(parent, "last");
    // last sits at the deepest level, so adding leaf under it is refused and the report carries
    // the addChild message.
    ReportRecorder reports;
    FQuerySelector(static_cast<IFlashDisplayObject*>(last)).append(leaf);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().message, addTooDeep);
    EXPECT_EQ(leaf->getParent(), nullptr);
    EXPECT_EQ(last->getChildrenCount(), 0);
}

TEST_F(FQuerySelectorTest, FailedChecksAreReportedAndTheOperationGoesOnSafely) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashDisplayObject* a = LeafUnder(root, "a");
    IFlashDisplayObject* b = LeafUnder(root, "b");
    IFlashDisplayObject* parentless = D(NewLeaf("parentless"));
    IFlashSprite* s1 = SpriteUnder(root, "s1");
    IFlashSprite* s2 = SpriteUnder(root, "s2");
    IFlashDisplayObject* plain = NewPlainObject();
    ASSERT_EQ(plain->asPrototype(), nullptr);

    // The check texts that the append and replace cases expect as report messages.
    const char* kOneObject = "l_targetProto != NULL || numTargets <= 1";
    const char* kNewObject = "l_newDisplayObject!=NULL";
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* title;
        const char* message;
    };
    FQuerySelector two(a);
    two.add(b);
    IFlashDisplayObject* text = NewText("text");
    // Each failed check gives exactly one report with this title and message, and the call then
    // goes on: get gives null, a query on nothing gives (0, 0), and text gives the empty string.
    const std::vector<Case> cases = {
        {"get out of range", [&] { EXPECT_EQ(two.get(2), nullptr); }, "index out of bounds",
         "0 <= _index && _index < numTargets"},
        {"get below range", [&] { EXPECT_EQ(two.get(-1), nullptr); }, "index out of bounds",
         "0 <= _index && _index < numTargets"},
        {"a query on nothing",
         [&] {
             const FQuerySelector::Point point = FQuerySelector().position();
             EXPECT_EQ(std::make_pair(point.x, point.y), std::make_pair(0.0f, 0.0f));
         },
         "index out of bounds", "0 <= _index && _index < numTargets"},
        {"text of nothing", [&] { EXPECT_EQ(FQuerySelector().text(), ""); }, "index out of bounds",
         "0 <= _index && _index < numTargets"},
        {"text of no field", [&] { EXPECT_EQ(two.text(), ""); }, "Halt occured",
         "not a text field"},
        {"append without prototype",
         [&] {
             // plain has no prototype, so only the first target, s1, receives it; s2 stays empty
             // and the result holds 1.
             FQuerySelector sprites(s1);
             FQuerySelector added = sprites.add(s2).append(plain);
             EXPECT_EQ(added.size(), 1);
             EXPECT_EQ(plain->getParent(), s1);
             EXPECT_EQ(s2->getChildrenCount(), 0);
         },
         "can't append object to multiple targets", kOneObject},
        {"append of nothing made",
         [&] { EXPECT_EQ(two.append(std::string("fqueryMissing.thing")).size(), 0); },
         "can't add not existen item", kNewObject},
        {"replace of nothing made",
         [&] { EXPECT_EQ(two.replace(std::string("fqueryMissing.thing")).size(), 2); },
         "can't replace to non existen item", kNewObject},
        {"wrap without parent",
         [&] {
             // Neither element has a sprite parent, yet the whole call makes a single report and
             // gives 0 wrappers.
             FQuerySelector some(parentless);
             some.add(text);
             EXPECT_EQ(some.wrap().size(), 0);
         },
         "Halt occured", "parent is not a sprite - can't wrap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRecorder reports;
        c.call();
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, c.title);
        EXPECT_EQ(reports.Last().message, c.message);
    }
    // Building results in the cases left the two-element selection unchanged.
    EXPECT_EQ(NamesOf(two), (Names{"a", "b"}));

    // Replace without prototype takes the first place only; the rest stay.
    FQuerySelector three(parentless);
    // parentless is dropped. a takes otherPlain itself. b cannot get a copy, so it stays in place,
    // and one report is made.
    three.add(a);
    three.add(b);
    IFlashDisplayObject* otherPlain = NewPlainObject();
    {
        ReportRecorder reports;
        three.replace(otherPlain);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "can't replace object in multiple targets");
        EXPECT_EQ(reports.Last().message, kOneObject);
    }
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three.at(0), otherPlain);
    EXPECT_EQ(otherPlain->getParent(), root);
    EXPECT_EQ(three.at(1), b);
    EXPECT_EQ(b->getParent(), root);
}

}  // namespace
}  // namespace flashtest
