// The font registry and the "font" elements of resource files: registering,
// binding, glyph queries, heights and the measuring of one-line strings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "FontFolder.h"
#include "FreeType/FontElements.h"
#include "FreeType/FontFactory.h"
#include "FreeType/FreeTypeTexts.h"
#include "Support/ReportRecorder.h"
#include "Support/LogRecorder.h"

using namespace Render::FreeTypeTexts;

namespace {

// Parses one element out of XML text that the document keeps.
class XmlElement {
public:
    // Copies the text into a writable buffer and appends a NUL, because rapidxml parses in place
    // and needs a zero-terminated buffer it may modify. The parsed nodes point into text_.
    explicit XmlElement(const std::string& xml) : text_(xml.begin(), xml.end()) {
        text_.push_back('\0');
        doc_.parse<0>(text_.data());
    }
    // Returns the first top-level node, which is the one element each test writes.
    const Xml::Element* Get() const { return doc_.first_node(); }

private:
    // Declared before doc_, so it is built before the parse runs and is destroyed after the
    // document whose nodes point into it.
    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};

// Family and style face are given the same name. letterSpacing is the only other field set, and it
// defaults to 0. Everything else keeps FontDescription's defaults.
FontDescription Description(const std::string& face, float letterSpacing = 0.0f) {
    FontDescription d;
    d.family = face;
    d.style.face = face;
    d.style.letterSpacing = letterSpacing;
    return d;
}

class FontRegistry : public ::testing::Test {
protected:
    // Makes the two family names the tests use available as face files. The mono face is added
    // with an explicit second file name.
    void SetUp() override {
        folder.Add("RegistrySans.ttf");
        folder.Add("RegistryMono.ttf", "DejaVuSansMono.ttf");
    }
    fonttest::FontFolder folder;
};

// Every expected width is built from the instance's own advances and kerning. The table therefore
// holds for whatever pixel size the default style gives.
TEST_F(FontRegistry, MeasureStringTable) {
    AddFont("measure", Description("RegistrySans"));
    AddFont("measure spaced", Description("RegistrySans", 1.5f));
    // The wide style copies the 1.5 letter spacing, yet its lone-space row expects exactly 2 *
    // space. Letter spacing is not expected after a space.
    FontDescription wide = Description("RegistrySans", 1.5f);
    wide.style.spaceWidth = 2.0f;
    AddFont("measure wide", wide);
    const TextStyle* plain = &fonttest::RegisteredFont("measure").style;
    const TextStyle* spaced = &fonttest::RegisteredFont("measure spaced").style;
    const TextStyle* wideSpace = &fonttest::RegisteredFont("measure wide").style;
    // The table takes its metrics from the plain style's instance for every row. This relies on
    // all three styles sharing the same face.
    freetype::FontInstance* font = freetype::GetFontInstance(*plain);
    ASSERT_NE(font, nullptr);
    const float a = font->GetCharAdvance('A');
    const float v = font->GetCharAdvance('V');
    const float b = font->GetCharAdvance('b');
    // Requiring a negative kern makes the "AV" row prove that kerning is applied, not merely that
    // advances are summed.
    const float avKern = font->GetCharKerning('A', 'V');
    ASSERT_LT(avKern, 0.0f);  // DejaVu Sans kerns this pair
    const float space = font->GetSpaceWidth();

    struct Case {
        const char* text;
        const TextStyle* style;
        float width;
    };
    // Rows: the empty string measures 0. A lone space or tab measures one space width, with no
    // letter spacing. A spaceWidth of 2 doubles the space. Letter spacing of 1.5 follows each
    // other glyph, and kerning applies between neighbours, including a letter and a following
    // space.
    const Case cases[] = {
        {"", spaced, 0.0f},
        {" ", spaced, space},
        {"\t", spaced, space},
        {" ", wideSpace, 2.0f * space},
        {"AV", plain, a + avKern + v},
        {"Ab", spaced, a + 1.5f + font->GetCharKerning('A', 'b') + b + 1.5f},
        {"A V", spaced, a + 1.5f + font->GetCharKerning('A', ' ') + space + v + 1.5f},
    };
    for (const Case& c : cases) {
        // Streams the quoted text into the failure message so a failing row can be told apart.
        EXPECT_FLOAT_EQ(MeasureString(c.text, c.style), c.width) << '"' << c.text << '"';
    }
    // Spacing does not replace kerning: "AV" spaced is a + 1.5 + avKern + v + 1.5.
    EXPECT_FLOAT_EQ(MeasureString("AV", spaced), a + 1.5f + avKern + v + 1.5f);

    // GetStringWidth measures with the currently bound style. After binding, it must match
    // MeasureString with that same style pointer.
    BindFont("measure spaced");
    EXPECT_FLOAT_EQ(GetStringWidth("AV"), MeasureString("AV", spaced));
}

TEST_F(FontRegistry, MeasuringBadInputNeverThrows) {
    AddFont("measure bad", Description("RegistrySans"));
    const TextStyle* style = &fonttest::RegisteredFont("measure bad").style;
    freetype::FontInstance* font = freetype::GetFontInstance(*style);
    ASSERT_NE(font, nullptr);
    const float a = font->GetCharAdvance('a');
    const float b = font->GetCharAdvance('b');
    {
        // The recorder collects reports made within its scope. The newline is reported as an
        // unusable glyph and adds nothing. The expected a + b carries no kerning term.
        testsupport::ReportRecorder rec;
        EXPECT_FLOAT_EQ(MeasureString("a\nb", style), a + b);
        EXPECT_TRUE(rec.HasMessage("Cannot use glyph"));
    }
    const std::vector<std::string> malformed = {
        "a\xFF"
        "b",
        "ab\xE2\x82", "\xC3"};
    // Each malformed byte sequence must be reported at least once. It must also yield a width from
    // 0 up to the width of the two readable letters with their kerning.
    for (const std::string& text : malformed) {
        testsupport::ReportRecorder rec;
        // Seeding with -1 means that, if the call throws, the width check below fails too.
        float width = -1.0f;
        EXPECT_NO_THROW(width = MeasureString(text, style));
        EXPECT_GE(rec.Count(), 1);
        EXPECT_GE(width, 0.0f);
        EXPECT_LE(width, a + b + font->GetCharKerning('a', 'b'));
    }
    // No instance for the style: nothing to measure.
    FontDescription system = Description("System.Sans");
    // This family has no face file in the folder, so no instance exists and the measured width is
    // 0. The recorder at the next line absorbs the reports; their count is not checked.
    AddFont("measure system", system);
    testsupport::ReportRecorder rec;
    EXPECT_EQ(MeasureString("ab", &fonttest::RegisteredFont("measure system").style), 0.0f);
}

// A second AddFont under an existing name keeps the first description, including its letter
// spacing. Name lookup is case-sensitive.
TEST_F(FontRegistry, AddFontKeepsTheFirstAndNamesMatchExactly) {
    AddFont("Keep", Description("RegistrySans", 1.0f));
    AddFont("Keep", Description("RegistryMono", 2.0f));
    EXPECT_EQ(fonttest::RegisteredFont("Keep").family, "RegistrySans");
    EXPECT_FLOAT_EQ(fonttest::RegisteredFont("Keep").style.letterSpacing, 1.0f);
    EXPECT_TRUE(IsFontLoaded("Keep"));
    EXPECT_FALSE(IsFontLoaded("keep"));

    // BindFont returns the registry's own style object and makes it the current style. The height
    // and descender queries then read from that style's font instance.
    TextStyle* bound = BindFont("Keep");
    EXPECT_EQ(bound, &fonttest::RegisteredFont("Keep").style);
    EXPECT_EQ(GetCurrentStyle(), bound);
    freetype::FontInstance* font = freetype::GetFontInstance(*bound);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(GetFontHeight("Keep"), font->GetBoundingHeight());
    EXPECT_FLOAT_EQ(GetCurrentFontHeight(), font->GetBoundingHeight());
    EXPECT_FLOAT_EQ(GetStyleDescender(bound), font->GetDescender());
    EXPECT_GT(GetFontHeight("Keep"), 0.0f);
}

// FindFont matches names exactly, so a different letter case finds nothing.
TEST_F(FontRegistry, LookupsByNameAndByStyle) {
    AddFont("lookup", Description("RegistrySans"));
    FontDescription* found = FindFont("lookup");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->family, "RegistrySans");
    EXPECT_EQ(FindFont("Lookup"), nullptr);

