// Clip containers: the clip lines of each edge in order and direction around the
// children's drawing, hit tests cut at the clipped edges only, and bounds that stay
// the clip rectangle.
#include <gtest/gtest.h>

#include "Flash/FlashTestObjects.h"
#include "Flash/QuadRecorder.h"
#include "Flash/core/FlashClipContainer.h"

namespace flashtest {
namespace {

using LiveClipContainer = CFlashUnknown<FlashClipContainer>;

class ClipContainerTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        _render.setDevice(&_recorder);
        // The clip rectangle starts at x 10, y 20 and is 30 wide and 40 tall, so it spans x 10 to
        // 40 and y 20 to 60.
        _container = CreateFlashClipContainer(10.0f, 20.0f, 30.0f, 40.0f);
        // Passing false adopts the creation reference instead of adding another.
        _hold = boost::intrusive_ptr<IGCRef>(_container, false);
        // The 100 by 100 leaf reaches past the right and bottom edges, so hits there show whether
        // those edges are clipped.
        _leaf = NewLeaf("leaf", 100.0f, 100.0f);
        _leaf->setPaints(true);
        _container->addChild(D(_leaf));
    }

    QuadRecorder _recorder;
    FlashRender _render;
    LiveClipContainer* _container = nullptr;
    boost::intrusive_ptr<IGCRef> _hold;
    LiveLeaf* _leaf = nullptr;
};

TEST_F(ClipContainerTest, EachClippedEdgeIsALineAroundTheChildrenInTheOrderTopBottomLeftRight) {
    // 15 turns on all four edges.
    _container->setClipping(15);
    EXPECT_EQ(_container->getClipping(), 15u);
    _recorder.calls.clear();
    _container->draw(_render);
    std::vector<std::string> clips;
    for (const std::string& call : _recorder.calls) {
        if (call != "flush") {
            clips.push_back(call);
        }
    }
    // Each edge is a line between two corners, going clockwise. The four pops come after the
    // child's quad.
    const std::vector<std::string> expected = {"clip 10 20 40 20",  // top, left to right
                                               "clip 40 60 10 60",  // bottom, right to left
                                               "clip 10 60 10 20",  // left, upwards
                                               "clip 40 20 40 60",  // right, downwards
                                               "quad",
                                               "popClip",
                                               "popClip",
                                               "popClip",
                                               "popClip"};
    EXPECT_EQ(clips, expected);

    // With no edges clipped, neither clip nor popClip is issued; searching for "lip" catches both.
    _container->setClipping(0);
    _recorder.calls.clear();
    _container->draw(_render);
    for (const std::string& call : _recorder.calls) {
        EXPECT_EQ(call.find("lip"), std::string::npos) << call;
    }
}

TEST_F(ClipContainerTest, ALeftEdgeOnlyClipsAtXAndStillHitsChildrenBeyondTheRight) {
    // Only the left edge: exactly one line, at x 10, going from y 60 up to y 20.
    _container->setClipping(FlashClipContainer::kLeft);
    _recorder.calls.clear();
    _container->draw(_render);
    size_t lines = 0;
    for (const std::string& call : _recorder.calls) {
        lines += call == "clip 10 60 10 20" ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u);

    const struct {
        const char* what;
        float x, y;
        bool hit;
    } cases[] = {{"inside", 20.0f, 30.0f, true},
                 {"right of x + width", 80.0f, 30.0f, true},
                 {"below y + height", 20.0f, 90.0f, true},
                 {"left of x", 5.0f, 30.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a right or bottom edge, the leaf still answers points beyond them; only points
        // left of x 10 are cut off.
        EXPECT_EQ(_container->hitTest(c.x, c.y, nullptr), c.hit);
    }
    // With every edge clipped, points to the right of, above and below the rectangle all miss.
    _container->setClipping(15);
    EXPECT_FALSE(_container->hitTest(80.0f, 30.0f, nullptr));
    EXPECT_FALSE(_container->hitTest(20.0f, 10.0f, nullptr));
    EXPECT_FALSE(_container->hitTest(20.0f, 61.0f, nullptr));
}

TEST_F(ClipContainerTest, BoundsStayTheClipRectangleWhateverTheChildrenCover) {
    float x1, y1, x2, y2;
    // The bounds are the clip rectangle, even though the leaf covers far more.
    ASSERT_TRUE(_container->getBounds(x1, y1, x2, y2, nullptr));
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({10, 20, 40, 60}));
    LiveSprite* parent = NewSprite("parent");
    S(parent)->addChild(_container);
    _container->setPosition(100.0f, 0.0f);
    _container->setScale(2.0f, 1.0f);
    ASSERT_TRUE(_container->getBounds(x1, y1, x2, y2, D(parent)));
    // In the parent's space, x becomes 100 + 10*2 = 120 and 100 + 40*2 = 180, while y is left
    // unscaled.
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({120, 20, 180, 60}));
    // setClipRect and getClipRect return the rectangle exactly as given.
    _container->setClipRect(0.0f, 0.0f, 1.0f, 2.0f);
    float x, y, w, h;
    _container->getClipRect(x, y, w, h);
    EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 1, 2}));
}

}  // namespace
}  // namespace flashtest
