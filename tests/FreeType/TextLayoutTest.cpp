// Text layout on a fixed-advance font: runs and spaces, newlines, wrapping at break
// positions and anywhere, soft hyphens, alignment and justification in measuring,
// and when the cached layout is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Support/ReportRecorder.h"
#include "TextLayoutFixture.h"

using namespace freetype;

namespace {

class TextLayout : public fonttest::MonoFontTest {
protected:
    // A text of one paragraph whose words are the given strings.
    std::unique_ptr<Text> Make(const std::vector<std::string>& words, int wordBreak = 0,
                               int align = 0, float lineInterval = 0.0f) {
        std::unique_ptr<Text> text(new Text());
        ParagraphFormat* format = new ParagraphFormat();
        format->wordBreak = wordBreak;
        format->align = align;
        format->lineInterval = lineInterval;
        text->PushFormat(format);
        for (const std::string& w : words) {
            text->AddTextRun(MakeWord(w));
        }
        return text;
    }

    std::string LayOut(Text& text, float wrapWidth) {
        layout.clear();
        height = text.Layout(wrapWidth, layout);
        return Describe(layout);
    }

    std::vector<LayoutItem> LineEnds() const {
        std::vector<LayoutItem> ends;
        for (const LayoutItem& item : layout) {
            if (item.kind == LayoutItem::LineEnd) {
                ends.push_back(item);
            }
        }
        return ends;
    }

    float Ascent() { return Font()->GetBoundingTop(); }
    float Descent() { return Font()->GetLineHeight() - Font()->GetBoundingTop(); }

    std::vector<LayoutItem> layout;
    float height = 0.0f;
};

TEST_F(TextLayout, LayoutTable) {
    struct Case {
        std::vector<std::string> words;
        int wordBreak;
        float wrapInAdvances;
        const char* expected;
    };
    const Case cases[] = {
        // Runs begin at break glyphs; a space-led run keeps its space.
        {{"ab  cd"}, 0, 100, "P[ab][ ][ cd]|"},
        {{"a\tb c"}, 0, 100, "P[a][\tb][ c]|"},
        // Newlines end lines and belong to no run.
        {{"\nab"}, 0, 100, "P|[ab]|"},
        {{"ab\n"}, 0, 100, "P[ab]||"},
        {{"a\n\nb"}, 0, 100, "P[a]||[b]|"},
        // Wrapping at break positions drops the leading spaces of the moved run.
        {{"aa bb cc"}, 0, 5.5f, "P[aa][ bb]|[cc]|"},
        {{"aa", " bb"}, 0, 3, "P[aa]|[bb]|"},
        // A word wider than the line on an empty line overflows.
        {{"abcdef gh"}, 0, 2, "P[abcdef]|[gh]|"},
        // Runs of ordinary glyphs that touch across words may part; a no-break space
        // keeps a run with the one before it.
        {{"aaa", "bbb"}, 0, 4, "P[aaa]|[bbb]|"},
        {{"aaa",
          "\xC2\xA0"
          "bbb"},
         0,
         4,
         "P[aaa][ bbb]|"},
        // A soft hyphen breaks only when the hyphen still fits, and then ends the line.
        {{"abc\xC2\xAD"
          "def"},
         0,
         4.5f,
         "P[abc~]|[~def]|"},
        {{"abc\xC2\xAD"
          "def"},
         0,
         3.2f,
         "P[abc][~def]|"},
        // Break-all splits runs at the last glyph that fits.
        {{"abcdefg"}, 1, 2.5f, "P[ab]|[cd]|[ef]|[g]|"},
        {{"ab", "cdef"}, 1, 3.5f, "P[ab][c]|[def]|"},
        {{"ab", "cd"}, 1, 2.5f, "P[ab]|[cd]|"},
        // ... and ends even when not one glyph fits.
        {{"abc"}, 1, 0.5f, "P[a]|[b]|[c]|"},
        {{"abc"}, 1, 0, "P[a]|[b]|[c]|"},
        {{"ab", "cd"}, 1, 0.5f, "P[a]|[b]|[c]|[d]|"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Text> text = Make(c.words, c.wordBreak);
        std::string label;
        for (const std::string& w : c.words) {
            label += "<" + w + ">";
        }
        EXPECT_EQ(LayOut(*text, c.wrapInAdvances * adv), c.expected) << label;
    }
}

TEST_F(TextLayout, LineWidthsSpacesAndHeights) {
    std::unique_ptr<Text> text = Make({"ab  cd"});
    LayOut(*text, 100 * adv);
    std::vector<LayoutItem> ends = LineEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FLOAT_EQ(ends[0].width, 6 * adv);
    EXPECT_EQ(ends[0].spaces, 2);
    EXPECT_FLOAT_EQ(ends[0].ascent, Ascent());
    EXPECT_FLOAT_EQ(ends[0].descent, Descent());
    EXPECT_FLOAT_EQ(height, Ascent() + Descent());

    // A leading newline gives a line of height 0; a trailing one an empty line as
    // high as the line before it.
    text = Make({"\nab\n"}, 0, 0, 2.0f);
    LayOut(*text, 100 * adv);
    ends = LineEnds();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].ascent + ends[0].descent, 0.0f);
    EXPECT_FLOAT_EQ(ends[1].descent, Descent() + 2.0f);
    EXPECT_FLOAT_EQ(ends[2].ascent, ends[1].ascent);
    EXPECT_FLOAT_EQ(ends[2].descent, ends[1].descent);
    EXPECT_FLOAT_EQ(height, 2 * (Ascent() + Descent() + 2.0f));

