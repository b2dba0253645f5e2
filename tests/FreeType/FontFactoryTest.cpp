// The font-instance factory: font files through the virtual file system with their
// fallbacks, which styles share an instance, and JSON effect descriptions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FontFolder.h"
#include "FreeType/FontFactory.h"
#include "FreeType/Text.h"
#include "FreeType/TextRenderCache.h"
#include "Support/ReportRecorder.h"
#include "Support/LogRecorder.h"

using namespace freetype;

namespace {

// Only face and size are set and every other field keeps its default, so the sharing cases can
// change one field at a time.
TextStyle Style(const std::string& face, float size = 12.0f) {
    TextStyle s;
    s.face = face;
    s.size = size;
    return s;
}

// DejaVu Sans Mono gives every glyph one advance; DejaVu Sans does not.
bool IsMono(FontInstance* font) {
    // Lets a test tell which of the two faces a lookup opened.
    return font->GetCharAdvance('i') == font->GetCharAdvance('W');
}

TEST(FontFiles, FoundAsWrittenThenNormalisedThenTheDefault) {
    fonttest::FontFolder folder;
    folder.Add("Arial.ttf", "DejaVuSans.ttf");
    folder.Add("Exact Face.ttf", "DejaVuSansMono.ttf");
    folder.Add("second_face-2.ttf", "DejaVuSansMono.ttf");
    // Clears earlier errors so that the emptiness check below sees only these two lookups.
    testsupport::LogRecorder::Instance().Take(Log::ERROR);

    FontInstance* exact = GetFontInstance(Style("Exact Face"));
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(IsMono(exact));

    // Capitals lower-cased, the space an underscore, other bytes dropped.
    EXPECT_EQ(NormalizeFontName("Second Face-2!"), "second_face-2");
    // No file matches the name as written, so this face is found under the normalised name without
    // logging an error.
    FontInstance* normalised = GetFontInstance(Style("Second Face-2!"));
    ASSERT_NE(normalised, nullptr);
    EXPECT_TRUE(IsMono(normalised));
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::ERROR).empty());

    // Neither name exists, so the default opens the proportional face, and the error names the
    // normalised file.
    FontInstance* fallback = GetFontInstance(Style("Nowhere Face"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(IsMono(fallback));
    EXPECT_THAT(testsupport::LogRecorder::Instance().Take(Log::ERROR),
                testing::Contains(testing::HasSubstr("Font file not found: nowhere_face.ttf")));
}

TEST(FontFiles, NoFileAndNoDefaultGivesNoInstanceEveryTime) {
    fonttest::FontFolder folder;
    // Two rounds: a lookup with no file and no default is not remembered, so each round reports
    // and logs again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        testsupport::ReportRecorder rec;
        EXPECT_EQ(GetFontInstance(Style("Lost Face")), nullptr);
        EXPECT_TRUE(rec.HasMessage("File not found: Arial.ttf"));
        EXPECT_THAT(testsupport::LogRecorder::Instance().Take(Log::ERROR),
                    testing::Contains(testing::HasSubstr("Font file not found: lost_face.ttf")));
    }
    // A file that is no font opens nothing.
    folder.dir.Write("font/Broken.ttf", "not a font");
    // The file exists, but FreeType cannot open it as a face.
    EXPECT_EQ(GetFontInstance(Style("Broken")), nullptr);

    testsupport::ReportRecorder rec;
    // A name beginning with System. is refused on this platform and reported.
    EXPECT_EQ(GetFontInstance(Style("System.Arial")), nullptr);
    EXPECT_TRUE(rec.HasMessage("System fonts doesn't supported on platform"));
}

