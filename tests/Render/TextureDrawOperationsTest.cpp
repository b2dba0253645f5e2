// Texture drawing operations and soft-edged bars, with pixels read back.
#include <gtest/gtest.h>

#include <vector>

#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawingTest;

// A loaded RGBA texture of quadrants, bottom row first: red bottom-left, green
// bottom-right, blue top-left, white top-right; nearest filtering.
boost::intrusive_ptr<Render::Texture> Quadrants(int size, uint8_t alpha = 255,
                                                bool hasAlpha = true) {
    boost::intrusive_ptr<Render::Texture> t(new Render::Texture(size, size, 0));
    t->image.hasAlpha = hasAlpha;
    uint8_t* p = t->image.data.get();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, p += 4) {
            const bool right = x >= size / 2;
            const bool top = y >= size / 2;
            p[0] = (!top || right) ? (right && !top ? 0 : 255) : 0;
            p[1] = right ? 255 : 0;
            p[2] = top ? 255 : 0;
            p[3] = alpha;
        }
    }
    t->SetFilter(Render::TextureFilter::Nearest);
    t->BeginUse(ResourceLoadMode::Sync);
    return t;
}

// An opaque white texture of the given size.
boost::intrusive_ptr<Render::Texture> White(int w, int h) {
    boost::intrusive_ptr<Render::Texture> t(new Render::Texture(w, h, 255));
    t->BeginUse(ResourceLoadMode::Sync);
    return t;
}

using TextureDrawingTest = DrawingTest;

TEST_F(TextureDrawingTest, DrawRectDrawCutAndOrientation) {
    Device().EnableTexturing(true);
    auto t = Quadrants(16);
    t->DrawRect(FRect(0, 16, 0, 16), FRect(0, 1, 0, 1));
    ExpectRgb(4, 4, 255, 0, 0);
    ExpectRgb(12, 4, 0, 255, 0);
    ExpectRgb(4, 12, 0, 0, 255);
    ExpectRgb(12, 12, 255, 255, 255);

    // The bottom-right quadrant, in pixels, stretched.
    t->DrawCut(FRect(20, 36, 0, 16), FRect(8, 16, 0, 8));
    ExpectRgb(22, 2, 0, 255, 0);
    ExpectRgb(34, 14, 0, 255, 0);

    // Orientation 1 shows the texture's bottom-right corner at the quad's bottom
    // left and its top-right at the quad's bottom right.
    t->Draw(FPoint(40, 0), 1);
    ExpectRgb(42, 2, 0, 255, 0);
    ExpectRgb(54, 2, 255, 255, 255);
    ExpectRgb(42, 14, 255, 0, 0);

    t->Draw(IPoint(40, 20));
    ExpectRgb(42, 22, 255, 0, 0);
    ExpectRgb(54, 34, 255, 255, 255);
}

TEST_F(TextureDrawingTest, OpaqueTextureDrawsWithoutBlending) {
    Device().EnableTexturing(true);
    // Alpha bytes 0 in a texture that says it has no alpha: drawn as opaque.
    auto t = Quadrants(16, 0, false);
    t->DrawRect(FRect(0, 16, 0, 16), FRect(0, 1, 0, 1));
    ExpectRgb(4, 4, 255, 0, 0);
    EXPECT_EQ(Device().GetBlendMode(), BlendMode::Normal);
    // A translucent colour keeps blending on: the zero alphas hide the quad.
    Render::ColorScope half(Color(255, 255, 255, 128));
    t->DrawRect(FRect(20, 36, 0, 16), FRect(0, 1, 0, 1));
    ExpectRgb(24, 4, 0, 0, 0);
}

