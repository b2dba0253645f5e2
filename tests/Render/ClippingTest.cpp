// Scissor rectangles and clip planes on Mesa, checked by the pixels they let through.
#include <gtest/gtest.h>

#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "Utils/ClipSpace.h"

namespace {

using testsupport::DrawFixture;

const Color kClearBlack(0, 0, 0);
const Color kRed(255, 0, 0);

class ClippingTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Device().EnableTexturing(false);
        Background(kClearBlack);
    }
    void ExpectDrawn(int x, int y) { ExpectRgb(x, y, 255, 0, 0, 0); }
    void ExpectUntouched(int x, int y) { ExpectRgb(x, y, 0, 0, 0, 0); }
};

TEST_F(ClippingTest, NestedScissorsGiveTheirIntersection) {
    Device().PushScissor(IRect(10, 10, 30, 30), ClipEdges());
    Device().PushScissor(IRect(20, 20, 30, 30), ClipEdges());
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(20, 20);
    ExpectDrawn(39, 39);
    ExpectUntouched(19, 30);
    ExpectUntouched(40, 30);
    ExpectUntouched(15, 15);  // inside the outer one only
    ExpectUntouched(45, 45);  // inside the inner one only

    // Popping restores the outer rectangle exactly.
    Device().PopScissor();
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 10);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 30);
    Device().PopScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ClippingTest, ScissorFollowsTheMatricesAndItsEdges) {
    // Drawing space scaled by 2: the rectangle (5, 5, 10, 10) covers pixels 10 to 30.
    Device().Scale(2, 2, 1);
    Device().PushScissor(IRect(5, 5, 10, 10), ClipEdges());
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[2], 20);
    Device().PopScissor();
    // With no edge clipping the scissor covers the whole window.
    Device().PushScissor(IRect(5, 5, 10, 10), ClipEdges(false, false, false, false));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 64);
    EXPECT_EQ(box[3], 64);
    Device().PopScissor();
    // Only the left edge open: from the window's left border to the right edge.
    Device().PushScissor(IRect(5, 5, 10, 10), ClipEdges(false, true, true, true));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[1], 10);
    Device().PopScissor();
}

TEST_F(ClippingTest, ClipPlaneKeepsTheRightHandSide) {
    // Upwards along x = 32: the right-hand side is x > 32.
    Device().PushClipPlane(32, 0, 32, 64);
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(40, 10);
    ExpectDrawn(33, 60);
    ExpectUntouched(30, 10);
    ExpectUntouched(5, 60);

    // A second plane, rightwards along y = 48 (keeps y < 48), cuts further.
    Background(kClearBlack);
    Device().PushClipPlane(0, 48, 64, 48);
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(40, 40);
    ExpectUntouched(40, 50);
    ExpectUntouched(20, 40);

    // Popping both draws everything again.
    Device().PopClipPlane();
    Device().PopClipPlane();
    Background(kClearBlack);
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(5, 60);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(ClippingTest, MirroredClipPlaneKeepsItsSideInDrawingSpace) {
    // x becomes 64 - x on the screen.
    Device().Translate(math::Vector3(64, 0, 0));
    Device().Scale(-1, 1, 1);
    Device().PushClipPlane(16, 0, 16, 64);  // keeps drawing x > 16, screen x < 48
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(40, 30);
    ExpectDrawn(5, 30);
    ExpectUntouched(52, 30);
    Device().PopClipPlane();
}

TEST_F(ClippingTest, PlanesThatLeaveNoAreaDrawNothing) {
    Device().PushClipPlane(32, 0, 32, 64);  // keeps x > 32
    Device().PushClipPlane(16, 64, 16, 0);  // keeps x < 16
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectUntouched(8, 30);
    ExpectUntouched(40, 30);
    ExpectUntouched(24, 30);
    Device().PopClipPlane();
    Device().PopClipPlane();
}

TEST_F(ClippingTest, PlanesKeptOverAFrameStartAreFilledAgain) {
    Device().PushClipPlane(32, 0, 32, 64);
    DrawQuad(0, 0, 64, 64, kRed);
    // The frame start clears the stencil; the plane still clips the next frame.
    Device().BeginScene();
    Device().SetScreenProjection();
    Background(kClearBlack);
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(40, 30);
    ExpectUntouched(20, 30);
    Device().PopClipPlane();
}

TEST_F(ClippingTest, PlaneThroughOnePointCutsNothing) {
    testsupport::ReportRecorder rec;
    Device().PushClipPlane(5, 5, 5, 5);
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectDrawn(2, 2);
    ExpectDrawn(60, 60);
    Device().PopClipPlane();
    EXPECT_EQ(rec.Count(), 0u);
}

TEST_F(ClippingTest, FillKeepsTheCallersSpecialShader) {
    auto green = Program(testsupport::kPlainVertex,
                         testsupport::SolidFragment("vec4(0.0, 1.0, 0.0, 1.0)").c_str());
    green->Begin();
    Device().PushClipPlane(32, 0, 32, 64);
    DrawQuad(0, 0, 64, 64, kRed);
    EXPECT_EQ(Device().GetSpecShader(), green.get());
    ExpectRgb(40, 30, 0, 255, 0, 0);
    ExpectUntouched(20, 30);
    // The draws that follow use it too.
    DrawQuad(0, 0, 64, 64, kRed);
    ExpectRgb(50, 30, 0, 255, 0, 0);
    green->End();
    Device().PopClipPlane();
}

TEST_F(ClippingTest, StencilReferenceWrapsAfter255Fills) {
    Device().PushClipPlane(32, 0, 32, 64);
    GLint ref = 0;
    for (int i = 1; i <= 256; ++i) {
        Device().PopClipPlane();
        Device().PushClipPlane(32, 0, 32, 64);
        DrawQuad(0, 0, 1, 1, kRed);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        if (i == 255) {
            EXPECT_EQ(ref, 255);
        }
    }
    EXPECT_EQ(ref, 1);
    Device().PopClipPlane();
}

TEST(ClipSpace, PolygonClippedByHalfPlanes) {
    std::vector<FPoint> square = {FPoint(-1, -1), FPoint(1, -1), FPoint(1, 1), FPoint(-1, 1)};
    std::vector<FPoint> scratch;
    std::vector<FPoint> polygon = square;
    ClipSpace::ClipPolygon(polygon, 1, 0, 0, scratch);  // keeps x >= 0
    ASSERT_EQ(polygon.size(), 4u);
    for (const FPoint& p : polygon) {
        EXPECT_GE(p.x, -0.0011f);
    }
    // A corner cut off leaves five points.
    polygon = square;
    ClipSpace::ClipPolygon(polygon, -1, -1, 1.5f, scratch);  // keeps x + y <= 1.5
    EXPECT_EQ(polygon.size(), 5u);
    // A plane that keeps everything changes nothing; one that keeps nothing empties it.
    polygon = square;
    ClipSpace::ClipPolygon(polygon, 1, 0, 2, scratch);
    EXPECT_EQ(polygon.size(), 4u);
    ClipSpace::ClipPolygon(polygon, 1, 0, -2, scratch);
    EXPECT_TRUE(polygon.empty());
}

}  // namespace