TEST(FontInstances, SharedOnlyByStylesThatRenderAlike) {
    fonttest::FontFolder folder;
    folder.Add("ShareFace.ttf");
    const std::string skew10 = "{\"type\":\"skew\",\"angle\":10}";
    const std::string skew20 = "{\"type\":\"skew\",\"angle\":20}";

    TextStyle base = Style("ShareFace");
    FontInstance* a = GetFontInstance(base);
    ASSERT_NE(a, nullptr);

    // Letter spacing, line interval, alignment and word breaking only affect layout, so they do
    // not split the instance.
    TextStyle layoutOnly = base;
    layoutOnly.letterSpacing = 3;
    layoutOnly.lineInterval = 2;
    layoutOnly.align = 3;
    layoutOnly.wordBreak = 1;
    EXPECT_EQ(GetFontInstance(layoutOnly), a);
    TextStyle sameRounded = base;
    // 12.4 rounds to the same pixel size, 12, as the base style.
    sameRounded.size = 12.4f;
    EXPECT_EQ(GetFontInstance(sameRounded), a);

    TextStyle alpha = base;
    // A different colour alpha changes the rendered pixels, so it gets an instance of its own.
    alpha.color.alpha = 10;
    FontInstance* translucent = GetFontInstance(alpha);
    EXPECT_NE(translucent, a);

    // Each style measures spaces with its own factor.
    TextStyle wide = base;
    // A space factor of 2 doubles the reported space width.
    wide.spaceWidth = 2;
    FontInstance* wideSpaces = GetFontInstance(wide);
    ASSERT_NE(wideSpaces, nullptr);
    EXPECT_FLOAT_EQ(wideSpaces->GetSpaceWidth(), 2.0f * a->GetSpaceWidth());

    // Same pixel size at another scale: different logical metrics.
    TextStyle half = base;
    // Size 6 at scale 2 renders 12 pixels like the base. Metrics are in logical pixels, though, so
    // W advances about half as far.
    half.size = 6;
    half.scale = 2;
    FontInstance* scaled = GetFontInstance(half);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled, a);
    EXPECT_LT(scaled->GetCharAdvance('W'), a->GetCharAdvance('W'));

    // Effect lists in another order or with a repeat are other lists.
    TextStyle one = base, two = base, swapped = base, twice = base;
    // Five effect lists: none, one skew, two skews in each order, and one skew twice. Every pair
    // of them must give different instances.
    one.effects = {skew10};
    two.effects = {skew10, skew20};
    swapped.effects = {skew20, skew10};
    twice.effects = {skew10, skew10};
    std::vector<FontInstance*> all = {a, GetFontInstance(one), GetFontInstance(two),
                                      GetFontInstance(swapped), GetFontInstance(twice)};
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i], nullptr);
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_NE(all[i], all[j]) << i << " " << j;
        }
    }
    // The effects hash depends on order, and a repeated effect is not collapsed into one.
    EXPECT_NE(MakeFontInstanceKey(two, 1.0f).effectsHash,
              MakeFontInstanceKey(swapped, 1.0f).effectsHash);
    EXPECT_NE(MakeFontInstanceKey(twice, 1.0f).effectsHash,
              MakeFontInstanceKey(base, 1.0f).effectsHash);
    // Looking up the same style again returns the remembered instance.
    EXPECT_EQ(GetFontInstance(two), all[2]);
}

TEST(FontInstances, BadEffectDescriptionGivesNoInstanceAndIsNotRemembered) {
    fonttest::FontFolder folder;
    folder.Add("EffectFace.ttf");
    TextStyle s = Style("EffectFace");
    // The second description is cut short, so the instance is refused with exactly one report. The
    // second round reports again because the failure is not remembered.
    s.effects = {"{\"type\":\"skew\",\"angle\":10}", "{\"type\":"};
    for (int attempt = 0; attempt < 2; ++attempt) {
        testsupport::ReportRecorder rec;
        EXPECT_EQ(GetFontInstance(s), nullptr);
        EXPECT_EQ(rec.Count(), 1);
    }
    // Anchors 3 with two ratios and three colours is refused, and the report names the anchor
    // count.
    s.effects = {"{\"type\":\"gradient\",\"anchors\":3,\"ratios\":[0,1],\"colors\":[1,2,3]}"};
    testsupport::ReportRecorder rec;
    EXPECT_EQ(GetFontInstance(s), nullptr);
    EXPECT_TRUE(rec.HasMessage("Gradient anchors out of range: 3"));
}

