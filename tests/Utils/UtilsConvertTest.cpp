/*
 * Tests the text helpers of utils: boolean and integer parsing, null input, stream-style ToString
 * and fixed-width pointer printing, splitting of key=value lines, exact and case-insensitive
 * comparison, and opening a file by a UTF-8 path. Rejected words and null strings are observed
 * through the report recorder, which counts failed checks without ending the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "Support/ReportRecorder.h"
#include "Utils/utils.h"

TEST(UtilsConvert, ParseBoolAcceptsTrueYesAndOne) {
    const struct {
        const char* text;
        bool value;
    } cases[] = {
        {"true", true},   {"TRUE", true},   {"True", true},   {"yes", true}, {"Yes", true},
        {"YES", true},    {"1", true},      {"0", false},     {"on", false}, {"10", false},
        {"2", false},     {"true ", false}, {" yes", false},  {"", false},   {"tru", false},
        {"truex", false}, {"01", false},    {"false", false},
    };
    // ParseBool accepts "true" and "yes" in any letter case, and exactly "1". Surrounding blanks,
    // prefixes, longer words and other digits all give false.
    for (const auto& c : cases) {
        EXPECT_EQ(utils::ParseBool(c.text), c.value) << '"' << c.text << '"';
    }
}

// Only the exact words are booleans; anything else is a failed check and false.
TEST(UtilsConvert, ParseBoolStrictTakesExactlyTrueAndFalse) {
    const struct {
        const char* text;
        bool value;
        size_t reports;
    } cases[] = {
        {"true", true, 0},   {"false", false, 0}, {"", false, 1},
        {"yes", false, 1},   {"1", false, 1},     {"TRUE", false, 1},
        {"False", false, 1}, {"true ", false, 1}, {nullptr, false, 1},
    };
    for (const auto& c : cases) {
        // The null case is labelled "null" because a null pointer has no text to show.
        SCOPED_TRACE(c.text ? c.text : "null");
        testsupport::ReportRecorder rec;
        EXPECT_EQ(utils::ParseBoolStrict(c.text), c.value);
        ASSERT_EQ(rec.Count(), c.reports);
        if (c.reports != 0) {
            EXPECT_EQ(rec.Last().title, "Assersion failed");
            // A null pointer fails the pointer check itself, while any other unaccepted word fails
            // a plain false check.
            EXPECT_EQ(rec.Last().message, c.text ? "false" : "str != NULL");
        }
    }
}

TEST(UtilsConvert, IntegerConvertersKeepTheLowBits) {
    // Digits are read up to the first other character, so "42abc" gives 42. A leading blank gives
    // 0, and so does 2147483648, one beyond the int maximum.
    EXPECT_EQ(utils::ParseInt("42abc"), 42);
    EXPECT_EQ(utils::ParseInt(" 7"), 0);
    EXPECT_EQ(utils::ParseInt("2147483648"), 0);
    EXPECT_EQ(utils::ParseShort("-5"), -5);
    // 70000 is 0x11170; as int16_t only the low 16 bits, 0x1170 = 4464, remain.
    EXPECT_EQ(utils::ParseShort("70000"), static_cast<std::int16_t>(70000));
    EXPECT_EQ(utils::ParseByte("255"), 255);
    EXPECT_EQ(utils::ParseByte("256"), 0);
    // For bytes, 256 gives 0 and -1 gives 255. ToInt reads the whole unsigned 32-bit range but
    // turns "-1" into 0.
    EXPECT_EQ(utils::ParseByte("-1"), 255);
    EXPECT_EQ(utils::ToInt("4294967295"), 4294967295u);
    EXPECT_EQ(utils::ToInt("-1"), 0u);
    EXPECT_EQ(utils::ParseFloat("0.5s"), 0.5f);
}

TEST(UtilsConvert, NullStringsAreReportedAndGiveZero) {
    testsupport::ReportRecorder rec;
    EXPECT_EQ(utils::ParseFloat(nullptr), 0.f);
    EXPECT_EQ(utils::ParseShort(nullptr), 0);
    EXPECT_EQ(utils::ParseInt(nullptr), 0);
    EXPECT_EQ(utils::ToInt(nullptr), 0u);
    EXPECT_EQ(utils::ParseByte(nullptr), 0);
    EXPECT_FALSE(utils::ParseBool(nullptr));
    EXPECT_EQ(rec.Count(), 6u);
    // Each of the six null calls adds exactly one report, all with the same failed condition.
    for (const Checks::Report& r : rec.Reports()) {
        EXPECT_EQ(r.message, "str != NULL");
    }
}

TEST(UtilsConvert, ToStringWritesWhatAStreamWrites) {
    EXPECT_EQ(utils::ToString(-12), "-12");
    EXPECT_EQ(utils::ToString(4000000000u), "4000000000");
    EXPECT_EQ(utils::ToString(std::string("text")), "text");
    EXPECT_EQ(utils::ToString("text"), "text");
}

TEST(UtilsConvert, PointersPrintAsSixteenUpperCaseHexDigits) {
    // Zeros on the left fill the width, so a null pointer prints as all zeros.
    EXPECT_EQ(utils::ToString(reinterpret_cast<void*>(std::uintptr_t{0xABCDEF12})),
              "00000000ABCDEF12");
    const int* none = nullptr;
    EXPECT_EQ(utils::ToString(none), "0000000000000000");
    int x = 0;
    const std::string text = utils::ToString(&x);
    ASSERT_EQ(text.size(), 2 * sizeof(void*));
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Reading the text back as hex must give the address itself.
    EXPECT_EQ(std::stoull(text, nullptr, 16), reinterpret_cast<std::uintptr_t>(&x));
}

TEST(UtilsConvert, ParseKeyValueLines) {
    const struct {
        const char* line;
        bool found;
        const char* key;
        const char* value;
    } cases[] = {
        {"BornTime = 0.5", true, "BornTime", "0.5"},
        {"   # CountPoints = 20", true, "CountPoints", "20"},
        {"a==b", true, "a", "b"},
        {"key = = value  ", true, "key", "value  "},
        {"key junk = v w", true, "key", "v w"},
        {"key =\tv", true, "key", "\tv"},
        {"LifeTime=", false, "LifeTime", ""},
        {"LifeTime =  ", false, "LifeTime", ""},
        {"=5", false, "", ""},
        {"=5 ", false, "5", ""},
        {"Count", false, "", ""},
        {"Count value", false, "Count", ""},
        {"", false, "", ""},
        {"  ## ", false, "", ""},
    };
    // The cases show the rules. Leading blanks and '#' marks are skipped, and the key is the first
    // word; words between it and '=' are dropped. Spaces and further '=' signs after the first are
    // skipped, but a tab is kept, and the value keeps its trailing blanks. The result is true only
    // when both a key and a value were found, and the key may be filled even when it is false.
    for (const auto& c : cases) {
        std::string key, value;
        EXPECT_EQ(utils::ParseKeyValue(c.line, key, value), c.found) << c.line;
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST(UtilsConvert, EqualsAndEqualsNoCase) {
    EXPECT_TRUE(utils::Equals("abc", "abc"));
    EXPECT_FALSE(utils::Equals("abc", "ABC"));
    EXPECT_FALSE(utils::Equals("abc", "abcd"));
    EXPECT_TRUE(utils::EqualsNoCase("Yes", "yes"));
    EXPECT_FALSE(utils::EqualsNoCase("yes", "yes "));
    EXPECT_FALSE(utils::EqualsNoCase("yes ", "yes"));
    EXPECT_TRUE(utils::EqualsNoCase("", ""));

    testsupport::ReportRecorder rec;
    EXPECT_FALSE(utils::Equals(nullptr, "a"));
    EXPECT_FALSE(utils::Equals("a", nullptr));
    // Any null argument, even two nulls, fails a plain false check and compares unequal.
    EXPECT_FALSE(utils::EqualsNoCase(nullptr, nullptr));
    EXPECT_EQ(rec.Count(), 3u);
    EXPECT_EQ(rec.Last().message, "false");
}

TEST(UtilsConvert, OpenFileByUtf8Name) {
    // The name holds two two-byte UTF-8 characters, so both opens must pass the path to the system
    // with those characters intact.
    const std::string path = ::testing::TempDir() + "utils_open_\xC3\xA9t\xC3\xA9.txt";
    std::FILE* out = utils::OpenFile(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("hello", out);
    std::fclose(out);

    std::FILE* in = utils::OpenFile(path, "rb");
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof(buffer), in), 5u);
    EXPECT_EQ(std::string(buffer), "hello");
    std::fclose(in);
    std::remove(path.c_str());

    // After removal, opening the same path for reading gives null.
    EXPECT_EQ(utils::OpenFile(path, "rb"), nullptr);
}