TEST_F(TextureDrawingTest, ClampingTexturesCheckCoordinates) {
    Device().EnableTexturing(true);
    auto t = Quadrants(16);
    {
        testsupport::ReportRecorder rec;
        t->DrawRect(FRect(0, 16, 0, 16), FRect(0, 1.5f, 0, 1));
        EXPECT_TRUE(rec.HasMessage("CheckUV(uv)"));
        Render::DrawRectGradient(math::Vector3(0, 0, 0), math::Vector3(1, 0, 0),
                                 math::Vector3(0, 1, 0), math::Vector3(1, 1, 0), Color(), Color(),
                                 Color(), Color(), -0.5f, 1, 0, 1);
        EXPECT_TRUE(rec.HasMessage("CheckUV(FRect(uStart, uEnd, vStart, vEnd))"));
    }
    // Still drawn.
    ExpectRgb(2, 4, 255, 0, 0);

    t->SetAddressMode(Render::TextureAddress::Repeat);
    t->Bind(0, 0);
    testsupport::ReportRecorder rec;
    t->DrawRect(FRect(20, 36, 0, 16), FRect(0, 1.5f, 0, 1));
    EXPECT_EQ(rec.Count(), 0);
}

TEST_F(TextureDrawingTest, AddVerticesGivesTheWholeTexture) {
    auto t = White(8, 4);
    std::vector<Render::Vertex> out;
    t->AddVertices(out, 2.0f, Color(1, 2, 3, 4));
    ASSERT_EQ(out.size(), 4u);
    const float xs[4] = {0, 0, 8, 8}, ys[4] = {0, 4, 4, 0};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, xs[i]);
        EXPECT_EQ(out[i].y, ys[i]);
        EXPECT_EQ(out[i].z, 2.0f);
        EXPECT_EQ(out[i].u, us[i]);
        EXPECT_EQ(out[i].v, vs[i]);
        EXPECT_EQ(out[i].color, Color(1, 2, 3, 4));
    }
}

using SoftEdgeTest = DrawingTest;

// A 40-pixel bar cut at 0.5 with a 4-pixel fade: 20 solid pixels, then the fade,
// whose texture range ends at u = 0.6.
TEST_F(SoftEdgeTest, LeadingPart) {
    Device().EnableTexturing(true);
    auto t = White(40, 8);
    Render::DrawTexturePartSoftEdge(t.get(), FPoint(0, 0), 0.5f, 4.0f);
    ExpectRgb(1, 4, 255, 255, 255);
    ExpectRgb(19, 4, 255, 255, 255);
    const int fading = Pixel(21, 4).r;
    EXPECT_GT(fading, 60);
    EXPECT_LT(fading, 230);
    EXPECT_GT(Pixel(20, 4).r, Pixel(23, 4).r);
    ExpectRgb(25, 4, 0, 0, 0);
}

TEST_F(SoftEdgeTest, TrailingPartAndEnds) {
    Device().EnableTexturing(true);
    auto t = White(40, 8);
    Render::DrawTextureRestSoftEdge(t.get(), FPoint(0, 0), 0.5f, 4.0f);
    ExpectRgb(38, 4, 255, 255, 255);
    ExpectRgb(20, 4, 255, 255, 255);
    EXPECT_LT(Pixel(16, 4).r, Pixel(19, 4).r);
    ExpectRgb(14, 4, 0, 0, 0);

    // Nothing at 0; the whole bar and no fade at 1.
    Render::DrawTexturePartSoftEdge(t.get(), FPoint(0, 20), 0.0f, 4.0f);
    ExpectRgb(1, 24, 0, 0, 0);
    Render::DrawTexturePartSoftEdge(t.get(), FPoint(0, 40), 1.0f, 4.0f);
    ExpectRgb(39, 44, 255, 255, 255);
    ExpectRgb(41, 44, 0, 0, 0);

    testsupport::ReportRecorder rec;
    Render::DrawTexturePartSoftEdge(t.get(), FPoint(0, 0), 1.5f, 0.0f);
    EXPECT_TRUE(rec.HasMessage("0.0f <= part && part <= 1.0f"));
    EXPECT_TRUE(rec.HasMessage("blurring > 0.0f"));
}

}  // namespace
