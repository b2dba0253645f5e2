// The colour stack and immediate drawing, drawn through the real device.
#include <gtest/gtest.h>

#include "Render/RenderFunc.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawingTest;

// All four channels, alpha included, are compared.
void ExpectColor(const Color& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
    EXPECT_EQ(c.alpha, a);
}

using ColorStackTest = DrawingTest;

TEST_F(ColorStackTest, PushesMultiplyAndPopsRestore) {
    // Each push multiplies by the top: red 255 * 128 / 255 = 128, green 128 * 128 / 255 = 64.25 ->
    // 64, alpha 255 * 128 / 255 = 128.
    Render::PushColor(Color(255, 128, 0, 255));
    Render::PushColor(Color(128, 128, 128, 128));
    EXPECT_EQ(Render::GetColorStackSize(), 2u);
    ExpectColor(Render::GetColorStackTop(), 128, 64, 0, 128);
    ExpectColor(Device().GetCurrentColor(), 128, 64, 0, 128);
    Render::PopColor();
    ExpectColor(Device().GetCurrentColor(), 255, 128, 0, 255);
    Render::PopColor();
    EXPECT_EQ(Render::GetColorStackSize(), 0u);
    // An empty stack leaves the device at opaque white.
    ExpectColor(Device().GetCurrentColor(), 255, 255, 255, 255);
}

TEST_F(ColorStackTest, AlphaMultiplier) {
    // 1.0 pushes the top as it is and leaves the device alone.
    Device().SetCurrentColor(Color(1, 2, 3, 4));
    Render::PushAlphaMultiplier(1.0f);
    ExpectColor(Render::GetColorStackTop(), 255, 255, 255, 255);
    ExpectColor(Device().GetCurrentColor(), 1, 2, 3, 4);
    Render::PopColor();

    // 255 * 0.5 = 127.5 rounds to 128, and the second push halves that again to 64.
    Render::PushAlphaMultiplier(0.5f);
    ExpectColor(Device().GetCurrentColor(), 255, 255, 255, 128);
    Render::PushAlphaMultiplier(0.5f);
    ExpectColor(Device().GetCurrentColor(), 255, 255, 255, 64);
    Render::PopColor();
    Render::PopColor();

    // Out of range: reported and clamped.
    const struct {
        float m;
        int alpha;
    } cases[] = {{1.5f, 255}, {-0.25f, 0}};
    // Each out-of-range multiplier is still pushed, clamped to 1 or 0, so the PopColor below keeps
    // the stack balanced.
    for (const auto& c : cases) {
        testsupport::ReportRecorder rec;
        Render::PushAlphaMultiplier(c.m);
        EXPECT_TRUE(rec.HasMessage("0.0f <= multiplier && multiplier <= 1.0f"));
        EXPECT_EQ(Device().GetCurrentColor().alpha, c.alpha);
        Render::PopColor();
    }
}

TEST_F(ColorStackTest, PopOfEmptyStackIsRefused) {
    testsupport::ReportRecorder rec;
    Render::PopColor();
    EXPECT_TRUE(rec.HasMessage("!_colorStack.empty()"));
    EXPECT_EQ(Render::GetColorStackSize(), 0u);
    ExpectColor(Device().GetCurrentColor(), 255, 255, 255, 255);
    // The stack still works.
    Render::PushColor(Color(10, 20, 30, 40));
    EXPECT_EQ(Render::GetColorStackSize(), 1u);
    Render::PopColor();
}

TEST_F(ColorStackTest, ScopeAndSceneCheck) {
    {
        // ColorScope pushes on construction and pops on destruction, which the size check after
        // the block confirms.
        Render::ColorScope scope(Color(0, 255, 0, 255));
        EXPECT_EQ(Render::GetColorStackSize(), 1u);
        testsupport::ReportRecorder rec;
        // BeginScene reports when a colour is still pushed.
        Device().BeginScene();
        EXPECT_TRUE(rec.HasMessage("Render::GetColorStackSize() == 0"));
    }
    EXPECT_EQ(Render::GetColorStackSize(), 0u);
    Device().BeginScene();
}

TEST_F(ColorStackTest, MatrixScopeRestoresMatrixAndMode) {
    // Starting in projection mode shows that the scope restores the previous mode as well as the
    // model-view matrix.
    Device().SetMatrixMode(MatrixMode::Projection);
    const math::Matrix4 before = Device().GetMatrix(MatrixMode::ModelView);
    {
        Render::MatrixScope scope(MatrixMode::ModelView);
        EXPECT_EQ(Device().GetMatrixMode(), MatrixMode::ModelView);
        Device().Translate(math::Vector3(5, 6, 0));
    }
    EXPECT_EQ(Device().GetMatrixMode(), MatrixMode::Projection);
    const math::Matrix4 after = Device().GetMatrix(MatrixMode::ModelView);
    EXPECT_TRUE(before.IsEqual(after, 1e-6f));
    Device().SetMatrixMode(MatrixMode::ModelView);
}

