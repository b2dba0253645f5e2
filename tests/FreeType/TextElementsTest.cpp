// The element tree applied to texts: fonts and sizes, colours, effects, paragraph
// settings, variables, styles, inclusions, live references and inline images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ResourceManager.h"
#include "FontTestUtil.h"
#include "FreeType/FontInstanceFreeType.h"
#include "FreeType/GlobalDictionary.h"
#include "FreeType/TextMarkup.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/Text.h"
#include "Render/Texture.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"

namespace {

// A text resource that only holds its source text, for the names that style and
// substitution elements look up.
class SourceText : public Render::Text {
public:
    // The name is how markup in these tests refers to this text once it is added to
    // ResourceManager, and the text is the markup that style, inclusion and substitution elements
    // parse.
    SourceText(const std::string& name, const std::string& text) : _name(name), _text(text) {}
    const std::string& GetName() const override { return _name; }
    // The size, alignment and drawing members return zero or empty values, and their setters do
    // nothing; only the name and the source text carry data.
    int GetMemoryInUse() const override { return 0; }
    float GetWidth() override { return 0.0f; }
    void SetWidth(float) override {}
    float GetHeight() override { return 0.0f; }
    float GetDescender() override { return 0.0f; }
    int GetHAlign() const override { return 0; }
    void SetHAlign(int) override {}
    int GetVAlign() const override { return 0; }
    void SetVAlign(int) override {}
    float GetScale() const override { return 1.0f; }
    void SetScale(float) override {}
    std::string GetStyleName() const override { return std::string(); }
    void SetStyle(const std::string&) override {}
    void SetColor(Color) override {}
    void SetRawMode(bool) override {}
    void SetSnapToPixels(bool) override {}
    void GetGlyphPositions(std::vector<IPoint>&) override {}
    IPoint GetSize() override { return IPoint(); }
    void Draw(FPoint) override {}
    void SetVariable(const std::string&, const std::string&) override {}
    const std::string& GetText() const override { return _text; }
    void SetText(const std::string& text) override { _text = text; }
    // Returns the stored source unparsed, whatever the argument, so any markup in it is not
    // stripped.
    std::string GetPlainText(const std::string&) override { return _text; }
    // The copy gets its own name and text strings, so calling SetText on the clone leaves this
    // object unchanged.
    HardPtr Clone() override { return HardPtr(new SourceText(_name, _text)); }

private:
    std::string _name;
    std::string _text;
};

// Applies markup with DejaVu Sans instances made per size, colour and effect list,
// and prints each laid-out run with the style it was set in.
class TextElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the proportional DejaVu Sans face that every FontFor instance is built on; a null
        // face stops the test here.
        face_ = fonttest::OpenDejaVu("DejaVuSans.ttf");
        ASSERT_NE(face_, nullptr);
        // Every font lookup made while markup is applied goes through FontFor, so runs with equal
        // style keys share one cached instance.
        fonts_ = [this](const TextStyle& style) { return FontFor(style); };
        // Runs laid out in the unchanged base style therefore report size 12, as in "[a]12
        // ffffff".
        base.size = 12.0f;
        // Drains warnings logged before the test, so the first Log() call in each test returns
        // only that test's warnings.
        testsupport::LogRecorder::Instance().TakeTagged();
    }
    void TearDown() override {
        // ResourceManager is process-wide, so the SourceText and Texture resources a test adds are
        // removed here; otherwise a name such as "Title" would still resolve in later tests.
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Text));
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
    }

    // Builds the printed style tag: the size truncated to an int, the RGB colour as six lowercase
    // hex digits, then each effect in order. For example, size 16.0, colour 255;0;0 and effects
    // {A, B} give "16 ff0000 A B".
    static std::string StyleKey(const TextStyle& style) {
        char color[16];
        std::snprintf(color, sizeof(color), "%02x%02x%02x", style.color.red, style.color.green,
                      style.color.blue);
        std::string key = std::to_string(static_cast<int>(style.size)) + " " + color;
        for (const std::string& effect : style.effects) {
            key += " " + effect;
        }
        return key;
    }

    // Returns one instance per style key, built at the key's integer size with scale 1.0. Colour
    // and effects change only the key, so "{font color=#ff0000}" gets a separate instance of the
    // same face and size.
    freetype::FontInstance* FontFor(const TextStyle& style) {
        const std::string key = StyleKey(style);
        auto found = byKey_.find(key);
        if (found != byKey_.end()) {
            return found->second.get();
        }
        auto* font =
            new freetype::CFontInstanceFreeType(face_.get(), static_cast<int>(style.size), 1.0f);
        // byKey_ owns the instance, while keys_ maps its raw pointer back to the key, so Describe
        // can name a run's style from LayoutItem::font alone.
        byKey_[key].reset(font);
        keys_[font] = key;
        return font;
    }

    // Recovers each run's characters by converting every character in known with the run's own
    // font and matching glyph indices. The first match wins, and anything unmatched prints as '?',
    // as the braces of "{a}" do in "[?a?]".
    std::string Chars(const freetype::LayoutItem& run) {
        static const std::string known =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,<>'!-";
        std::string out;
        for (int i = 0; i < run.count; ++i) {
            const uint32_t id = run.glyphs[i].index;
            char c = '?';
            // The space user glyph has no code point in known, so it is mapped to ' ' before the
            // search.
            if (id == freetype::USERGLYPH_SPACE) {
                c = ' ';
            }
            for (char k : known) {
                uint32_t cp = static_cast<unsigned char>(k);
                std::vector<freetype::Glyph> g;
                run.font->ConvertToGlyphs(&cp, 1, g);
                if (g[0].index == id) {
                    c = k;
                    break;
                }
            }
            out += c;
        }
        return out;
    }

    // "[chars]style" per run, "O" per inline object, "|" per line end.
    std::string Describe(freetype::Text& text) {
        // Refreshing first makes dictionary variables and registered references show their present
        // values, so a test can change a value and call Describe again without reapplying the
        // markup.
        text.RefreshDynamicWords();
        std::vector<freetype::LayoutItem> layout;
        // 4096 is far wider than any line these tests lay out, so no line wraps.
        text.Layout(4096.0f, layout);
        std::string out;
        for (const freetype::LayoutItem& item : layout) {
            if (item.kind == freetype::LayoutItem::Run) {
                // keys_[...] inserts an empty key for a font that FontFor never made, so such a
                // run would print with nothing after its brackets.
                out += "[" + Chars(item) + "]" + keys_[item.font];
            } else if (item.kind == freetype::LayoutItem::Object) {
                out += "O";
            } else if (item.kind == freetype::LayoutItem::LineEnd) {
                out += "|";
            }
        }
        return out;
    }

    // Lays the markup out in the base style with the global dictionary.
    std::string Lay(const std::string& markup) {
        // A fresh Text per call keeps runs from earlier calls out. text_ stays alive afterwards,
        // so tests can Describe it again or read its format.
        text_.reset(new freetype::Text());
        SequenceTextElement::HardPtr root(ParseTextMarkup(markup));
        // Markup that fails to parse yields the string "null" instead of a layout.
        if (!root) {
            return "null";
        }
        root->Apply(*text_, freetype::GlobalDictionary::Instance(), base, fonts_);
        return Describe(*text_);
    }

    std::string Plain(const std::string& markup) {
        SequenceTextElement::HardPtr root(ParseTextMarkup(markup));
        // Only parses and asks for plain text, so no Text, layout or font is involved; unparseable
        // markup gives "null".
        return root ? root->GetPlainText(freetype::GlobalDictionary::Instance()) : "null";
    }

    // TakeTagged empties the recorder, so each call sees only the warnings logged since the
    // previous one; calling it and ignoring the result discards them.
    std::vector<std::string> Log() { return testsupport::LogRecorder::Instance().TakeTagged(); }

    // Tests may change base between Lay calls, and SetUp gives it size 12.
    TextStyle base;
    FontLookup fonts_;
    std::unique_ptr<freetype::Text> text_;