TEST(EffectDescriptions, ReadAsTheFontElementsWriteThem) {
    EffectDescription d;
    ASSERT_TRUE(
        ReadEffectDescription("{\"type\":\"shadow\",\"blurX\":5,\"blurY\":4,\"angle\":45,"
                              "\"offset\":3,\"strength\":1,\"color\":4278190080,"
                              "\"alpha\":0.5}",
                              d));
    EXPECT_EQ(d.kind, EffectDescription::Shadow);
    // The written blurs 5 and 4 both read back as 2.
    EXPECT_EQ(d.shadow.blurX, 2);
    EXPECT_EQ(d.shadow.blurY, 2);
    EXPECT_EQ(d.shadow.distance, 3);
    // 45 degrees is stored in radians, about 0.785.
    EXPECT_NEAR(d.shadow.angle, 0.785f, 0.001f);
    EXPECT_FLOAT_EQ(d.shadow.strength, 1.0f);
    // Colour 0xFF000000 is black. Its alpha comes from the alpha field, 0.5 * 255 = 127.5 rounded
    // to 128, and not from the colour's top byte.
    EXPECT_EQ(d.shadow.color, Color(0, 0, 0, 128));
    // inner reads as false when the description does not give it.
    EXPECT_FALSE(d.shadow.inner);

    // Opaque red and opaque blue as 0xAARRGGBB.
    ASSERT_TRUE(
        ReadEffectDescription("{\"type\":\"gradient\",\"anchors\":2,\"ratios\":[0,1],"
                              "\"colors\":[4294901760,4278190335]}",
                              d));
    EXPECT_EQ(d.kind, EffectDescription::Gradient);
    ASSERT_EQ(d.gradient.count, 2);
    EXPECT_EQ(d.gradient.colors[0], Color(255, 0, 0, 255));
    EXPECT_EQ(d.gradient.colors[1], Color(0, 0, 255, 255));
    EXPECT_FLOAT_EQ(d.gradient.ratios[1], 1.0f);
    // A complete gradient description makes an effect.
    EXPECT_NE(CreateEffect(d), nullptr);

    ASSERT_TRUE(ReadEffectDescription("{\"type\":\"skew\",\"angle\":180}", d));
    EXPECT_EQ(d.kind, EffectDescription::Skew);
    // 180 degrees reads back as pi radians.
    EXPECT_NEAR(d.skewAngle, 3.141592f, 1e-5f);

    ASSERT_TRUE(ReadEffectDescription("{\"type\":\"glow\",\"blur\":3}", d));
    // An unknown type still reads successfully, but its kind stays None, and None makes no effect.
    EXPECT_EQ(d.kind, EffectDescription::None);
    EXPECT_EQ(CreateEffect(d), nullptr);
}

TEST(EffectDescriptions, WrongTypesAndBoundsAreReported) {
    EffectDescription d;
    {
        testsupport::ReportRecorder rec;
        // A string angle is reported as a type mismatch, yet the read succeeds with the angle left
        // at 0.
        ASSERT_TRUE(ReadEffectDescription("{\"type\":\"skew\",\"angle\":\"ten\"}", d));
        EXPECT_TRUE(rec.HasMessage("type mismatch! call is<type>() before get<type>()"));
        EXPECT_EQ(d.skewAngle, 0.0f);
    }
    // A top-level array, cut-short JSON, zero anchors, 257 anchors, fewer ratios than anchors, and
    // colours that are not an array. Each must be refused with at least one report.
    const char* rejected[] = {
        "[1,2]",
        "{\"type\":\"shadow\"",
        "{\"type\":\"gradient\",\"anchors\":0,\"ratios\":[],\"colors\":[]}",
        "{\"type\":\"gradient\",\"anchors\":257,\"ratios\":[0],\"colors\":[0]}",
        "{\"type\":\"gradient\",\"anchors\":2,\"ratios\":[0],\"colors\":[1,2]}",
        "{\"type\":\"gradient\",\"anchors\":2,\"ratios\":[0,1],\"colors\":3}",
    };
    for (const char* json : rejected) {
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(ReadEffectDescription(json, d)) << json;
        EXPECT_GE(rec.Count(), 1) << json;
    }
}

// 1e400 and -1e999 lie beyond double. The read must report them and return false rather than
// throw, and d keeps kind None even after its type field was read.
TEST(EffectDescriptions, NumbersBeyondDoubleAreReportedNotThrown) {
    const char* descriptions[] = {
        "1e400",
        "{\"type\":\"skew\",\"angle\":1e400}",
        "{\"type\":\"shadow\",\"blurX\":5,\"blurY\":4,\"angle\":45,\"offset\":-1e999,"
        "\"strength\":1,\"color\":0,\"alpha\":1}",
    };
    for (const char* json : descriptions) {
        SCOPED_TRACE(json);
        EffectDescription d;
        testsupport::ReportRecorder rec;
        bool read = true;
        EXPECT_NO_THROW(read = ReadEffectDescription(json, d));
        EXPECT_FALSE(read);
        EXPECT_EQ(d.kind, EffectDescription::None);
        EXPECT_TRUE(
            rec.HasMessage("Number out of range in effect description: " + std::string(json)));
    }
}