using ImmediateDrawTest = DrawingTest;

TEST_F(ImmediateDrawTest, RectsInTheStackColour) {
    Render::ColorScope red(Color(255, 0, 0, 255));
    // The FRect is xStart, xEnd, yStart, yEnd (4..12 on both axes), while DrawQuad and IRect take
    // x, y, width, height, so they cover 20..28 and 36..44.
    Render::DrawRect(FRect(4, 12, 4, 12), FRect(0, 1, 0, 1));
    Render::DrawQuad(20, 4, 8, 8, FRect(0, 1, 0, 1));
    Render::DrawRectFull(IRect(36, 4, 8, 8));
    {
        // White at alpha 128 multiplied by the red top gives red at half alpha, which blends over
        // black to 128.
        Render::ColorScope half(Color(255, 255, 255, 128));
        Render::DrawRectPart(IRect(4, 20, 8, 8), 0, 1, 0, 1);
    }
    ExpectRgb(8, 8, 255, 0, 0);
    ExpectRgb(24, 8, 255, 0, 0);
    ExpectRgb(40, 8, 255, 0, 0);
    ExpectRgb(8, 24, 128, 0, 0);
    // (14, 8) and (8, 14) lie just past the first rectangle's right and bottom edges.
    ExpectRgb(14, 8, 0, 0, 0);
    ExpectRgb(8, 14, 0, 0, 0);
}

TEST_F(ImmediateDrawTest, AlphaZeroDrawsNothing) {
    // Copy blending writes whatever is drawn, so a drawn quad would show.
    Device().SetBlendMode(BlendMode::Copy);
    Device().SetCurrentColor(Color(255, 0, 0, 0));
    // With copy blending a drawn quad would replace the black even at alpha 0, so the black read
    // back shows that neither call drew.
    Render::DrawRect(FRect(0, 16, 0, 16), FRect(0, 1, 0, 1));
    Render::DrawQuadUV(0, 0, 16, 16, 0, 1, 0, 1);
    ExpectRgb(8, 8, 0, 0, 0);
    // The gradient has no shortcut: its corner colours decide (an empty stack tints
    // nothing).
    Render::DrawRectGradient(math::Vector3(0, 0, 0), math::Vector3(16, 0, 0),
                             math::Vector3(0, 16, 0), math::Vector3(16, 16, 0),
                             Color(0, 255, 0, 255), Color(0, 255, 0, 255), Color(0, 255, 0, 255),
                             Color(0, 255, 0, 255), 0, 1, 0, 1);
    ExpectRgb(8, 8, 0, 255, 0);
    Device().SetBlendMode(BlendMode::Normal);
}

TEST_F(ImmediateDrawTest, GradientCornersAreTintedByTheStack) {
    Render::ColorScope tint(Color(255, 255, 255, 255));
    // The stack top becomes (128, 255, 255, 255), so the red corners come out at 255 * 128 / 255 =
    // 128 and the blue ones stay at 255.
    Render::ColorScope half(Color(128, 255, 255, 255));
    // Left corners red, right corners blue.
    Render::DrawRectGradient(math::Vector3(0, 0, 0), math::Vector3(64, 0, 0),
                             math::Vector3(0, 8, 0), math::Vector3(64, 8, 0), Color(255, 0, 0, 255),
                             Color(0, 0, 255, 255), Color(255, 0, 0, 255), Color(0, 0, 255, 255), 0,
                             1, 0, 1);
    const testsupport::Rgba left = Pixel(0, 4);
    const testsupport::Rgba right = Pixel(63, 4);
    // The tolerance of 3 allows for interpolation at the edge pixel centres, 0.5 and 63.5 out of
    // 64.
    EXPECT_NEAR(left.r, 128, 3);
    EXPECT_NEAR(left.b, 0, 3);
    EXPECT_NEAR(right.r, 0, 3);
    EXPECT_NEAR(right.b, 255, 3);
}

TEST_F(ImmediateDrawTest, LinesAndOrientationOutOfRange) {
    Render::ColorScope green(Color(0, 255, 0, 255));
    // At y = 10.5 the line runs through the centres of row 10, so that row is the one lit.
    Render::DrawLine(FPoint(0, 10.5f), FPoint(64, 10.5f));
    ExpectRgb(30, 10, 0, 255, 0);
    Render::DrawLine3D(math::Vector3(20.5f, 0, 0), math::Vector3(20.5f, 64, 0));
    ExpectRgb(20, 40, 0, 255, 0);
    // Orientation 4 is out of range and draws nothing, while 3 draws.
    Render::DrawRectOriented(FRect(40, 60, 40, 60), FRect(0, 1, 0, 1), 4);
    ExpectRgb(50, 50, 0, 0, 0);
    Render::DrawRectOriented(FRect(40, 60, 40, 60), FRect(0, 1, 0, 1), 3);
    ExpectRgb(50, 50, 0, 255, 0);
}

}  // namespace