private:
    // Declared before byKey_, so the font instances are destroyed before the face they were built
    // on.
    std::unique_ptr<freetype::InMemFontReference> face_;
    std::map<std::string, std::unique_ptr<freetype::FontInstance>> byKey_;
    std::map<freetype::FontInstance*, std::string> keys_;
};

TEST_F(TextElementsTest, FontTagsChangeSizeColourAndEffects) {
    // A signed size is relative to the enclosing one: 12+4 = 16 and 12-2 = 10, while 20 is
    // absolute, and d after the last close is back at 12.
    EXPECT_EQ(Lay("{font size=+4}a{}{font size=-2}b{}{font size=20}c{}d"),
              "[a]16 ffffff[b]10 ffffff[c]20 ffffff[d]12 ffffff|");
    // The inner tag inherits red from the outer one and changes only the size, to 12+1 = 13.
    EXPECT_EQ(Lay("{font color=#ff0000}r{font size=+1}s{}{}"), "[r]12 ff0000[s]13 ff0000|");
    // Colour also accepts decimal components separated by semicolons: 0;0;255 gives 0000ff.
    EXPECT_EQ(Lay("{font color=0;0;255}b"), "[b]12 0000ff|");

    // With base effects {E}, an empty effects= keeps E, effects=A;B replaces it with A and B, and
    // z after the close is back at E.
    base.effects = {"E"};
    EXPECT_EQ(Lay("{font effects=}x{}{font effects=A;B}y{}z"),
              "[x]12 ffffff E[y]12 ffffff A B[z]12 ffffff E|");
    // An empty font element adds nothing; an unclosed one runs to the end.
    EXPECT_EQ(Lay("{font size=30}{}a{font size=+1}b c"),
              "[a]12 ffffff E[b]13 ffffff E[ c]13 ffffff E|");
    // "effects=" has no value: the grammar leaves the "=" unread.
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"[WARN] font tag data parser doen't consume all data: ="}));
}

