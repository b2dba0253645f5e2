// The FreeType font instance on DejaVu faces: glyph conversion, runs, metrics,
// advances, kerning and glyph rendering with effects and bounded buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_ADVANCES_H

#include "FontTestUtil.h"
#include "FreeType/FontInstanceFreeType.h"
#include "RasterUtil.h"
#include "Support/ReportRecorder.h"
#include "Support/LogRecorder.h"

using namespace freetype;
using rastertest::At;

namespace {

// Each test opens the proportional face afresh and clears warnings. a_ and b_ are the two glyph
// buffers that RenderGlyph works between, each GLYPH_BUFFER_PIXELS long.
class FontInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        face_ = fonttest::OpenDejaVu();
        ASSERT_NE(face_, nullptr);
        testsupport::LogRecorder::Instance().Take(Log::WARN);
    }
    FT_Face Face() const { return face_->GetFace(); }
    // FreeType's glyph index for a code point, which a plain glyph is expected to carry.
    uint32_t Index(uint32_t c) const { return FT_Get_Char_Index(Face(), c); }

    // Converts into a fresh vector, since ConvertToGlyphs appends to whatever it is given.
    std::vector<Glyph> Convert(CFontInstanceFreeType& font, const std::vector<uint32_t>& cps) {
        std::vector<Glyph> glyphs;
        font.ConvertToGlyphs(cps.data(), static_cast<int>(cps.size()), glyphs);
        return glyphs;
    }

    std::unique_ptr<InMemFontReference> face_;
    std::vector<uint32_t> a_ = std::vector<uint32_t>(GLYPH_BUFFER_PIXELS);
    std::vector<uint32_t> b_ = std::vector<uint32_t>(GLYPH_BUFFER_PIXELS);
};

}  // namespace

TEST_F(FontInstanceTest, ConvertToGlyphsTable) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    const Glyph NL(USERGLYPH_NEWLINE, false);
    struct Case {
        std::vector<uint32_t> in;
        std::vector<Glyph> out;
    };
    // CR followed by LF makes one newline, and every other CR or LF makes one each, so LF CR and
    // CR CR LF both give two. Tab, space, no-break space, soft hyphen and zero-width joiner become
    // user glyphs, and the no-break space and joiner carry noBreak.
    const Case cases[] = {
        {{13, 10}, {NL}},
        {{13}, {NL}},
        {{10}, {NL}},
        {{10, 13}, {NL, NL}},
        {{13, 10, 13, 10}, {NL, NL}},
        {{13, 13, 10}, {NL, NL}},
        {{9}, {Glyph(USERGLYPH_TAB, false)}},
        {{32}, {Glyph(USERGLYPH_SPACE, false)}},
        {{160}, {Glyph(USERGLYPH_SPACE, true)}},
        {{173}, {Glyph(USERGLYPH_SHY, false)}},
        {{0x200D}, {Glyph(USERGLYPH_ZWJ, true)}},
        {{0x10FFFD}, {Glyph(0, false)}},  // not in the face: the missing glyph
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(font, c.in), c.out)
            << "first code point " << (c.in.empty() ? -1 : int(c.in[0]));
    }

    // Appends to what the vector already holds.
    std::vector<Glyph> glyphs = {Glyph(7, false)};
    const uint32_t ab[] = {'A', 'b'};
    // The glyph 7 already in the vector stays in front of the new glyphs.
    font.ConvertToGlyphs(ab, 2, glyphs);
    EXPECT_EQ(glyphs, (std::vector<Glyph>{Glyph(7, false), Glyph(Index('A'), false),
                                          Glyph(Index('b'), false)}));
}

