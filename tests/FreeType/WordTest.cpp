// Words, numbers with digit grouping, and dynamic words bound to outside values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Support/ReportRecorder.h"
#include "TextLayoutFixture.h"

using namespace freetype;

namespace {

class WordTest : public fonttest::MonoFontTest {
protected:
    // Formats the number in place with the paragraph's grouping settings, so calling this again
    // re-formats the same Number. The glyphs are then read back as characters.
    std::string Shown(Number& number, const ParagraphFormat& f) {
        number.ApplyFormat(f.groupThousands, f.thousandsSeparator, f.numberPoint, f.decimalPoint);
        const std::vector<Glyph>& g = number.GetGlyphs();
        return Chars(g.data(), static_cast<int>(g.size()));
    }
};

TEST_F(WordTest, DigitGroupingTable) {
    const ParagraphFormat defaults;
    struct Case {
        const char* text;
        const char* shown;
    };
    // With the default format, integer digits are grouped in threes from the point leftwards with
    // a space, and the sign is not counted. So "-1234" shows "-1 234" and "+123" stays as is.
    // Fraction digits are never grouped, as "0.12345" shows, and empty text stays empty.
    const Case cases[] = {
        {"1234", "1 234"},         {"-1234", "-1 234"},    {"+123", "+123"},
        {"123456.5", "123 456.5"}, {"123", "123"},         {"1234567", "1 234 567"},
        {"-123456", "-123 456"},   {"0.12345", "0.12345"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Number> number(MakeNumber(c.text));
        EXPECT_EQ(Shown(*number, defaults), c.shown) << c.text;
    }

    // Separators and the shown point never start a line.
    std::unique_ptr<Number> number(MakeNumber("1234.5"));
    Shown(*number, defaults);
    // "1234.5" shows as "1 234.5", which is 7 glyphs. Index 1 is the separator and index 5 the
    // point; both are marked noBreak while the first digit is not.
    const std::vector<Glyph>& g = number->GetGlyphs();
    ASSERT_EQ(g.size(), 7u);
    EXPECT_TRUE(g[1].noBreak);
    EXPECT_TRUE(g[5].noBreak);
    EXPECT_FALSE(g[0].noBreak);
}

TEST_F(WordTest, FormatsChangeWhatIsShown) {
    std::unique_ptr<Number> number(MakeNumber("1234567.25"));
    ParagraphFormat f;
    f.thousandsSeparator = {','};
    f.decimalPoint = {'d'};
    EXPECT_EQ(Shown(*number, f), "1,234,567d25");
    // Turning grouping off drops the separators but still replaces the point with the decimal
    // glyph.
    f.groupThousands = false;
    EXPECT_EQ(Shown(*number, f), "1234567d25");
    // Grouping back on with the separator it had while off.
    f.groupThousands = true;
    EXPECT_EQ(Shown(*number, f), "1,234,567d25");
    // Without a number point nothing is replaced and nothing grouped.
    f.numberPoint.clear();
    EXPECT_EQ(Shown(*number, f), "1234567.25");

    // New glyphs replace the content, and a fresh default format groups them again.
    number->SetGlyphs(Glyphs("98765"));
    EXPECT_EQ(Shown(*number, ParagraphFormat()), "98 765");
}

TEST_F(WordTest, FindGlyphCodes) {
    const std::vector<Glyph> text = Glyphs("12.5.");
    // The result is the index of the first match, 0 for an empty pattern, or the text length (5)
    // when nothing matches.
    EXPECT_EQ(FindGlyphCodes(text, Glyphs(".")), 2);
    EXPECT_EQ(FindGlyphCodes(text, {}), 0);
    EXPECT_EQ(FindGlyphCodes(text, Glyphs("x")), 5);
    // Compared as far as both reach.
    EXPECT_EQ(FindGlyphCodes(text, Glyphs(".xy")), 4);
}

TEST_F(WordTest, PlainWordsNeverChange) {
    std::unique_ptr<Word> word(MakeWord("ab c"));
    EXPECT_EQ(Chars(word->GetGlyphs().data(), 4), "ab c");
    EXPECT_FALSE(word->Update());
    // A word built from no glyphs, with a zero count, holds none.
    Word empty(Font(), nullptr, 0, Color(), 0.0f);
    EXPECT_TRUE(empty.GetGlyphs().empty());
}

TEST_F(WordTest, DynamicWordsFollowTheirValues) {
    std::string s = "ab";
    // The dynamic string reads the bound std::string. Update returns true and rebuilds the glyphs
    // only when the text differs from what was last shown, including a change to empty.
    DynamicString str(Font(), Color(), &s, 0.0f);
    EXPECT_EQ(Chars(str.GetGlyphs().data(), 2), "ab");
    EXPECT_FALSE(str.Update());
    s = "xyz";
    EXPECT_TRUE(str.Update());
    EXPECT_EQ(Chars(str.GetGlyphs().data(), 3), "xyz");
    EXPECT_FALSE(str.Update());
    s.clear();
    EXPECT_TRUE(str.Update());
    EXPECT_TRUE(str.GetGlyphs().empty());
    {
        // Malformed text is reported and left out, never thrown.
        testsupport::ReportRecorder rec;
        // The invalid byte is dropped from the glyphs and reported through the recorder instead of
        // throwing.
        s = "a\xFF"
            "b";
        EXPECT_NO_THROW(str.Update());
        EXPECT_EQ(Chars(str.GetGlyphs().data(), static_cast<int>(str.GetGlyphs().size())), "ab");
        EXPECT_GE(rec.Count(), 1);
    }

    int i = 12345;
    DynamicInt number(Font(), Color(), &i, 0.0f);
    const ParagraphFormat defaults;
    // Grouping is applied once here. After the value changes to -5, Update rebuilds the glyphs,
    // with no separator needed for a single digit.
    number.ApplyFormat(defaults.groupThousands, defaults.thousandsSeparator, defaults.numberPoint,
                       defaults.decimalPoint);
    EXPECT_EQ(Chars(number.GetGlyphs().data(), 6), "12 345");
    i = -5;
    EXPECT_TRUE(number.Update());
    EXPECT_EQ(Chars(number.GetGlyphs().data(), 2), "-5");

    double d = 0.25;
    DynamicDouble real(Font(), Color(), &d, 0.0f);
    EXPECT_EQ(Chars(real.GetGlyphs().data(), 4), "0.25");
    EXPECT_FALSE(real.Update());

    {
        testsupport::ReportRecorder rec;
        // A null binding is reported once, at construction. The word then stays empty and Update
        // never reports a change.
        DynamicInt unbound(Font(), Color(), nullptr, 0.0f);
        EXPECT_EQ(rec.Count(), 1);
        EXPECT_TRUE(unbound.GetGlyphs().empty());
        EXPECT_FALSE(unbound.Update());
    }

    float nan = std::numeric_limits<float>::quiet_NaN();
    DynamicFloat notANumber(Font(), Color(), &nan, 0.0f);
    // A NaN value counts as changed on every Update, not only the first.
    EXPECT_TRUE(notANumber.Update());
    EXPECT_TRUE(notANumber.Update());
}

}  // namespace