TEST_F(TextElementsTest, NumbersOutOfRangeAreReportedAndTheRestLaysOut) {
    struct Case {
        std::string markup;
        std::string layout;
        std::vector<std::string> log;
    };
    // Size must lie from 0 to 1000 once a relative value is resolved. For example, -30 inside
    // "+18" resolves to 30-30 = 0 and is accepted, while -20 resolves to 12-20 = -8 and is
    // refused. A refused size keeps 12, while the tag's other settings, such as colour, still
    // apply.
    const std::string size = "[WARN] Size: expected a number from 0 to 1000, got '";
    // Letter spacing of 1000 is accepted, but +0.5 on top of it resolves to 1000.5 and is refused.
    const std::string spacing = "[WARN] LetterSpacing: expected a number from -1000 to 1000, got '";
    const std::vector<Case> cases = {
        {"{font size=1e30}huge{}z", "[huge]12 ffffff[z]12 ffffff|", {size + "1e30'"}},
        {"{font size=+1e30}a{}", "[a]12 ffffff|", {size + "+1e30'"}},
        {"{font size=1e400}a", "[a]12 ffffff|", {size + "1e400'"}},
        {"{font size=nan}a", "[a]12 ffffff|", {size + "nan'"}},
        {"{font size=-inf}a", "[a]12 ffffff|", {size + "-inf'"}},
        {"{font size=-20}a", "[a]12 ffffff|", {size + "-20'"}},
        // Within the range, relative or not, the value applies.
        {"{font size=+18}a{font size=-30}b", "[a]30 ffffff[b]0 ffffff|", {}},
        {"{font color=#ff0000 size=1e30}r{}", "[r]12 ff0000|", {size + "1e30'"}},
        {"{font spaceWidth=-1e39}a",
         "[a]12 ffffff|",
         {"[WARN] SpaceWidth: expected a number from -1000 to 1000, got '-1e39'"}},
        {"{font letterSpacing=1000}a{font letterSpacing=+0.5}b",
         "[a]12 ffffff[b]12 ffffff|",
         {spacing + "+0.5'"}},
        {"{font color=300;0;0}a{font color=0;-1;0}b{font color=99999999999}c",
         "[a]12 ffffff[b]12 ffffff[c]12 ffffff|",
         {"[WARN] Color: expected components from 0 to 255, got '300;0;0'",
          "[WARN] Color: expected components from 0 to 255, got '0;-1;0'",
          "[WARN] Color: expected components from 0 to 255, got '99999999999'"}},
        {"{font color=255;0;-0}a", "[a]12 ff0000|", {}},
    };
    // Each case's warnings are drained and compared before the next case starts, and SCOPED_TRACE
    // labels any failure with the case's markup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(Lay(c.markup), c.layout);
        EXPECT_EQ(Log(), c.log);
    }
    // The spacing in force stays the incoming one after a refused change.
    Lay("{font letterSpacing=7}a{font letterSpacing=+1e39}b");
    // Lay has already laid text_ out; laying it out again exposes each run's letterSpacing, which
    // Describe does not print.
    std::vector<freetype::LayoutItem> layout;
    text_->Layout(4096.0f, layout);
    // The layout holds two runs plus the line end, and the refused +1e39 leaves b at the 7 set for
    // a.
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].letterSpacing, 7.0f);
    EXPECT_EQ(layout[1].letterSpacing, 7.0f);
    EXPECT_EQ(Log(), (std::vector<std::string>{spacing + "+1e39'"}));
    // A line interval out of range keeps the one in force.
    Lay("{p lineInterval=2}{p lineInterval=-1e39}x");
    EXPECT_EQ(text_->GetFormat().lineInterval, 2.0f);
    Lay("{p lineInterval=-3}x");
    EXPECT_EQ(text_->GetFormat().lineInterval, -3.0f);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{
                  "[WARN] LineInterval: expected a number from -1000 to 1000, got '-1e39'"}));
}