TEST_F(FontInstanceTest, OnlyClosingPunctuationKeepsWithThePreviousWord) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    const std::u32string text = U"ab, cd.";
    // In "ab, cd." only the comma and the full stop come out marked noBreak.
    std::vector<Glyph> glyphs = Convert(font, std::vector<uint32_t>(text.begin(), text.end()));
    ASSERT_EQ(glyphs.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(glyphs[i].noBreak, text[i] == U',' || text[i] == U'.') << i;
    }
    // The flag changes nothing else: the comma keeps its own glyph index.
    EXPECT_EQ(glyphs[2].index, Index(','));

    // Closing marks in both ASCII and wide forms all keep with the preceding word.
    const std::u32string marks = U"!?:;%\u3001\u3002\u3005\u300D\u301C\uFF01\uFF1F\u201D\uFF0C";
    for (char32_t c : marks) {
        EXPECT_TRUE(Convert(font, {static_cast<uint32_t>(c)})[0].noBreak) << int(c);
    }
    // The literal's terminating zero is iterated too and skipped. Hyphen, brackets and quotes all
    // allow a break.
    for (char32_t c : U"-()\"'") {
        if (c != 0) {
            EXPECT_FALSE(Convert(font, {static_cast<uint32_t>(c)})[0].noBreak) << int(c);
        }
    }
}

TEST_F(FontInstanceTest, SplitIntoRunsHandsOverOneRun) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    int calls = 0;
    std::vector<uint32_t> got;
    std::string face = "unset";
    // The sink records the last run it was handed: its code points and the face override.
    TextRunSink sink = [&](const uint32_t* cps, int count, const std::string& override) {
        ++calls;
        got.assign(cps, cps + count);
        if (count == 0) {
            EXPECT_EQ(cps, nullptr);
        }
        face = override;
    };
    // Even empty text gives one call, with count 0, a null pointer and no override.
    font.SplitIntoRuns("", sink);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(face, "");

    // One-, two-, three- and four-byte UTF-8 sequences decode into one run of four code points.
    font.SplitIntoRuns("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", sink);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, (std::vector<uint32_t>{0x61, 0xE9, 0x20AC, 0x1F600}));
}

TEST_F(FontInstanceTest, LineMetricsComeFromTheFaceDesign) {
    CFontInstanceFreeType font(face_.get(), 24, 2.0f);  // the render scale plays no part
    // Each metric is the face's design value times the size over units per em. The descender is
    // negated so that it comes out positive.
    const float em = static_cast<float>(Face()->units_per_EM);
    EXPECT_FLOAT_EQ(font.GetLineHeight(), Face()->height * 24 / em);
    EXPECT_FLOAT_EQ(font.GetAscender(), Face()->ascender * 24 / em);
    EXPECT_FLOAT_EQ(font.GetDescender(), -(Face()->descender * 24) / em);
    EXPECT_GT(font.GetDescender(), 0.0f);
    EXPECT_FLOAT_EQ(font.GetBoundingTop(), Face()->bbox.yMax * 24 / em);
    EXPECT_FLOAT_EQ(font.GetBoundingHeight(), (Face()->bbox.yMax - Face()->bbox.yMin) * 24 / em);
}

// An advance matches the design advance scaled to size 20, whether the raster is drawn at scale 1
// or 2.
TEST_F(FontInstanceTest, AdvancesAreInLogicalPixelsAtEveryScale) {
    CFontInstanceFreeType one(face_.get(), 20, 1.0f);
    CFontInstanceFreeType two(face_.get(), 20, 2.0f);
    EXPECT_FLOAT_EQ(one.GetRenderScale(), 1.0f);
    EXPECT_FLOAT_EQ(two.GetRenderScale(), 2.0f);
    for (uint32_t c : {U'M', U'i', U'W', U'.'}) {
        FT_Fixed units = 0;
        ASSERT_EQ(FT_Get_Advance(Face(), Index(c), FT_LOAD_NO_SCALE, &units), 0);
        const float design = units * 20.0f / Face()->units_per_EM;
        const float a1 = one.GetCharAdvance(c);
        EXPECT_NEAR(a1, design, 0.05f) << char(c);
        EXPECT_NEAR(two.GetCharAdvance(c), a1, 0.05f) << char(c);
        // Cached per glyph index, whatever the no-break flag.
        EXPECT_EQ(one.GetGlyphAdvance(Glyph(Index(c), true)), a1);
    }

    // The space and hyphen indexes are the face's own glyphs for those characters.
    EXPECT_EQ(one.GetSpaceGlyphIndex(), Index(' '));
    EXPECT_EQ(one.GetHyphenGlyphIndex(), Index('-'));
    const float space = one.GetGlyphAdvance(Glyph(Index(' '), false));
    EXPECT_GT(space, 0.0f);
    EXPECT_FLOAT_EQ(one.GetSpaceWidth(), space);
    // The factor multiplies the space advance, here by 1.5.
    one.SetSpaceWidthFactor(1.5f);
    EXPECT_FLOAT_EQ(one.GetSpaceWidth(), space * 1.5f);

    // A user glyph has no advance of its own.
    EXPECT_EQ(one.GetGlyphAdvance(Glyph(USERGLYPH_ZWJ, true)), 0.0f);
}

