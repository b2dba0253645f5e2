// Drawing a container through the renderer's matrix and colour, with a leaf that
// records what the renderer held when it was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Flash/FlashTestObjects.h"

using namespace flashtest;

namespace {

// Reads the journal's draw records in the order the leaves were drawn.
class DisplayDrawTest : public FlashTest {
protected:
    std::vector<std::string> DrawnNames() const {
        std::vector<std::string> names;
        for (const DrawRecord& record : TheJournal().draws) {
            names.push_back(record.name);
        }
        return names;
    }
};

TEST_F(DisplayDrawTest, ChildrenDrawUnderTheirMatrixAndColour) {
    IFlashSprite* root = S(NewSprite("root"));
    IFlashDisplayObject* a = NewLeaf("a");
    a->setPosition(10.0f, 20.0f);
    a->setColor(Color(255, 0, 0, 255));
    IFlashDisplayObject* hidden = NewLeaf("hidden");
    hidden->setVisible(false);
    IFlashDisplayObject* clear = NewLeaf("clear");
    clear->setAlpha(0.0f);
    IFlashSprite* group = S(NewSprite("group"));
    group->setPosition(1.0f, 2.0f);
    group->setColor(Color(128, 128, 128, 128));
    IFlashDisplayObject* d = NewLeaf("d");
    root->addChild(a);
    root->addChild(hidden);
    root->addChild(clear);
    root->addChild(group);
    group->addChild(d);

    FlashRender render;
    const FlashMatrix start(1, 0, 100, 0, 1, 200);
    const Color tint(200, 200, 200, 255);
    render.setMatrix(start);
    render.setColor(tint);
    // Only a and d are drawn: hidden is invisible and clear has alpha 0.
    root->draw(render);

    ASSERT_EQ(DrawnNames(), (std::vector<std::string>{"a", "d"}));
    // Start translation (100, 200) plus a's position (10, 20) gives (110, 220).
    EXPECT_EQ(TheJournal().draws[0].matrix, FlashMatrix(1, 0, 110, 0, 1, 220));
    // Channels multiply as fractions of 255: tint 200 × red 255/255 keeps 200, and the zero
    // channels stay 0.
    EXPECT_EQ(TheJournal().draws[0].color, Color(200, 0, 0, 255));
    // group's (1, 2) added to (100, 200); d itself adds no offset.
    EXPECT_EQ(TheJournal().draws[1].matrix, FlashMatrix(1, 0, 101, 0, 1, 202));
    // 200 × 128 / 255 ≈ 100 for each colour channel, and 255 × 128 / 255 = 128 for alpha.
    EXPECT_EQ(TheJournal().draws[1].color, Color(100, 100, 100, 128));
    // Put back after each child.
    EXPECT_EQ(render.getMatrix(), start);
    EXPECT_EQ(render.getColor(), tint);
}

TEST_F(DisplayDrawTest, AnIdentityMatrixIsNotMultipliedIn) {
    IFlashSprite* root = S(NewSprite("root"));
    root->addChild(NewLeaf("plain"));
    // Multiplying by the identity would turn the infinity's zero product into NaN.
    FlashRender render;
    const float inf = std::numeric_limits<float>::infinity();
    // m[1] is infinite; the leaf's own identity matrix must leave it untouched.
    render.setMatrix(FlashMatrix(1, inf, 0, 0, 1, 0));
    root->draw(render);
    ASSERT_EQ(TheJournal().draws.size(), 1u);
    const FlashMatrix seen = TheJournal().draws[0].matrix;
    EXPECT_EQ(seen.m[0], 1.0f);
    EXPECT_EQ(seen.m[1], inf);
    // Had the identity been multiplied in, inf × 0 would have put NaN into the translation.
    EXPECT_FALSE(std::isnan(seen.m[2]));
}

// Records its calls in the journal; vetoes drawing while veto is set.
class JournalDrawOperation : public IFlashCustomDrawOperation {
public:
    // Returning false, while veto is set, stops the object and its children from being drawn.
    bool beforeDraw(IFlashDisplayObject* object, FlashRender&) override {
        TheJournal().calls.push_back("before " + object->getName());
        return !veto;
    }
    void afterDraw(IFlashDisplayObject* object, FlashRender&) override {
        TheJournal().calls.push_back("after " + object->getName());
    }
    void markChildren() override {}
    bool veto = false;
};

TEST_F(DisplayDrawTest, TheCustomDrawOperationWrapsAndMayVeto) {
    IFlashSprite* root = S(NewSprite("root"));
    root->addChild(NewLeaf("child"));
    // The operation is created through the CGCRef wrapper and registered with the collector before
    // the container takes it.
    auto* operation = new CGCRef<JournalDrawOperation>();
    FlashMarkSweep::registerObject(operation);
    root->setCustomDrawOperation(operation);

    FlashRender render;
    root->draw(render);
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"before root", "after root"}));
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{"child"});

    TheJournal().Clear();
    operation->veto = true;
    root->draw(render);
    // A veto skips the children and afterDraw as well.
    EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"before root"});
    EXPECT_TRUE(TheJournal().draws.empty());

    // The container keeps its operation alive by marking it.
    FlashMarkSweep::StackRoot keep(root);
    FlashMarkSweep::collect();
    EXPECT_EQ(operation->getMark(), FlashMarkSweep::getUnmarkedColor());
    // After the collection the operation's mark matches getUnmarkedColor and three registered
    // objects remain.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), 3u);
}

}  // namespace