TEST_F(TextElementsTest, RunsSplitIntoWordsAndJoinedNumbers) {
    // Built like Lay, but only the runs' characters are kept, so the run boundaries are compared
    // without style keys.
    text_.reset(new freetype::Text());
    SequenceTextElement::HardPtr root(ParseTextMarkup("Level 1000 of 20"));
    ASSERT_TRUE(root);
    root->Apply(*text_, freetype::GlobalDictionary::Instance(), base, fonts_);
    std::vector<freetype::LayoutItem> layout;
    text_->Layout(4096.0f, layout);
    // 1000 becomes the single run "1 000". The space before "of" starts that word's run, and each
    // space around the number is a run of its own.
    std::vector<std::string> runs;
    for (const freetype::LayoutItem& item : layout) {
        if (item.kind == freetype::LayoutItem::Run) {
            runs.push_back(Chars(item));
        }
    }
    // The number is grouped with the default thousands separator.
    EXPECT_EQ(runs, (std::vector<std::string>{"Level", " ", "1 000", " of", " ", "20"}));
    // Plain text keeps the digits as written, without the separator.
    EXPECT_EQ(Plain("Level 1000 of 20"), "Level 1000 of 20");
}

TEST_F(TextElementsTest, ParagraphSettingsAndTheirWarnings) {
    struct Case {
        std::string markup;
        std::string setting;  // what the last format says
        std::vector<std::string> log;
    };
    // Prints the four fields as integers, so booleans show as 0 or 1 and alignment as its numeric
    // value.
    auto describe = [](const freetype::ParagraphFormat& f) {
        return "wrap=" + std::to_string(f.wordWrap) + " break=" + std::to_string(f.wordBreak) +
               " align=" + std::to_string(f.align) + " group=" + std::to_string(f.groupThousands);
    };
    // Each Lay starts a new Text, and the untouched fields read break=1 align=2 group=1. The table
    // shows that "wordWrap=1" gives wrap=0, that right is 1, center 2 and width 3, and that a
    // refused value gives align 0 or break 1 instead of the value set before it.
    const std::vector<Case> cases = {
        {"{p wordWrap}", "wrap=1 break=1 align=2 group=1", {}},
        {"{p wordWrap=false}", "wrap=0 break=1 align=2 group=1", {}},
        {"{p wordWrap=1}", "wrap=0 break=1 align=2 group=1", {}},
        {"{p groupThousands=no}{p align=right}", "wrap=1 break=1 align=1 group=0", {}},
        {"{p wordBreak=normal}{p align=center}", "wrap=1 break=0 align=2 group=1", {}},
        {"{p wordBreak=normal}{p wordBreak=keep}",
         "wrap=1 break=1 align=2 group=1",
         {"[WARN] WordBreak: expected normal or break-all, got 'keep'"}},
        {"{p align=justify}",
         "wrap=1 break=1 align=0 group=1",
         {"[WARN] Align: expected center, left, right or width, got 'justify'"}},
        {"{p align=width}", "wrap=1 break=1 align=3 group=1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        Lay(c.markup);
        EXPECT_EQ(describe(text_->GetFormat()), c.setting);
        EXPECT_EQ(Log(), c.log);
    }
    // With decimalPoint "," and thousandsSeparator "'", 1234.5 is laid out as "1'234,5".
    Lay("{p decimalPoint=, thousandsSeparator=' lineInterval=2.5}1234.5");
    EXPECT_EQ(text_->GetFormat().lineInterval, 2.5f);
    EXPECT_EQ(Describe(*text_), "[1'234,5]12 ffffff|");
}

TEST_F(TextElementsTest, VariablesComeFromTheDictionary) {
    // An unknown variable adds no run and logs one warning; the runs around it are unaffected.
    EXPECT_EQ(Lay("a{var nope}b"), "[a]12 ffffff[b]12 ffffff|");
    EXPECT_EQ(Log(), (std::vector<std::string>{"[WARN] No replacement for variable 'nope' given"}));
    EXPECT_EQ(Plain("{var nope}"), "");
    // A lookup of a name that was never set returns null.
    EXPECT_EQ(freetype::GlobalDictionary::Instance().Lookup("never set"), nullptr);

    freetype::GlobalDictionary::Instance().SetString("score", "10");
    // The trailing space inside the tag is not part of the name, so "score " finds score.
    EXPECT_EQ(Lay("{var score }"), "[10]12 ffffff|");
    // A text built before the change shows the new value at its next refresh.
    freetype::GlobalDictionary::Instance().SetString("score", "25");
    // Describe refreshes dynamic words, so the new value shows without reapplying the markup.
    EXPECT_EQ(Describe(*text_), "[25]12 ffffff|");
    freetype::GlobalDictionary::Instance().SetString("score", "");
    // An empty value leaves no run, and the whole layout is then empty, without even a line end.
    EXPECT_EQ(Describe(*text_), "");
    EXPECT_EQ(Plain("{var score}"), "");
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[WARN] Getting plain text from dynamic word may be unreliable"}));
}

TEST_F(TextElementsTest, SubstitutionsShowNamedTextsOrTheirName) {
    // A name with no text resource is shown as the name in double angle brackets.
    EXPECT_EQ(Lay("%missing%"), "[<<missing>>]12 ffffff|");
    ResourceManager::Instance().Add<Render::Text>(new SourceText("bonus", "{font size=+2}B{}"));
    // The included text's font tag applies inside the including text, relative to its size: 12+2 =
    // 14.
    EXPECT_EQ(Lay("a{inc bonus}"), "[a]12 ffffff[B]14 ffffff|");
    EXPECT_EQ(Plain("%bonus%!"), "B!");
    // A text that includes itself, directly or through another, is cut off once.
    ResourceManager::Instance().Add<Render::Text>(new SourceText("loop", "x%other%"));
    ResourceManager::Instance().Add<Render::Text>(new SourceText("other", "y%loop%"));
    // loop includes other, which includes loop again. That second inclusion is dropped, leaving x
    // from loop and y from other, with one warning.
    EXPECT_EQ(Lay("%loop%"), "[x]12 ffffff[y]12 ffffff|");
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[WARN] Text 'loop' includes itself; the inclusion is left out"}));
    EXPECT_EQ(Plain("%loop%"), "xy");
    // Drains the warning that the plain-text cycle logged, without checking it.
    Log();
    // A named text that does not parse adds nothing.
    ResourceManager::Instance().Add<Render::Text>(new SourceText("broken", "50%"));
    // Only "a" remains: no run at all comes from the broken text, not even its digits.
    EXPECT_EQ(Lay("a%broken%"), "[a]12 ffffff|");
}

TEST_F(TextElementsTest, InclusionChainsStopAtTheirDepthLimit) {
    // t0 shows "a" and includes t1, which shows "a" and includes t2, and so on, far
    // deeper than the stack would take.
    const int chain = 12000;
    // Text t<i> includes t<i+1>; the last one named, t12000, is never added.
    for (int i = 0; i < chain; ++i) {
        ResourceManager::Instance().Add<Render::Text>(
            new SourceText("t" + std::to_string(i), "a%t" + std::to_string(i + 1) + "%"));
    }
    // The chain stops after kMaxSubstitutionDepth texts, each giving one a, and the warning names
    // the first text left out.
    const std::string limit = std::string(kMaxSubstitutionDepth, 'a');
    const std::vector<std::string> warning = {
        "[WARN] Text 't" + std::to_string(kMaxSubstitutionDepth) + "' is included more than " +
        std::to_string(kMaxSubstitutionDepth) + " texts deep; the inclusion is left out"};
    std::string runs;
    for (size_t i = 0; i < kMaxSubstitutionDepth; ++i) {
        runs += "[a]12 ffffff";
    }
    // The z after the inclusion still lays out, so the cut drops only the deeper texts.
    EXPECT_EQ(Lay("%t0%z"), runs + "[z]12 ffffff|");
    EXPECT_EQ(Log(), warning);
    EXPECT_EQ(Plain("%t0%z"), limit + "z");
    EXPECT_EQ(Log(), warning);
    // Entered further down the chain, the limit counts from there.
    EXPECT_EQ(Plain("%t11990%"), std::string(chain - 11990, 'a') + "<<t12000>>");
    // Starting at t11990 leaves 12000 - 11990 = 10 texts, each giving one a, and the missing
    // t12000 shows as "<<t12000>>"; no warning is logged along these ten.
    EXPECT_TRUE(Log().empty());
    // A chain that comes back to its start is a cycle.
    ResourceManager::Instance().Add<Render::Text>(new SourceText("c0", "%c1%"));
    ResourceManager::Instance().Add<Render::Text>(new SourceText("c1", "b%c0%"));
    // c0 adds nothing of its own and c1 adds b; the return to c0 is dropped, so the result is
    // "b!".
    EXPECT_EQ(Plain("%c0%!"), "b!");
    EXPECT_EQ(
        Log(),
        (std::vector<std::string>{"[WARN] Text 'c0' includes itself; the inclusion is left out"}));
}

TEST_F(TextElementsTest, StylesApplyTheFontTagOfTheirText) {
    // Before any Title text exists, the style is reported missing and Hi keeps the base style.
    EXPECT_EQ(Lay("{style Title}Hi{}"), "[Hi]12 ffffff|");
    EXPECT_EQ(Log(), (std::vector<std::string>{"[WARN] Style 'Title' not found"}));

    ResourceManager::Instance().Add<Render::Text>(
        new SourceText("Title", "{font color=#00ff00 size=+6}P{}"));
    // Title's font tag gives green and 12+6 = 18 to the styled content only; the ! after the close
    // is back at 12 and white.
    EXPECT_EQ(Lay("{style Title}Hi{}!"), "[Hi]18 00ff00[!]12 ffffff|");
    EXPECT_EQ(Plain("{style Title}Hi{}"), "Hi");
    // The cached style keeps its own content: other texts of the style are unchanged.
    FontTextElement* style = FindNamedStyle("Title");
    ASSERT_NE(style, nullptr);
    // The cached style element still holds Title's own content, P, not the Hi it was applied to.
    EXPECT_EQ(style->GetPlainText(freetype::GlobalDictionary::Instance()), "P");
    // A second use gets the same style and logs nothing.
    EXPECT_EQ(Lay("{style Title}Yo{}"), "[Yo]18 00ff00|");
    EXPECT_TRUE(Log().empty());

    // A text that does not open with a font tag is no style.
    ResourceManager::Instance().Add<Render::Text>(new SourceText("Plain", "just text"));
    // This text opens with ordinary text, so it is reported missing just like an absent name.
    EXPECT_EQ(Lay("{style Plain}x"), "[x]12 ffffff|");
    EXPECT_EQ(Log(), (std::vector<std::string>{"[WARN] Style 'Plain' not found"}));
}

TEST_F(TextElementsTest, LiveReferencesFollowTheirValues) {
    std::string source = "{a}";
    int count = 1500;
    // RegisterReference turns each pointer into markup that reads the variable's value whenever
    // the text is refreshed.
    const std::string markup =
        freetype::RegisterReference(&source) + " " + freetype::RegisterReference(&count);
    // The string's content is shown as glyphs, not parsed as markup: its braces are not in Chars's
    // list and print as '?'. 1500 is grouped as "1 500".
    EXPECT_EQ(Lay(markup), "[?a?]12 ffffff[ ]12 ffffff[1 500]12 ffffff|");
    source = "b";
    count = -7;
    // Describe refreshes the references, so the new string and the negative count appear without
    // reapplying the markup.
    EXPECT_EQ(Describe(*text_), "[b]12 ffffff[ ]12 ffffff[-7]12 ffffff|");
    // Plain text keeps only the space between the references and logs one warning for each dynamic
    // value.
    EXPECT_EQ(Plain(markup), " ");
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[WARN] Getting plain text from dynamic word may be unreliable",
                         "[WARN] Getting plain text from dynamic number may be unreliable"}));
    // The references point at locals of this test, so they are unregistered before those locals go
    // out of scope.
    freetype::UnregisterReference(&source);
    freetype::UnregisterReference(&count);
}

