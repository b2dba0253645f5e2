// The glyph atlas on the headless GL device: placement and padding of rasters,
// texture coordinates and quads at scale 1 and 2, the lookup cache, reset, a full
// atlas and empty rasters, and the uploaded texels.
#include <gtest/gtest.h>

#include <vector>

#include "FreeType/FontGlyphAtlasTexture.h"
#include "RasterUtil.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"

using namespace freetype;
using namespace rastertest;

namespace {

// A font whose every glyph is one solid raster of a set size.
class BlockFont : public FontInstance {
public:
    BlockFont(int width, int height, float scale, Color color = kRed)
        : width_(width), height_(height), scale_(scale), color_(color) {}

    int renders = 0;

    void SetColor(Color) override {}
    void AddEffect(FontEffect*) override {}
    float GetBoundingHeight() override { return 0; }
    float GetBoundingTop() override { return 0; }
    float GetLineHeight() override { return 0; }
    float GetAscender() override { return 0; }
    float GetDescender() override { return 0; }
    float GetGlyphAdvance(Glyph) override { return 0; }
    float GetCharAdvance(uint32_t) override { return 0; }
    float GetGlyphKerning(Glyph, Glyph) override { return 0; }
    float GetCharKerning(uint32_t, uint32_t) override { return 0; }
    float GetSpaceWidth() override { return 0; }
    void SetSpaceWidthFactor(float) override {}
    uint32_t GetSpaceGlyphIndex() override { return 0; }
    uint32_t GetHyphenGlyphIndex() override { return 0; }
    void SplitIntoRuns(const std::string&, const TextRunSink&) override {}
    void ConvertToGlyphs(const uint32_t*, int, std::vector<Glyph>&) override {}
    GlyphRaster RenderGlyph(Glyph, uint32_t* a, uint32_t* b, size_t capacity) override {
        ++renders;
        GlyphRaster r;
        r.image = a;
        r.spare = b;
        r.scale = scale_;
        r.left = 3;
        r.top = 9;
        r.advanceX = 11.0f * scale_;
        if (static_cast<size_t>(width_) * height_ > capacity) {
            return r;
        }
        r.width = width_;
        r.height = height_;
        for (int i = 0; i < width_ * height_; ++i) {
            a[i] = Pack(color_);
        }
        return r;
    }

private:
    int width_, height_;
    float scale_;
    Color color_;
};

class GlyphAtlasTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(testsupport::BindHeadlessDevice(16, 16)); }
    void TearDown() override { testsupport::GLDevice().ReleaseWindowGL(); }

    // The atlas texture's texels, row 0 first.
    static std::vector<Color> Texels(FontGlyphAtlasTexture& atlas) {
        const std::vector<uint8_t> rgba = testsupport::ReadTexels(
            atlas.GetTexture()->GetHandle(), atlas.GetWidth(), atlas.GetHeight());
        std::vector<Color> texels;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            texels.push_back(Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
        }
        return texels;
    }
};

}  // namespace

TEST_F(GlyphAtlasTest, RasterIsPaddedPackedAndDescribed) {
    FontGlyphAtlasTexture atlas(64, 64);
    BlockFont font(10, 12, 1.0f);
    const AtlasGlyph* g = atlas.GetGlyph(&font, Glyph(5, false));
    ASSERT_NE(g, nullptr);
    // A 14 x 16 rectangle at the top left; the quad is 12 x 14 and starts one texel in.
    EXPECT_FLOAT_EQ(g->uStart, 1 / 64.0f);
    EXPECT_FLOAT_EQ(g->vStart, 1 / 64.0f);
    EXPECT_FLOAT_EQ(g->uEnd, 13 / 64.0f);
    EXPECT_FLOAT_EQ(g->vEnd, 15 / 64.0f);
    EXPECT_FLOAT_EQ(g->width, 12.0f);
    EXPECT_FLOAT_EQ(g->height, 14.0f);
    EXPECT_FLOAT_EQ(g->bearingX, 2.0f);
    EXPECT_FLOAT_EQ(g->bearingY, 10.0f);
    EXPECT_FLOAT_EQ(g->advanceX, 11.0f);

    // The next glyph lies outside the first one's 14 x 16 rectangle.
    const AtlasGlyph* next = atlas.GetGlyph(&font, Glyph(6, false));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->uStart >= 15 / 64.0f || next->vStart >= 17 / 64.0f);

    // The texels: the glyph two pixels in, its border transparent with the glyph's
    // colour bled one pixel out.
    const std::vector<Color> texels = Texels(atlas);
    auto at = [&](int x, int y) { return texels[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(2, 2), kRed);
    EXPECT_EQ(at(11, 13), kRed);
    EXPECT_EQ(at(1, 5), Color(255, 0, 0, 0));
    EXPECT_EQ(at(0, 5), Color(0, 0, 0, 0));
    EXPECT_EQ(at(12, 5), Color(255, 0, 0, 0));
    EXPECT_EQ(at(13, 5).alpha, 0);
}