    // FindStyleName matches a style by its address in the registry. The value-equal copy at the
    // next check therefore finds no name.
    const std::string* name = FindStyleName(&found->style);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, "lookup");
    // An equal style elsewhere is not the registered one.
    const TextStyle copy = found->style;
    EXPECT_EQ(FindStyleName(&copy), nullptr);
}

// Tab and space count as present glyphs for a registered style.
TEST_F(FontRegistry, HasGlyph) {
    AddFont("glyphs", Description("RegistrySans"));
    EXPECT_TRUE(HasGlyph("glyphs", 'A'));
    EXPECT_TRUE(HasGlyph("glyphs", '\t'));
    EXPECT_TRUE(HasGlyph("glyphs", ' '));
    EXPECT_TRUE(HasGlyph("glyphs", 0xAD));
    EXPECT_FALSE(HasGlyph("glyphs", 0x10FFFD));

    testsupport::ReportRecorder rec;
    // An unknown style yields false with exactly one report, and the query does not register the
    // name.
    EXPECT_FALSE(HasGlyph("no such style", 'A'));
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_FALSE(IsFontLoaded("no such style"));
}

// Looking a style up before its "font" element is read must not take its name.
TEST_F(FontRegistry, UnregisteredLookupsRegisterNothing) {
    {
        testsupport::ReportRecorder rec;
        // Binding an unknown name still yields a non-null style, whose face is empty. Together
        // with the height query, this makes exactly two reports.
        TextStyle* bound = BindFont("Late");
        ASSERT_NE(bound, nullptr);
        EXPECT_TRUE(bound->face.empty());
        EXPECT_EQ(GetFontHeight("Late"), 0.0f);
        EXPECT_EQ(rec.Count(), 2);
    }
    // The failed lookups left "Late" unregistered. That is why LoadFonts below can register it
    // without the "already loaded" error.
    EXPECT_FALSE(IsFontLoaded("Late"));

    XmlElement font("<font name='Late' family='RegistryMono' color='#FF0000FF' size='20'/>");
    // Draining earlier ERROR entries first means the check after LoadFonts sees only that call's
    // own errors.
    testsupport::LogRecorder::Instance().Take(Log::ERROR);
    LoadFonts(font.Get());
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::ERROR).empty());
    TextStyle* bound = BindFont("Late");
    EXPECT_EQ(bound->face, "RegistryMono");
    EXPECT_FLOAT_EQ(bound->size, 20.0f);
    EXPECT_GT(GetFontHeight("Late"), 0.0f);
}