TEST_F(TextElementsTest, ImagesAreInlineTexturesOrLeftOut) {
    // Registers a 24 x 10 texture under the id "icon", which "#icon" names.
    ResourceManager::Instance().Add<Render::Texture>([] {
        auto* t = new Render::Texture(24, 10, 0);
        t->textureID = "icon";
        return t;
    }());
    const std::string laid = Lay("a{img src=#icon}b");
    // Only the number of inline objects is checked, so the runs beside the image need not match a
    // fixed string.
    EXPECT_EQ(std::count(laid.begin(), laid.end(), 'O'), 1) << laid;
    EXPECT_TRUE(Log().empty());

    // "#" names a texture and a dotted name names a display object; each missing one is dropped
    // with its own warning.
    EXPECT_EQ(Lay("a{img src=#nothing}{img src=lib.symbol}b"), "[a]12 ffffff[b]12 ffffff|");
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[WARN] Image '#nothing' can't be shown: no such texture",
                         "[WARN] Image 'lib.symbol' can't be shown: no such display object"}));
    // Plain text leaves out the image and the paragraph tag and keeps the letters.
    EXPECT_EQ(Plain("a{img src=#icon}b{p}c"), "abc");
}

// The last two constructor arguments are width and height, with 0 meaning not given.
TEST(InlinedTexture, SizeFromGivenValuesOrTheTexture) {
    boost::intrusive_ptr<Render::Texture> texture(new Render::Texture(24, 10, 0));
    float w = 0.0f;
    float h = 0.0f;
    // With neither given, the size is the texture's own 24 x 10.
    freetype::InlinedTexture(texture.get(), 0, 0, 0, 0).GetSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(24.0f, 10.0f));
    // With only the height given, the width copies it: 7 x 7, not the 16.8 that the texture's 24 :
    // 10 ratio would give.
    freetype::InlinedTexture(texture.get(), 0, 0, 0, 7).GetSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(7.0f, 7.0f));
    // With only the width given, the height copies it: 5 x 5.
    freetype::InlinedTexture(texture.get(), 0, 0, 5, 0).GetSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(5.0f, 5.0f));
    freetype::InlinedTexture(texture.get(), 0, 0, 5, 3).GetSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(5.0f, 3.0f));
}

}  // namespace