    // A wrap counts the moved space-led run for the closed line.
    text = Make({"aa bb cc"});
    LayOut(*text, 5.5f * adv);
    ends = LineEnds();
    EXPECT_FLOAT_EQ(ends[0].width, 5 * adv);
    EXPECT_EQ(ends[0].spaces, 2);
    EXPECT_FLOAT_EQ(ends[1].width, 2 * adv);
    EXPECT_EQ(ends[1].spaces, 0);

    // An empty text is one line of nothing.
    Text empty;
    empty.PushFormat(new ParagraphFormat());
    EXPECT_EQ(LayOut(empty, 10), "P|");
    EXPECT_EQ(height, 0.0f);
    const TextBox box = empty.Measure(10);
    EXPECT_EQ(box.width, 0.0f);
    EXPECT_EQ(box.height, 0.0f);
}

TEST_F(TextLayout, LinesEndingAtASoftHyphenAreMeasuredAsDrawn) {
    const float hyphen = Font()->GetGlyphAdvance(Glyph(Font()->GetHyphenGlyphIndex(), false));
    ASSERT_GT(hyphen, 0.0f);
    struct Case {
        std::vector<std::string> words;
        float letterSpacing;
        float wrapInAdvances;
        const char* expected;
        float firstLine;  // in advances, before the hyphen and its spacing
    };
    const std::string shy = "\xC2\xAD";
    const Case cases[] = {
        {{"abc" + shy + "def"}, 0, 4.5f, "P[abc~]|[~def]|", 3},
        {{"ab" + shy + "cd" + shy + "ef"}, 0, 5.5f, "P[ab][~cd~]|[~ef]|", 4},
        // The run after the hyphen's may not be parted from it: the break comes
        // before that run, and the closed line holds only what comes before it.
        {{"abc" + shy + "de", ","}, 0, 5.5f, "P[abc~]|[~de][,]|", 3},
        {{"abc" + shy + "def"}, 2, 5.5f, "P[abc~]|[~def]|", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::unique_ptr<Text> text(new Text());
        ParagraphFormat* format = new ParagraphFormat();
        format->wordBreak = 0;
        text->PushFormat(format);
        for (const std::string& w : c.words) {
            text->AddTextRun(MakeWord(w, c.letterSpacing));
        }
        const float wrap = c.wrapInAdvances * adv;
        ASSERT_EQ(LayOut(*text, wrap), c.expected);
        // The line holds its glyphs with their spacing, then the spacing before the
        // hyphen and the hyphen itself, as the renderer draws them.
        const float drawn =
            c.firstLine * adv + (c.firstLine - 1) * c.letterSpacing + c.letterSpacing + hyphen;
        EXPECT_FLOAT_EQ(LineEnds()[0].width, drawn);
        const TextBox box = text->Measure(wrap);
        EXPECT_FLOAT_EQ(box.width, std::max(drawn, LineEnds()[1].width));
        // Laid out again within its own measured width, the text keeps its lines.
        EXPECT_EQ(LayOut(*text, box.width), c.expected);
    }
}

TEST_F(TextLayout, NumbersAndParagraphs) {
    Text text;
    ParagraphFormat* first = new ParagraphFormat();
    first->wordBreak = 0;
    text.PushFormat(first);
    text.AddTextRun(MakeWord("n="));
    text.AddNumber(MakeNumber("12345"));
    ParagraphFormat* second = new ParagraphFormat(*first);
    second->groupThousands = false;
    text.PushFormat(second);
    EXPECT_EQ(&text.GetFormat(), second);
    text.AddNumber(MakeNumber("12345"));
    EXPECT_EQ(LayOut(text, 100 * adv), "P[n=][12 345]|P[12345]|");
    // An unwrapped text never breaks.
    first->wordWrap = false;
    EXPECT_EQ(LayOut(text, adv), "P[n=][12 345]|P[12345]|");
}

TEST_F(TextLayout, MeasureAlignsAndJustifies) {
    struct Case {
        std::vector<std::string> words;
        int align;
        float wrapInAdvances;
        float left;   // in advances
        float width;  // in advances, before the justification extra
        int extraShares;
    };
    const float w = 10;
    const Case cases[] = {
        {{"aa bb"}, 0, w, 0, 5, 0},
        {{"aa bb"}, 1, w, 5, 5, 0},
        {{"aa bb"}, 2, w, 2.5f, 5, 0},
        {{"aa bb\ncc"}, 2, w, 2.5f, 5, 0},
        // The last line of the text is not justified, a line closed by a newline is.
        {{"aa bb"}, 3, w, 0, 5, 0},
        {{"aa bb\ncc"}, 3, w, 0, 5, 1},
        {{"aa bb"}, 7, w, 0, 5, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Text> text = Make(c.words, 0, c.align);
        text->SetLeft(3);
        text->SetTop(4);
        const float wrap = c.wrapInAdvances * adv;
        const TextBox box = text->Measure(wrap);
        float width = c.width * adv;
        if (c.extraShares > 0) {
            width += c.extraShares * std::floor((wrap - c.width * adv) / c.extraShares);
        }
        EXPECT_FLOAT_EQ(box.left, 3 + c.left * adv) << c.words[0] << " " << c.align;
        EXPECT_FLOAT_EQ(box.top, 4);
        EXPECT_FLOAT_EQ(box.width, width) << c.words[0] << " " << c.align;
        EXPECT_GT(box.height, 0.0f);
    }

    // A wrap closes a justified line with the moved run counted: the slack is shared
    // by two though the line holds one space-led run.
    std::unique_ptr<Text> text = Make({"aa bb cc"}, 0, 3);
    const float wrap = 7 * adv - 1;
    const TextBox box = text->Measure(wrap);
    EXPECT_FLOAT_EQ(box.width, 5 * adv + std::floor((wrap - 5 * adv) / 2));
}

TEST_F(TextLayout, CachedLayoutIsDroppedOnlyByChanges) {
    std::string value = "ab";
    std::unique_ptr<Text> text = Make({"xy "});
    text->AddTextRun(new DynamicString(Font(), Color(), &value, 0.0f));
    text->SetRight(100 * adv);
    EXPECT_TRUE(text->EnsureLayout());
    EXPECT_EQ(Describe(text->GetLayout()), "P[xy][ ][ab]|");
    EXPECT_FALSE(text->EnsureLayout());

    // The present value of an edge keeps the layout; measuring never touches it.
    text->SetRight(100 * adv);
    text->SetLeft(0);
    text->Measure(adv);
    EXPECT_FALSE(text->EnsureLayout());

    value = "";
    EXPECT_TRUE(text->EnsureLayout());
    EXPECT_EQ(Describe(text->GetLayout()), "P[xy][ ]|");

    text->SetRight(adv);
    EXPECT_TRUE(text->EnsureLayout());
    text->AddTextRun(MakeWord("z"));
    EXPECT_TRUE(text->EnsureLayout());
}

// An object that reports a fixed size.
class InlineBox : public InlinedObject {
public:
    InlineBox(float w, float h) : w_(w), h_(h) {}
    void GetSize(float& w, float& h) override {
        w = w_;
        h = h_;
    }
    void Draw(float, float, Color) override {}

private:
    float w_, h_;
};

TEST_F(TextLayout, InlineObjects) {
    // Laid out like a glyph in normal mode; tall objects raise the line.
    std::unique_ptr<Text> text = Make({"ab"});
    text->AddInlineObject(new InlineBox(2 * adv, 100));
    text->AddTextRun(MakeWord(" cd"));
    EXPECT_EQ(LayOut(*text, 100 * adv), "P[ab]O[ cd]|");
    EXPECT_FLOAT_EQ(LineEnds()[0].ascent, 100);
    EXPECT_FLOAT_EQ(LineEnds()[0].width, 7 * adv);

    // Break-all starts a new line at every object that does not open its line.
    text = Make({"ab"}, 1);
    text->AddInlineObject(new InlineBox(adv, 1));
    EXPECT_EQ(LayOut(*text, 100 * adv), "P[ab]|O|");
}

}  // namespace