TEST_F(FontInstanceTest, KerningOnlyWhereTheFaceHasIt) {
    // The proportional face has kerning; A before V pulls together at size 40 by between 0.5 and
    // 10 pixels.
    ASSERT_TRUE(FT_HAS_KERNING(Face()));
    CFontInstanceFreeType font(face_.get(), 40, 2.0f);
    const float av = font.GetCharKerning('A', 'V');
    EXPECT_LT(av, -0.5f);
    EXPECT_GT(av, -10.0f);
    // Neither glyph's noBreak flag changes the kerning.
    EXPECT_EQ(font.GetGlyphKerning(Glyph(Index('A'), false), Glyph(Index('V'), true)), av);
    // Kerning scales with the size and not with the render scale.
    CFontInstanceFreeType small(face_.get(), 20, 1.0f);
    // Size 20 at scale 1 gives half the kerning of size 40 at scale 2.
    EXPECT_NEAR(small.GetCharKerning('A', 'V'), av / 2, 0.05f);

    auto mono = fonttest::OpenDejaVu("DejaVuSansMono.ttf");
    ASSERT_NE(mono, nullptr);
    ASSERT_FALSE(FT_HAS_KERNING(mono->GetFace()));
    CFontInstanceFreeType fixed(mono.get(), 40, 1.0f);
    // The monospaced face has no kerning, so the pair gives 0.
    EXPECT_EQ(fixed.GetCharKerning('A', 'V'), 0.0f);
}