// Each attribute maps onto a style field, and "breakAll" becomes wordBreak 1. align and scale keep
// their defaults of 0 and 1. Each Effect child becomes one JSON string, stored both in the
// description and in the style.
TEST(FontElements, StyleFromTheElement) {
    XmlElement font(
        "<font name='Element Style' family='Some Face' color='#10203040' size='18'"
        " spaceWidth='1.5' letterSpacing='2' lineInterval='3' wordBreak='breakAll'>"
        "<Effect type='skew' angle='12'/></font>");
    LoadFonts(font.Get());
    ASSERT_TRUE(IsFontLoaded("Element Style"));
    const FontDescription& d = fonttest::RegisteredFont("Element Style");
    EXPECT_EQ(d.family, "Some Face");
    EXPECT_EQ(d.style.face, "Some Face");
    EXPECT_EQ(d.style.color, Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_FLOAT_EQ(d.style.size, 18.0f);
    EXPECT_FLOAT_EQ(d.style.spaceWidth, 1.5f);
    EXPECT_FLOAT_EQ(d.style.letterSpacing, 2.0f);
    EXPECT_FLOAT_EQ(d.style.lineInterval, 3.0f);
    EXPECT_EQ(d.style.wordBreak, 1);
    EXPECT_EQ(d.style.align, 0);
    EXPECT_FLOAT_EQ(d.style.scale, 1.0f);
    ASSERT_EQ(d.effects.size(), 1u);
    EXPECT_EQ(d.effects[0], "{\"type\":\"skew\",\"angle\":12}");
    EXPECT_EQ(d.style.effects, d.effects);

    // Defaults; "breakAll" only in its own letter case.
    XmlElement plain(
        "<font name='Element Plain' family='F' color='#FFFFFFFF' size='10'"
        " wordBreak='BREAKALL'/>");
    // Defaults when attributes are absent: spaceWidth 1, letterSpacing 0, lineInterval 1 and no
    // effects. A wordBreak in another letter case gives 0.
    LoadFonts(plain.Get());
    const TextStyle& p = fonttest::RegisteredFont("Element Plain").style;
    EXPECT_EQ(p.wordBreak, 0);
    EXPECT_FLOAT_EQ(p.spaceWidth, 1.0f);
    EXPECT_FLOAT_EQ(p.letterSpacing, 0.0f);
    EXPECT_FLOAT_EQ(p.lineInterval, 1.0f);
    EXPECT_TRUE(p.effects.empty());

    // A second element with the name leaves the registry as it was.
    XmlElement again("<font name='Element Plain' family='G' color='#FFFFFFFF' size='30'/>");
    testsupport::LogRecorder::Instance().Take(Log::ERROR);
    // The duplicate element logs an "already loaded" error and leaves the first description, with
    // family "F", in place.
    LoadFonts(again.Get());
    EXPECT_THAT(
        testsupport::LogRecorder::Instance().Take(Log::ERROR),
        testing::Contains(testing::HasSubstr("FreeType font Element Plain is already loaded!")));
    EXPECT_EQ(fonttest::RegisteredFont("Element Plain").family, "F");
}

// Numeric attributes become JSON numbers, "true" becomes a boolean, and colours become unsigned
// integers. Gradient anchor children supply anchors, ratios and colors. Row three shows that
// attributes given on the Effect element take precedence over its children.
TEST(FontElements, EffectElementsAsJson) {
    struct Case {
        const char* xml;
        const char* json;
    };
    const Case cases[] = {
        // #FF000080: alpha 0x80 on top, red 0xFF below it.
        {"<Effect type='shadow' blurX='4' color='#FF000080'/>",
         "{\"type\":\"shadow\",\"blurX\":4,\"color\":2164195328}"},
        {"<Effect type='gradient'><anchor color='#FF0000FF' ratio='0'/>"
         "<anchor color='#0000FFFF' ratio='1'/></Effect>",
         "{\"type\":\"gradient\",\"anchors\":2,\"ratios\":[0,1],"
         "\"colors\":[4294901760,4278190335]}"},
        {"<Effect type='gradient' anchors='1' ratios='[0.5]' colors='[7]'>"
         "<anchor color='#FF0000FF' ratio='0'/></Effect>",
         "{\"type\":\"gradient\",\"anchors\":1,\"ratios\":[0.5],\"colors\":[7]}"},
        {"<Effect type='shadow' inner='true' alpha='0.5'/>",
         "{\"type\":\"shadow\",\"inner\":true,\"alpha\":0.5}"},
    };
    for (const Case& c : cases) {
        XmlElement effect(c.xml);
        EXPECT_EQ(EffectElementToJson(effect.Get()), c.json) << c.xml;
    }
    // What the element writes, the factory reads.
    XmlElement gradient(
        "<Effect type='gradient'><anchor color='#FF0000FF' ratio='0'/>"
        "<anchor color='#0000FFFF' ratio='1'/></Effect>");
    freetype::EffectDescription d;
    // Round trip: the JSON written from the element parses back into gradient colours equal to the
    // anchors' RGBA values.
    ASSERT_TRUE(freetype::ReadEffectDescription(EffectElementToJson(gradient.Get()), d));
    EXPECT_EQ(d.gradient.colors[0], Color(255, 0, 0, 255));
    EXPECT_EQ(d.gradient.colors[1], Color(0, 0, 255, 255));
}

TEST(FontElements, TextStyleMarkup) {
    XmlElement plain("<font name='Markup Plain' family='Face' color='#FFFFFFFF' size='12'/>");
    std::string name, markup, reference;
    // Fills three outputs: the style name, a reference of the form "font=<name>", and markup
    // wrapping "P" in a font tag. An absent spaceWidth or spacing is written as "1.0" or "0.0".
    LoadTextStyles(plain.Get(), name, markup, reference);
    EXPECT_EQ(name, "Markup Plain");
    EXPECT_EQ(reference, "font=Markup Plain");
    EXPECT_EQ(markup,
              "{font name=\"Face\" color=\"#FFFFFFFF\" size=\"12\" spaceWidth=\"1.0\""
              " spacing=\"0.0\"}P{}");

    XmlElement effects(
        "<font name='Markup Effects' family='Face' color='#FF' size='9'"
        " spaceWidth='2' spacing='1'><Effect type='skew' angle='5'/>"
        "<Effect type='glow'/></font>");
    // Given values, including the colour, are copied as written. Effects are joined with ';', and
    // their braces and quotes are backslash-escaped inside the effects attribute.
    LoadTextStyles(effects.Get(), name, markup, reference);
    EXPECT_EQ(markup,
              "{font name=\"Face\" color=\"#FF\" size=\"9\" spaceWidth=\"2\" spacing=\"1\""
              " effects=\"\\{\\\"type\\\":\\\"skew\\\",\\\"angle\\\":5\\};"
              "\\{\\\"type\\\":\\\"glow\\\"\\}\"}P{}");
}

}  // namespace