TEST(FontInstances, SizesNoFontCanTakeGiveNoInstance) {
    fonttest::FontFolder folder;
    folder.Add("SizeFace.ttf");
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    struct Case {
        float size, scale, spaceWidth;
    };
    // Sizes or scales that are huge, negative, NaN or infinite, 60000 at scale 2 (120000 pixels,
    // above 65535), and a NaN space factor. Each must be refused with exactly one warning.
    const Case refused[] = {
        {1e30f, 1.0f, 1.0f},  {-1e30f, 1.0f, 1.0f}, {NAN, 1.0f, 1.0f},      {INFINITY, 1.0f, 1.0f},
        {12.0f, 1e30f, 1.0f}, {12.0f, NAN, 1.0f},   {60000.0f, 2.0f, 1.0f}, {12.0f, 1.0f, NAN},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.size << " x " << c.scale << " " << c.spaceWidth);
        TextStyle s = Style("SizeFace", c.size);
        s.scale = c.scale;
        s.spaceWidth = c.spaceWidth;
        EXPECT_EQ(GetFontInstance(s), nullptr);
        EXPECT_THAT(testsupport::LogRecorder::Instance().Take(Log::WARN),
                    testing::ElementsAre(testing::HasSubstr("No font for size ")));
        // The layout cache hashes the same style; its pixel size must stay defined.
        StyleHash(s, c.scale);
    }
    // The largest size FreeType takes still makes an instance.
    TextStyle big = Style("SizeFace", 65535.0f);
    // 65535 is accepted and kept exactly as the pixel size; the refused 60000 x 2 case exceeds
    // this bound.
    EXPECT_NE(GetFontInstance(big), nullptr);
    EXPECT_EQ(MakeFontInstanceKey(big, 1.0f).pixelSize, 65535);
}

TEST(FontInstances, MarkupWithUnusableNumbersStillLaysOutTheRest) {
    fonttest::FontFolder folder;
    folder.Add("MarkupFace.ttf");
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    testsupport::ReportRecorder rec;
    std::shared_ptr<Text> text =
        BuildText("a{font effects=1e400}x{}{font size=1e30}y{}b", Style("MarkupFace"));
    // The unreadable effect makes no font, so its content is left out; the size is
    // refused and its content keeps the incoming size.
    EXPECT_TRUE(rec.HasMessage("Number out of range in effect description: 1e400"));
    EXPECT_THAT(testsupport::LogRecorder::Instance().Take(Log::WARN),
                testing::ElementsAre("Size: expected a number from 0 to 1000, got '1e30'"));
    // The text is laid out into a flat list of items at a width of 4096.
    std::vector<LayoutItem> layout;
    text->Layout(4096.0f, layout);
    int glyphs = 0;
    // Only Run items carry glyphs, and count is the number of glyphs in each run.
    for (const LayoutItem& item : layout) {
        if (item.kind == LayoutItem::Run) {
            glyphs += item.count;
        }
    }
    // a, y and b remain, while x, set under the unreadable effect, is left out.
    EXPECT_EQ(glyphs, 3);
}

TEST(StyleHashes, Djb2OverSignedBytes) {
    // Djb2 starts at 5381 and, for each byte, multiplies by 33 and adds the byte, so 'a' adds 97.
    EXPECT_EQ(Djb2(""), 5381u);
    EXPECT_EQ(Djb2("a"), 5381u * 33u + 97u);
    // A byte above 127 counts as negative.
    EXPECT_EQ(Djb2("\xFF"), 5381u * 33u - 1u);

    TextStyle s;
    s.face = "F";
    s.color = Color(1, 2, 3, 4);
    const uint32_t p = 12;
    // With pixel size p = 12: p times 80 is xored with the packed colour mixed with 5381 (red in
    // the low byte, alpha in the high one). Then p is added and the result is xored with the
    // face's hash.
    const uint32_t expected = ((((p * 80u) ^ (0x04030201u ^ 5381u)) + p) ^ Djb2("F"));
    EXPECT_EQ(StyleHash(s, 1.0f), expected);
    // 6.2 at scale 2 is 12.4, which rounds to pixel size 12, so the hash is unchanged.
    s.size = 6.2f;
    EXPECT_EQ(StyleHash(s, 2.0f), expected);
}

}  // namespace