TEST_F(GlyphAtlasTest, ScaleTwoHalvesTheQuad) {
    FontGlyphAtlasTexture atlas(64, 64);
    BlockFont font(10, 12, 2.0f);
    const AtlasGlyph* g = atlas.GetGlyph(&font, Glyph(1, false));
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->width, 6.0f);
    EXPECT_FLOAT_EQ(g->height, 7.0f);
    EXPECT_FLOAT_EQ(g->bearingX, 1.0f);
    EXPECT_FLOAT_EQ(g->bearingY, 5.0f);
    EXPECT_FLOAT_EQ(g->advanceX, 11.0f);
}

TEST_F(GlyphAtlasTest, EntriesAreCachedUntilReset) {
    FontGlyphAtlasTexture atlas(64, 64);
    BlockFont font(10, 12, 1.0f), other(10, 12, 1.0f);
    const AtlasGlyph* first = atlas.GetGlyph(&font, Glyph(7, false));
    EXPECT_EQ(atlas.GetGlyph(&font, Glyph(7, true)), first);  // the flag is not in the key
    EXPECT_EQ(font.renders, 1);
    ASSERT_NE(atlas.GetGlyph(&other, Glyph(7, false)), first);  // nor is another font
    EXPECT_EQ(other.renders, 1);

    atlas.Reset();
    const AtlasGlyph* again = atlas.GetGlyph(&other, Glyph(7, false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(other.renders, 2);
    EXPECT_FLOAT_EQ(again->uStart, 1 / 64.0f);  // from the top left again
    EXPECT_FLOAT_EQ(again->vStart, 1 / 64.0f);
}

TEST_F(GlyphAtlasTest, FreeFormsForwardToTheAtlas) {
    FontGlyphAtlasTexture atlas(64, 64);
    BlockFont font(10, 12, 1.0f);
    const AtlasGlyph* first = freetype::GetGlyph(&atlas, &font, Glyph(7, false));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(atlas.GetGlyph(&font, Glyph(7, false)), first);
    EXPECT_EQ(font.renders, 1);
    freetype::Reset(&atlas);
    EXPECT_NE(freetype::GetGlyph(&atlas, &font, Glyph(7, false)), nullptr);
    EXPECT_EQ(font.renders, 2);
}

TEST_F(GlyphAtlasTest, FullAtlasAnswersNullUntilReset) {
    FontGlyphAtlasTexture atlas(32, 32);
    BlockFont font(10, 12, 1.0f);
    int placed = 0;
    uint32_t index = 0;
    while (atlas.GetGlyph(&font, Glyph(index++, false)) != nullptr) {
        ASSERT_LT(++placed, 100);
    }
    EXPECT_GE(placed, 2);  // 14 x 16 rectangles in 32 x 32
    EXPECT_LE(placed, 4);
    EXPECT_EQ(atlas.GetGlyph(&font, Glyph(index - 1, false)), nullptr);  // nothing stored
    atlas.Reset();
    EXPECT_NE(atlas.GetGlyph(&font, Glyph(index - 1, false)), nullptr);
}

TEST_F(GlyphAtlasTest, EmptyRastersGetAnEmptyQuadAndUseNoRoom) {
    FontGlyphAtlasTexture atlas(32, 32);
    BlockFont blank(0, 0, 1.0f);
    const AtlasGlyph* g = atlas.GetGlyph(&blank, Glyph(3, false));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 0.0f);
    EXPECT_EQ(g->height, 0.0f);
    EXPECT_FLOAT_EQ(g->advanceX, 11.0f);
    EXPECT_EQ(atlas.GetGlyph(&blank, Glyph(3, false)), g);
    EXPECT_EQ(blank.renders, 1);

    // A raster whose padding would overflow the working buffers is stored the same way.
    BlockFont wide(65536, 1, 1.0f);
    g = atlas.GetGlyph(&wide, Glyph(1, false));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 0.0f);
    BlockFont fits(14, 16, 1.0f);
    EXPECT_NE(atlas.GetGlyph(&fits, Glyph(1, false)), nullptr);
}