TEST_F(FontInstanceTest, FreeFormsForwardToTheInstance) {
    CFontInstanceFreeType font(face_.get(), 40, 1.0f);
    font.SetSpaceWidthFactor(1.5f);
    EXPECT_EQ(GetCharAdvance(&font, 'W'), font.GetCharAdvance('W'));
    EXPECT_LT(GetCharKerning(&font, 'A', 'V'), 0.0f);
    EXPECT_EQ(GetCharKerning(&font, 'A', 'V'), font.GetCharKerning('A', 'V'));
    const Glyph a(Index('A'), false), v(Index('V'), false);
    EXPECT_EQ(GetGlyphKerning(&font, a, v), font.GetGlyphKerning(a, v));
    EXPECT_EQ(GetSpaceWidth(&font), font.GetSpaceWidth());
    EXPECT_GT(GetDescender(&font), 0.0f);
    EXPECT_EQ(GetDescender(&font), font.GetDescender());
    EXPECT_EQ(GetBoundingHeight(&font), font.GetBoundingHeight());
    // CR and LF merge, so four code points give three glyphs.
    const uint32_t text[] = {'a', 13, 10, 173};
    std::vector<Glyph> free, method;
    ConvertToGlyphs(&font, text, 4, free);
    font.ConvertToGlyphs(text, 4, method);
    ASSERT_EQ(free.size(), 3u);
    for (size_t i = 0; i < free.size(); ++i) {
        EXPECT_EQ(free[i].index, method[i].index);
    }
    // An effect added through the free form runs like one added directly.
    std::unique_ptr<FontEffect> skew(CreateSkew(0.3f));
    // Two instances: one gets the effect through the free AddEffect and the other through the
    // method.
    CFontInstanceFreeType skewed(face_.get(), 20, 1.0f), direct(face_.get(), 20, 1.0f);
    AddEffect(&skewed, skew.get());
    direct.AddEffect(skew.get());
    const Glyph o(Index('o'), false);
    const GlyphRaster viaFree = skewed.RenderGlyph(o, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    // The first raster is copied out because the next render reuses a_ and b_.
    const std::vector<uint32_t> freePixels(viaFree.image,
                                           viaFree.image + viaFree.width * viaFree.height);
    const GlyphRaster viaMethod = direct.RenderGlyph(o, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    ASSERT_EQ(viaFree.width, viaMethod.width);
    EXPECT_EQ(freePixels,
              std::vector<uint32_t>(viaMethod.image,
                                    viaMethod.image + viaMethod.width * viaMethod.height));
    CFontInstanceFreeType plain(face_.get(), 20, 1.0f);
    // Without the skew the width differs, so the effect really ran.
    EXPECT_NE(plain.RenderGlyph(o, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS).width, viaFree.width);
}

TEST_F(FontInstanceTest, RenderGlyphWithoutEffects) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    font.SetColor(Color(10, 200, 30, 255));
    const GlyphRaster r =
        font.RenderGlyph(Glyph(Index('H'), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    // With no effect the coverage is drawn into the first buffer, and the second is handed back
    // unused.
    EXPECT_EQ(r.image, a_.data());
    EXPECT_EQ(r.spare, b_.data());
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    ASSERT_GT(r.width, 8);
    ASSERT_GT(r.height, 12);
    EXPECT_EQ(r.top, r.height);  // 'H' stands on the baseline
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.left, 3);
    EXPECT_NEAR(r.advanceX, font.GetCharAdvance('H'), 1.0f);
    EXPECT_EQ(r.advanceY, 0.0f);
    // The left stem covers the whole height; pixels are the colour with coverage
    // as alpha.
    int covered = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const Color c = At(r.image, r.width, x, y);
            // Every pixel, covered or not, carries the set colour; coverage goes only into alpha.
            EXPECT_EQ(c.red, 10);
            EXPECT_EQ(c.green, 200);
            covered += c.alpha == 255;
        }
    }
    // Needs more than two full-height columns of opaque pixels, which the two stems supply.
    EXPECT_GT(covered, 2 * r.height);

    // Twice the render scale gives a raster about twice as large.
    CFontInstanceFreeType big(face_.get(), 20, 2.0f);
    const GlyphRaster r2 =
        big.RenderGlyph(Glyph(Index('H'), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    // At render scale 2 the raster height and advance come out about doubled, measured in raster
    // pixels.
    EXPECT_NEAR(r2.height, 2 * r.height, 2);
    EXPECT_NEAR(r2.advanceX, 2 * r.advanceX, 1.0f);
    EXPECT_FLOAT_EQ(r2.scale, 2.0f);
}

TEST_F(FontInstanceTest, EffectsRunInOrderAndMoveTheOrigin) {
    CFontInstanceFreeType plain(face_.get(), 20, 1.0f);
    const GlyphRaster base =
        plain.RenderGlyph(Glyph(Index('o'), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    std::vector<uint32_t> glyph(base.image, base.image + base.width * base.height);

    // A black shadow 2 pixels away with blur 1.
    DropShadowDescription shadow;
    shadow.distance = 2;
    shadow.blurX = 1;
    shadow.color = Color(0, 0, 0, 255);
    std::unique_ptr<FontEffect> first(CreateDropShadow(shadow));
    std::unique_ptr<FontEffect> second(CreateSkew(0.3f));
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    font.AddEffect(first.get());
    const GlyphRaster one =
        font.RenderGlyph(Glyph(Index('o'), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    // blurX 1 and distance 2: the shadow reaches from 1 to 3 columns right.
    EXPECT_EQ(one.image, b_.data());
    // One effect pass writes into the other buffer, so the result is in b_ and a_ is the spare.
    EXPECT_EQ(one.spare, a_.data());
    // Width grows by the distance 2 plus the blur 1, while the glyph's origin stays put.
    EXPECT_EQ(one.width, base.width + 3);
    EXPECT_EQ(one.height, base.height);
    EXPECT_EQ(one.left, base.left);
    EXPECT_EQ(one.top, base.top);
    // The glyph's own opaque pixels stay where they were.
    for (int y = 0; y < base.height; ++y) {
        for (int x = 0; x < base.width; ++x) {
            if (rastertest::Unpack(glyph[y * base.width + x]).alpha == 255) {
                // With no colour set, the glyph is drawn white over the shadow.
                EXPECT_EQ(At(one.image, one.width, x, y), rastertest::kWhite);
            }
        }
    }

    // The skew runs after the shadow, on the shadow's output.
    font.AddEffect(second.get());
    const GlyphRaster two =
        font.RenderGlyph(Glyph(Index('o'), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    // A second pass swaps the buffers back, so the result is in a_ again.
    EXPECT_EQ(two.image, a_.data());
    // The skew widens by sin(0.3) * height rounded up; for a 15-row raster that is 0.2955 * 15 =
    // 4.43, so 5 columns.
    EXPECT_EQ(two.width, one.width + static_cast<int>(std::ceil(std::sin(0.3f) * one.height)));
    EXPECT_EQ(two.left, one.left);
}

// The gradient is laid against the baseline. A row at a given height above it should show the same
// colour in any glyph, and at the matching doubled height at render scale 2.
TEST_F(FontInstanceTest, GradientBandIsTheSameForEveryGlyphAndScale) {
    GradientDescription description;
    description.count = 2;
    description.ratios[0] = 0.0f;
    description.ratios[1] = 1.0f;
    description.colors[0] = Color(255, 0, 0, 255);
    description.colors[1] = Color(0, 0, 255, 255);
    std::unique_ptr<FontEffect> gradient(CreateGradientFill(description));

    // The red share of the row that lies `height` pixels above the baseline.
    auto redAt = [&](float scale, uint32_t c, int height) {
        CFontInstanceFreeType font(face_.get(), 40, scale);
        font.AddEffect(gradient.get());
        const GlyphRaster r =
            font.RenderGlyph(Glyph(Index(c), false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
        // r.top is the baseline's distance below the raster top, so this row lies height pixels
        // above the baseline.
        const int row = r.top - height;
        EXPECT_GE(row, 0);
        EXPECT_LT(row, r.height);
        // Reads the red share of the first fully covered pixel in the row.
        for (int x = 0; x < r.width; ++x) {
            const Color px = At(r.image, r.width, x, row);
            if (px.alpha == 255) {
                return static_cast<int>(px.red);
            }
        }
        ADD_FAILURE() << "no opaque pixel in row " << row;
        return -1;
    };
    const int atBaseline = redAt(1.0f, 'H', 1);
    EXPECT_NEAR(redAt(1.0f, 'x', 1), atBaseline, 1);
    EXPECT_NEAR(redAt(1.0f, 'H', 20), redAt(1.0f, 'l', 20), 1);
    // 28 pixels up, near the top, the red exceeds the baseline's by more than 40.
    EXPECT_GT(redAt(1.0f, 'H', 28), atBaseline + 40);  // redder towards the top
    // At render scale 2 the same heights (twice the pixels) show the same colours.
    EXPECT_NEAR(redAt(2.0f, 'H', 2), atBaseline, 8);
    // Scale 2 doubles the pixel heights; the tolerance of 8 allows for the finer rows.
    EXPECT_NEAR(redAt(2.0f, 'H', 40), redAt(1.0f, 'H', 20), 8);
}

// maxPixels limits the raster area; a larger raster renders nothing and logs one warning.
TEST_F(FontInstanceTest, RastersThatDoNotFitAreRefused) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    const Glyph h(Index('H'), false);
    const GlyphRaster fits = font.RenderGlyph(h, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    const size_t area = static_cast<size_t>(fits.width) * fits.height;
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());

    // The coverage itself does not fit.
    GlyphRaster r = font.RenderGlyph(h, a_.data(), b_.data(), area - 1);
    // One pixel short of the plain glyph's area is refused, while exactly the area is accepted.
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN).size(), 1u);
    EXPECT_EQ(font.RenderGlyph(h, a_.data(), b_.data(), area).width, fits.width);

    // An effect grows it beyond the buffers.
    DropShadowDescription wide;
    // Blurs of 40000 grow the raster far past the buffers.
    wide.blurX = 40000;
    wide.blurY = 40000;
    std::unique_ptr<FontEffect> blur(CreateDropShadow(wide));
    CFontInstanceFreeType blurred(face_.get(), 20, 1.0f);
    blurred.AddEffect(blur.get());
    r = blurred.RenderGlyph(h, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN).size(), 1u);

    // A large size whose glyphs outgrow the buffers, and a size FreeType refuses
    // (which must not render at the size another instance left on the face).
    for (int size : {600, 3000}) {
        // Size 600 renders too large and size 3000 is refused by FreeType. The instance must not
        // fall back to a size another instance left set on the shared face.
        CFontInstanceFreeType huge(face_.get(), size, 1.0f);
        r = huge.RenderGlyph(h, a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
        EXPECT_EQ(r.width, 0) << size;
        EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN).size(), 1u) << size;
    }
    CFontInstanceFreeType refused(face_.get(), 3000, 1.0f);
    // At a refused size the advance is 0.
    EXPECT_EQ(refused.GetCharAdvance('H'), 0.0f);
}

TEST_F(FontInstanceTest, UnloadableGlyphIsReported) {
    CFontInstanceFreeType font(face_.get(), 20, 1.0f);
    testsupport::ReportRecorder rec;
    // The tab user glyph is not a glyph in the face, so loading it fails a check reported as error
    // == 0.
    font.RenderGlyph(Glyph(USERGLYPH_TAB, false), a_.data(), b_.data(), GLYPH_BUFFER_PIXELS);
    EXPECT_TRUE(rec.HasMessage("error == 0"));
}

TEST(FontReference, BytesFreeTypeCannotOpenGiveNoFace) {
    freetype::InitFreeTypeLibrary();
    std::vector<uint8_t> junk(4096, 0x5A);
    // Repeated bytes, no bytes, and the first 100 bytes of a real face each give no reference.
    EXPECT_EQ(InMemFontReference::Open(junk), nullptr);
    EXPECT_EQ(InMemFontReference::Open({}), nullptr);
    std::vector<uint8_t> truncated = fonttest::ReadFontBytes("DejaVuSans.ttf");
    ASSERT_GT(truncated.size(), 1000u);
    truncated.resize(100);
    EXPECT_EQ(InMemFontReference::Open(truncated), nullptr);

    // An instance over a reference without a face is an empty font.
    InMemFontReference empty(junk);
    // Constructed directly over junk, the reference exists but holds no face.
    EXPECT_EQ(empty.GetFace(), nullptr);
    CFontInstanceFreeType font(&empty, 20, 1.0f);
    std::vector<Glyph> glyphs;
    const uint32_t text[] = {'A', ' '};
    font.ConvertToGlyphs(text, 2, glyphs);
    // Without a face 'A' maps to glyph 0, while the space still becomes its user glyph.
    EXPECT_EQ(glyphs, (std::vector<Glyph>{Glyph(0, false), Glyph(USERGLYPH_SPACE, false)}));
    EXPECT_EQ(font.GetLineHeight(), 0.0f);
    EXPECT_EQ(font.GetCharAdvance('A'), 0.0f);
    EXPECT_EQ(font.GetCharKerning('A', 'V'), 0.0f);
    std::vector<uint32_t> a(16), b(16);
    // Line height, advance, kerning and render width all come out 0.
    EXPECT_EQ(font.RenderGlyph(Glyph(1, false), a.data(), b.data(), 16).width, 0);
}
