/*
 * Tests the UTF-8 helpers: NextChar decodes one code point and advances a byte index, Length and
 * Substr count characters, and ToWide and FromWide convert to and from UTF-16. Malformed text is
 * handled in two ways: the decoding helpers report a failed check through the recorder and carry
 * on, while the wide conversions throw. The byte views given to NextChar, Length and Substr come
 * from ExactBytes, so a read one byte past the end is caught rather than hidden by a terminating
 * zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Support/ReportRecorder.h"
#include "Utils/Utf8.h"

namespace {

// "hello" with an e acute: six bytes, five characters.
const std::string kHello = "h\xC3\xA9llo";

// A heap copy without a terminating NUL, so that AddressSanitizer catches any
// read past the last byte.
class ExactBytes {
public:
    // Allocates exactly size() bytes, leaving no room for a terminating zero.
    explicit ExactBytes(const std::string& bytes)
        : size_(bytes.size()), data_(new char[bytes.size()]) {
        std::memcpy(data_.get(), bytes.data(), size_);
    }
    // The view points into data_, so it is valid only while this object lives.
    std::string_view View() const { return std::string_view(data_.get(), size_); }

private:
    std::size_t size_;
    std::unique_ptr<char[]> data_;
};

}  // namespace

TEST(Utf8, NextCharDecodesEachSequenceLength) {
    const struct {
        std::string bytes;
        int codePoint;
    } cases[] = {
        {"A", 0x41},
        {"\x7F", 0x7F},
        {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
        // Overlong forms and surrogates pass as they are.
        {"\xC0\x80", 0},
        {"\xED\xA0\x80", 0xD800},
    };
    // Each case must consume its whole sequence, so i ends at the byte count. For example, E2 82
    // AC gives (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC after three bytes.
    for (const auto& c : cases) {
        ExactBytes bytes(c.bytes);
        std::size_t i = 0;
        EXPECT_EQ(Utf8::NextChar(bytes.View(), i), c.codePoint);
        EXPECT_EQ(i, c.bytes.size());
    }
}

TEST(Utf8, UnknownLeadByteIsReportedAndSkipped) {
    // 0x80 and 0xBF are continuation bytes, and 0xF8 and 0xFF lie above the four-byte leads. Each
    // returns 0 with one report and moves on by one byte, so the following 'A' still decodes.
    for (const std::string lead : {"\x80", "\xBF", "\xF8", "\xFF"}) {
        testsupport::ReportRecorder rec;
        ExactBytes bytes(lead + "A");
        std::size_t i = 0;
        EXPECT_EQ(Utf8::NextChar(bytes.View(), i), 0);
        EXPECT_EQ(i, 1u);
        EXPECT_EQ(Utf8::NextChar(bytes.View(), i), 'A');
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "unknown UTF8 prefix");
        EXPECT_EQ(rec.Last().message, "false");
    }
}

TEST(Utf8, CutShortSequencesStopAtTheEnd) {
    const struct {
        std::string bytes;
        std::size_t start;
    } cases[] = {
        {"\xC3", 0}, {"\xE2\x82", 0}, {"\xE2", 0}, {"\xF0\x9F\x98", 0}, {"a\xF0", 1},
    };
    // A lead byte promising more bytes than remain stops at the end of the view, returns 0 and
    // reports the bounds check once. The "a\xF0" case starts at 1 and ends at 2.
    for (const auto& c : cases) {
        testsupport::ReportRecorder rec;
        ExactBytes bytes(c.bytes);
        std::size_t i = c.start;
        EXPECT_EQ(Utf8::NextChar(bytes.View(), i), 0);
        EXPECT_EQ(i, c.bytes.size());
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().message, "i < s.length()");
    }
}

TEST(Utf8, IndexAtTheEndIsReported) {
    testsupport::ReportRecorder rec;
    ExactBytes bytes("ab");
    // An index already at the end is reported and left where it is; an index far past the end is
    // reported the same way.
    std::size_t i = 2;
    EXPECT_EQ(Utf8::NextChar(bytes.View(), i), 0);
    EXPECT_EQ(i, 2u);
    i = 100;
    EXPECT_EQ(Utf8::NextChar(bytes.View(), i), 0);
    EXPECT_EQ(rec.Count(), 2u);
    EXPECT_EQ(rec.Last().message, "i < s.length()");
}

TEST(Utf8, BadContinuationByteIsReportedButConsumed) {
    testsupport::ReportRecorder rec;
    ExactBytes bytes("\xC3(x");
    std::size_t i = 0;
    // '(' (0x28) is not a continuation byte but is still folded in: 0x03 << 6 = 0xC0, OR 0x28 =
    // 0xE8. Both bytes are consumed.
    EXPECT_EQ(Utf8::NextChar(bytes.View(), i), (0x03 << 6) | ('(' & 0x3F));
    EXPECT_EQ(i, 2u);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "(ch & _1100_0000) == _1000_0000");
}

TEST(Utf8, LengthCountsCharacters) {
    EXPECT_EQ(Utf8::Length(kHello), 5);
    EXPECT_EQ(Utf8::Length(""), 0);
    // The euro sign takes three bytes, the emoji four and '!' one: eight bytes, three characters.
    EXPECT_EQ(Utf8::Length("\xE2\x82\xAC\xF0\x9F\x98\x80!"), 3);
}

TEST(Utf8, LengthOfMalformedTextStaysInside) {
    const struct {
        std::string bytes;
        int length;
        std::size_t reports;
    } cases[] = {
        {"a\xFF"
         "b",
         3, 1},
        {"ab\xE2\x82", 3, 1},
        {"\xF0", 1, 1},
        {"\x80\x80\x80", 3, 3},
        {"\xC3", 1, 1},
        {std::string("\xE2\x00\xAC", 3), 1, 1},
    };
    // The expected counts match stepping with NextChar. Each unknown byte counts as one character,
    // and a cut-short tail counts as one. In "\xE2\x00\xAC" the lead byte takes the zero and 0xAC
    // with it, giving one character and one report.
    for (const auto& c : cases) {
        testsupport::ReportRecorder rec;
        ExactBytes bytes(c.bytes);
        EXPECT_EQ(Utf8::Length(bytes.View()), c.length);
        EXPECT_EQ(rec.Count(), c.reports);
    }
}

TEST(Utf8, SubstrByCharacters) {
    EXPECT_EQ(Utf8::Substr(kHello, 1, 2), "\xC3\xA9l");
    EXPECT_EQ(Utf8::Substr(kHello, 0, 1), "h");
    // A count of -1 and a count running past the end both take the rest of the string.
    EXPECT_EQ(Utf8::Substr(kHello, 3, -1), "lo");
    EXPECT_EQ(Utf8::Substr(kHello, 3, 100), "lo");
    EXPECT_EQ(Utf8::Substr(kHello, 4, 1), "o");
    EXPECT_EQ(Utf8::Substr(kHello, 9, 0), "");
    ExactBytes cut("a\xE2\x82");
    testsupport::ReportRecorder rec;
    // A cut-short tail comes back as its raw bytes, with one report.
    EXPECT_EQ(Utf8::Substr(cut.View(), 1, 1), "\xE2\x82");
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(Utf8, SubstrOffsetMustBeInside) {
    testsupport::ReportRecorder rec;
    // The offset must be below the character count. Offset 5 of five characters, any offset into
    // an empty string, and a negative offset each give an empty result and a report.
    EXPECT_EQ(Utf8::Substr(kHello, 5, 1), "");
    EXPECT_EQ(rec.Last().message, "off < strLen");
    EXPECT_EQ(Utf8::Substr("", 0, 1), "");
    EXPECT_EQ(Utf8::Substr(kHello, -1, 1), "");
    EXPECT_EQ(rec.Count(), 3u);
}

TEST(Utf8, WideConversions) {
    const std::string text = kHello + "\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = Utf8::ToWide(text);
    // 0x1F600 - 0x10000 = 0xF600, which splits into a surrogate pair. The high unit is 0xD800 +
    // (0xF600 >> 10) = 0xD83D, and the low unit is 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
    EXPECT_EQ(wide, (std::u16string{u'h', 0xE9, u'l', u'l', u'o', 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8::FromWide(wide), text);
    EXPECT_EQ(Utf8::ToWide(""), u"");
}

TEST(Utf8, WideConversionsThrowOnMalformedText) {
    // Runs the conversion and returns the text of the standard exception it throws, or "no
    // exception", so each expectation checks the exact message.
    const auto message = [](auto&& convert) {
        try {
            convert();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([] { Utf8::ToWide("a\xFF"); }), "Invalid UTF-8");
    EXPECT_EQ(message([] { Utf8::ToWide("a\xE2\x82"); }), "Not enough space");
    // A high surrogate with nothing after it, and a low surrogate standing first, both count as
    // invalid UTF-16.
    EXPECT_EQ(message([] { Utf8::FromWide(std::u16string{u'a', 0xD800}); }), "Invalid UTF-16");
    EXPECT_EQ(message([] { Utf8::FromWide(std::u16string{0xDC00, u'a'}); }), "Invalid UTF-16");
}
