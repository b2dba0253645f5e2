// The width of glyph runs as the layout measures them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FontTestUtil.h"
#include "FreeType/FontInstanceFreeType.h"
#include "FreeType/MeasureGlyphs.h"
#include "Support/ReportRecorder.h"

using namespace freetype;

TEST(MeasureGlyphs, AdvancesKerningSpacingAndSpaces) {
    auto face = fonttest::OpenDejaVu();
    ASSERT_NE(face, nullptr);
    CFontInstanceFreeType font(face.get(), 30, 1.0f);
    std::vector<Glyph> av;
    const uint32_t text[] = {'A', 'V', ' '};
    font.ConvertToGlyphs(text, 3, av);
    const float a = font.GetGlyphAdvance(av[0]);
    const float v = font.GetGlyphAdvance(av[1]);
    const float kern = font.GetGlyphKerning(av[0], av[1]);
    ASSERT_LT(kern, 0.0f);

    EXPECT_FLOAT_EQ(MeasureGlyphs(&font, av.data(), 2, 1.5f), a + kern + 1.5f + v);
    // A trailing space adds its width and no letter spacing; an inner one adds both.
    EXPECT_FLOAT_EQ(MeasureGlyphs(&font, av.data(), 3, 1.5f),
                    a + kern + 1.5f + v + 1.5f + font.GetSpaceWidth());
    std::vector<Glyph> spaced = {av[2], av[0]};
    EXPECT_FLOAT_EQ(MeasureGlyphs(&font, spaced.data(), 2, 2.0f), font.GetSpaceWidth() + 2.0f + a);

    // Soft hyphens and joiners are invisible; an empty run is 0.
    std::vector<Glyph> hidden = {Glyph(USERGLYPH_SHY, false), Glyph(USERGLYPH_ZWJ, true)};
    EXPECT_EQ(MeasureGlyphs(&font, hidden.data(), 2, 3.0f), 0.0f);
    EXPECT_EQ(MeasureGlyphs(&font, av.data(), 0, 3.0f), 0.0f);

    // A tab counts as a space.
    std::vector<Glyph> tab = {Glyph(USERGLYPH_TAB, false), av[0]};
    EXPECT_FLOAT_EQ(MeasureGlyphs(&font, tab.data(), 2, 2.0f), font.GetSpaceWidth() + 2.0f + a);

    // Other user glyphs cannot be measured.
    testsupport::ReportRecorder rec;
    std::vector<Glyph> line = {Glyph(USERGLYPH_NEWLINE, false), av[0]};
    EXPECT_FLOAT_EQ(MeasureGlyphs(&font, line.data(), 2, 0.0f), a);
    EXPECT_TRUE(rec.HasMessage("Cannot use glyph: FFFFFF30"));
}