namespace {

// The inline texture drawn through the real device into a 64 x 64 pbuffer whose
// pixels are the drawing coordinates (y up).
TEST(InlinedTexture, DrawsTheWholeTextureTintedAndUpright) {
    // Sets up a 64 x 64 offscreen scene; if that fails, the test stops here.
    ASSERT_NO_FATAL_FAILURE(testsupport::BeginHeadlessScene(64, 64));
    Render::RenderDeviceGLES2& device = testsupport::GLDevice();
    device.Clear(Color(0, 0, 0, 255));
    {
        // Image rows run top to bottom: red above blue.
        boost::intrusive_ptr<Render::Texture> texture(new Render::Texture(2, 2, 0));
        // Two RGBA texels per row: the first row is red, the second blue.
        const uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        // The texels go into the image data before Upload sends them to the device.
        std::copy(texels, texels + 16, texture->image.data.get());
        texture->Upload(false);
        ASSERT_FALSE(texture->IsEmpty());

        // Drawn with Color(), the texels show unchanged, red in the upper row and blue in the
        // lower.
        freetype::InlinedTexture(texture.get(), 0, 0, 16, 16).Draw(8, 40, Color());
        // The tint multiplies the texels; the device's colour is restored.
        freetype::InlinedTexture(texture.get(), 2, -4, 16, 16).Draw(38, 44, Color(0, 0, 255));
        // Green still at 255 shows that the blue tint did not remain the device's current colour.
        EXPECT_EQ(device.GetCurrentColor().green, 255);
    }
    // Reads a pixel as "r,g,b", ignoring alpha.
    auto pixel = [](int x, int y) {
        const testsupport::Rgba p = testsupport::Pixel(x, y);
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
    };
    // Rows near the edges, clear of the filtering between the two texel rows.
    EXPECT_EQ(pixel(16, 38), "255,0,0");
    EXPECT_EQ(pixel(16, 25), "0,0,255");
    // This pixel and the next lie outside the first square and stay black.
    EXPECT_EQ(pixel(16, 44), "0,0,0");
    EXPECT_EQ(pixel(6, 30), "0,0,0");
    EXPECT_EQ(pixel(48, 38), "0,0,0");
    // At x 48 the tinted copy shows black where red was and blue below it.
    EXPECT_EQ(pixel(48, 25), "0,0,255");
    EXPECT_EQ(pixel(48, 41), "0,0,0");
    // Ends the scene begun at the start of the test.
    testsupport::EndHeadlessScene();
}

}  // namespace
