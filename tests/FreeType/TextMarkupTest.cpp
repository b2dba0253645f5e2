// The markup parser: tokens, element trees, the splitting of runs into words and
// numbers, tag attributes and every message a malformed text logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreeType/GlobalDictionary.h"
#include "FreeType/TextMarkup.h"
#include "Support/LogRecorder.h"

namespace {

// Declared ahead because Dump and DumpChildren call each other: a font or style dumps its
// children, and those can again be fonts or styles.
std::string Dump(ITextElement* element);

// Joins the children's dumps with single spaces inside brackets, so a sequence with no children
// gives "[]", as in the expected "[font(size=20)[] T'x']".
std::string DumpChildren(const SequenceTextElement* sequence) {
    std::string out;
    for (const ITextElement::HardPtr& child : sequence->GetElements()) {
        out += (out.empty() ? "" : " ") + Dump(child.get());
    }
    return "[" + out + "]";
}

// Appends name=value, comma-separated, only when the value is non-empty. Unset settings therefore
// vanish, which is why "{p align=}" dumps as "p()" rather than showing an empty align.
void Setting(std::string& out, const char* name, const std::string& value) {
    if (!value.empty()) {
        out += (out.empty() ? "" : ",") + std::string(name) + "=" + value;
    }
}

// Tries each element kind by dynamic_cast in turn and returns the first match. A kind not listed
// gives "?", which no expected dump contains, so an unexpected element type makes the comparison
// fail.
std::string Dump(ITextElement* element) {
    if (auto* e = dynamic_cast<PlainTextElement*>(element)) {
        return "T'" + e->GetText() + "'";
    }
    if (auto* e = dynamic_cast<NumberTextElement*>(element)) {
        // "<" marks a number that is not first in its run and ">" one that is not last. For "Level
        // 10 of 20" the inner number dumps as N<'10'> and the final one as N<'20'.
        return std::string("N") + (e->IsNotFirst() ? "<" : "") + "'" + e->GetText() + "'" +
               (e->IsNotLast() ? ">" : "");
    }
    if (auto* e = dynamic_cast<VariableTextElement*>(element)) {
        return "var(" + e->GetName() + ")";
    }
    if (auto* e = dynamic_cast<ImageTextElement*>(element)) {
        return "img(" + e->GetSource() + ")";
    }
    if (auto* e = dynamic_cast<ParagraphTextElement*>(element)) {
        std::string s;
        Setting(s, "align", e->align);
        Setting(s, "wordWrap", e->wordWrap);
        Setting(s, "wordBreak", e->wordBreak);
        Setting(s, "lineInterval", e->lineInterval);
        Setting(s, "decimalPoint", e->decimalPoint);
        Setting(s, "groupThousands", e->groupThousands);
        Setting(s, "thousandsSeparator", e->thousandsSeparator);
        return "p(" + s + ")";
    }
    if (auto* e = dynamic_cast<FontTextElement*>(element)) {
        std::string s;
        Setting(s, "name", e->face);
        Setting(s, "size", e->size);
        Setting(s, "spaceWidth", e->spaceWidth);
        Setting(s, "color", e->color);
        Setting(s, "letterSpacing", e->letterSpacing);
        // Effects bypass Setting, so empty entries still show. For example, "effects=a;" gives
        // both effect=a and effect= with nothing after it.
        for (const std::string& effect : e->effects) {
            s += (s.empty() ? "" : ",") + std::string("effect=") + effect;
        }
        return "font(" + s + ")" + DumpChildren(e->children.get());
    }
    if (auto* e = dynamic_cast<StyleTextElement*>(element)) {
        return "style(" + e->GetName() + ")" + DumpChildren(e->GetChildren());
    }
    if (auto* e = dynamic_cast<SubstitutionTextElement*>(element)) {
        return "inc(" + e->GetName() + ")";
    }
    // Reference elements are told apart only by their value type. The bound address is checked
    // separately in RefTagBindsOnlyRegisteredValues.
    if (dynamic_cast<ReferenceTextElement<std::string>*>(element)) {
        return "refS";
    }
    if (dynamic_cast<ReferenceNumberElement<int>*>(element)) {
        return "refI";
    }
    if (auto* e = dynamic_cast<SequenceTextElement*>(element)) {
        return DumpChildren(e);
    }
    return "?";
}

// A parse that yields no root is rendered as "null", which every malformed case below expects. The
// HardPtr holds the root only while it is dumped.
std::string Parse(const std::string& text) {
    SequenceTextElement::HardPtr root(ParseTextMarkup(text));
    return root ? Dump(root.get()) : "null";
}

// One row of the table: the markup, its expected dump, and the exact tagged log lines that parse
// must produce, in order.
struct MarkupCase {
    std::string input;
    std::string dump;
    std::vector<std::string> log;
};

TEST(TextMarkup, EdgeCasesGiveTheirElementsAndMessages) {
    // Every row that dumps "null" ends its log with a DEBUG line repeating the input, even the
    // empty one. At top level an unknown tag, a stray "}" or a backslash before a blank silently
    // ends the text ("Hello {bold} world" keeps "Hello "). The same unknown tag inside a font's
    // content is an error instead.
    const std::vector<MarkupCase> cases = {
        {"", "null", {"[DEBUG] "}},
        {"Hello {bold} world", "[T'Hello ']", {}},
        {"{pxyz}", "null", {"[ERROR] Error! Expecting \"}\" here: \"xyz}\"", "[DEBUG] {pxyz}"}},
        {"{img }", "null", {"[ERROR] Error! Expecting \"}\" here: \" }\"", "[DEBUG] {img }"}},
        {"100%", "null", {"[ERROR] Error! Expecting <subst> here: \"\"", "[DEBUG] 100%"}},
        {"100\\%", "[N'100'> T'%']", {}},
        {"%name", "null", {"[ERROR] Error! Expecting \"%\" here: \"\"", "[DEBUG] %name"}},
        {"%bonus%", "[inc(bonus)]", {}},
        {"{inc a&amp;b}", "[inc(a&amp;b)]", {}},
        {"%a&amp;b%", "[inc(a&b)]", {}},
        {"{font color=#ff0000}red{} plain", "[font(color=#ff0000)[T'red'] T' plain']", {}},
        {"{font color=#ff0000}red", "[font(color=#ff0000)[T'red']]", {}},
        {"{font size=20}{ }x", "[font(size=20)[] T'x']", {}},
        {"{font}a{p}b{}c", "[font()[T'a' p() T'b'] T'c']", {}},
        // The error inside the font's content is met again by the enclosing list.
        {"{font}a%x",
         "null",
         {"[ERROR] Error! Expecting \"%\" here: \"\"", "[ERROR] Error! Expecting \"%\" here: \"\"",
          "[DEBUG] {font}a%x"}},
        {"{font}a{bold}",
         "null",
         {"[ERROR] Error! Expecting \"}\" here: \"bold}\"", "[DEBUG] {font}a{bold}"}},
        {"a&amp;b&lt;", "[T'a&b&lt;']", {}},
        {"&nbsp;&shy;&zwj;&mdash;", "[T'\xC2\xA0\xC2\xAD\xE2\x80\x8D\xE2\x80\x94']", {}},
        {"a\\{b\\}\\\\c", "[T'a{b}\\c']", {}},
        {"ab\\ cd", "[T'ab']", {}},
        {"ab\\", "[T'ab']", {}},
        {"x}y", "[T'x']", {}},
        {"{img src=\"\\}\"}", "[img(})]", {}},
        {"{img src=#icon}", "[img(#icon)]", {}},
        {"{img}", "[]", {"[ERROR] img tag have wrong format: "}},
        {"{img width=3}", "[]", {"[ERROR] img tag have wrong format: width=3"}},
        {"{p align=left =x}",
         "[p(align=left)]",
         {"[WARN] p tag data parser doen't consume all data: =x"}},
        {"{p align=}", "[p()]", {"[WARN] p tag data parser doen't consume all data: ="}},
        {"{p  wordWrap   groupThousands=\"a b\" }", "[p(wordWrap=true,groupThousands=a b)]", {}},
        {"{font size=12 size=20}a", "[font(size=12)[T'a']]", {}},
        {"{font effects=a;}x", "[font(effect=a,effect=)[T'x']]", {}},
        // A backslash before a blank is no escape, and tag data cannot hold it.
        {"{font name=a\\ b}x",
         "null",
         {"[ERROR] Error! Expecting \"}\" here: \"\\ b}x\"", "[DEBUG] {font name=a\\ b}x"}},
        {"{ref X 1}", "[]", {"[ERROR] ref tag data have wrong format: X 1"}},
        {"{ref I}", "[]", {"[ERROR] ref tag data have wrong format: I"}},
        // Addresses typed into a text are never read.
        {"{ref I 12FF40}", "[]", {"[WARN] ref tag names no registered value: I 12FF40"}},
        {"{ref S 0x0}", "[]", {"[WARN] ref tag names no registered value: S 0x0"}},
        {"{ref I 1 2}",
         "[]",
         {"[WARN] ref tag data parser doen't consume all data:  2",
          "[WARN] ref tag names no registered value: I 1 2"}},
        {"{var  score }", "[var(score)]", {}},
        {"{blank}", "[T' ']", {}},
        {"{style Title}Hi{}", "[style(Title)[T'Hi']]", {}},
        {"{style}Hi", "[style()[T'Hi']]", {}},
        {"Level 10 of 20", "[T'Level ' N<'10'> T' of ' N<'20']", {}},
        {"-3.5", "[N'-3.5']", {}},
        {"ver1.2.3", "[T'ver' N<'1.2'> N<'.3']", {}},
        {"2. e5 1e5", "[N'2.'> T' e' N<'5'> T' ' N<'1'> T'e' N<'5']", {}},
        {"information", "[N'inf'> T'ormation']", {}},
    };
    // The recorder is a single shared instance, so each iteration first drains lines left over
    // from earlier parses. Only the current input's messages are then compared.
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    for (const MarkupCase& c : cases) {
        // All rows share one test, so the trace names the failing input.
        SCOPED_TRACE("input: " + c.input);
        log.TakeTagged();
        EXPECT_EQ(Parse(c.input), c.dump);
        EXPECT_EQ(log.TakeTagged(), c.log);
    }
}

TEST(TextMarkup, DeepNestingIsRefused) {
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    std::string nested;
    // One hundred unclosed font tags stay within the limit the error message names ("deeper than
    // 100"). The parse must succeed and log nothing.
    for (int i = 0; i < 100; ++i) {
        nested += "{font size=+1}";
    }
    log.TakeTagged();
    SequenceTextElement::HardPtr root(ParseTextMarkup(nested + "x"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.TakeTagged().empty());
    // Closed tags do not add up; escaped ones are no tags.
    std::string closed;
    // Each repetition opens a font, closes it with "{ }", then writes an escaped "\{font}" as
    // plain text. The depth therefore never passes one across 500 repetitions.
    for (int i = 0; i < 500; ++i) {
        closed += "{font}a{ }\\{font}";
    }
    EXPECT_TRUE(SequenceTextElement::HardPtr(ParseTextMarkup(closed)));
    EXPECT_TRUE(log.TakeTagged().empty());

    // A hundred thousand unclosed style tags exceed the limit, so the parse gives "null". Only the
    // first of its two log lines is checked.
    std::string hostile;
    for (int i = 0; i < 100000; ++i) {
        hostile += "{style}";
    }
    EXPECT_EQ(Parse(hostile), "null");
    const std::vector<std::string> lines = log.TakeTagged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[ERROR] Markup nests font and style tags deeper than 100 levels");
}

TEST(TextMarkup, SplitsRunsIntoWordsAndNumbers) {
    typedef std::vector<std::pair<TagTypes, std::string>> Segments;
    EXPECT_EQ(
        SplitTextWithNumbers("Level 10 of 20"),
        (Segments{{TagText, "Level "}, {TagNumber, "10"}, {TagText, " of "}, {TagNumber, "20"}}));
    // A leading sign and a leading point both belong to the number. A minus between letters, as in
    // "a-b", stays text.
    EXPECT_EQ(SplitTextWithNumbers("+.5x"), (Segments{{TagNumber, "+.5"}, {TagText, "x"}}));
    EXPECT_EQ(SplitTextWithNumbers("a-b"), (Segments{{TagText, "a-b"}}));
    // A multi-byte character directly before a digit stays whole in the text segment.
    EXPECT_EQ(SplitTextWithNumbers("\xC3\xA9"
                                   "7"),
              (Segments{{TagText, "\xC3\xA9"}, {TagNumber, "7"}}));
    // Digits beyond the range of a double are not read as a number there, but no
    // character is lost.
    const std::string digits(400, '9');
    std::string joined;
    // Concatenating all segments must give back the 400 digits exactly, whatever way they were
    // split.
    for (const auto& segment : SplitTextWithNumbers(digits)) {
        joined += segment.second;
    }
    EXPECT_EQ(joined, digits);
}

TEST(TextMarkup, RefTagBindsOnlyRegisteredValues) {
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    int number = 5;
    std::string source = "x";
    // RegisterReference returns the markup tag for the address, and only registered addresses
    // bind.
    const std::string intTag = freetype::RegisterReference(&number);
    const std::string stringTag = freetype::RegisterReference(&source);

    SequenceTextElement::HardPtr root(ParseTextMarkup(intTag + stringTag));
    ASSERT_TRUE(root);
    EXPECT_EQ(Dump(root.get()), "[refI refS]");
    auto* bound = dynamic_cast<ReferenceNumberElement<int>*>(root->GetElements()[0].get());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetValue(), &number);

    // The registered address under another letter is refused: the kind must match.
    std::string asDouble = intTag;
    // Index 5 follows "{ref " and holds the kind letter. Swapping it keeps the address but names
    // another type, so the tag is refused with one log line.
    asDouble[5] = 'D';
    log.TakeTagged();
    EXPECT_EQ(Parse(asDouble), "[]");
    EXPECT_EQ(log.TakeTagged().size(), 1u);

    freetype::UnregisterReference(&number);
    freetype::UnregisterReference(&source);
    // After unregistering, both tags bind nothing and each logs its own line.
    EXPECT_EQ(Parse(intTag + stringTag), "[]");
    EXPECT_EQ(log.TakeTagged().size(), 2u);
}

TEST(TextMarkup, TagAttributesKeepFirstValueAndDecodeEscapes) {
    testsupport::LogRecorder::Instance().TakeTagged();
    // Covers leading tab and blank, a quoted value with an escaped quote, blanks around "=" and a
    // repeated src whose second value is dropped. It also covers a lone backslash kept as a value,
    // a bare name z with an empty value, and a trailing newline. The result lists names in the
    // order first seen.
    const TagAttributes attributes =
        ParseTagAttributes(" \tsrc=\"a\\\"b\" x_1 = 2 src=c q=\\ z\n", "img");
    EXPECT_EQ(attributes, (TagAttributes{{"src", "a\"b"}, {"x_1", "2"}, {"q", "\\"}, {"z", ""}}));
    EXPECT_TRUE(testsupport::LogRecorder::Instance().TakeTagged().empty());
}

}  // namespace
