/*
 * Checks the Int helpers on edge inputs. The decimal and hex parsers read a leading run of digits
 * and return 0 when nothing is read or the value does not fit. HexDigit maps 0 to 15 to a
 * character and reports anything else. ToHexString writes the 32-bit two's complement, which
 * ParseHex reads back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Support/ReportRecorder.h"
#include "Utils/Int.h"

namespace {

// One input string paired with the signed value Parse must return for it.
struct IntCase {
    const char* text;
    int value;
};

struct UnsignedCase {
    const char* text;
    unsigned int value;
};

}  // namespace

TEST(Int, ParseReadsTheLongestDecimalPrefix) {
    // Overflow gives 0 rather than a clamped value: "2147483648" is one past INT_MAX and yields 0,
    // while "-2147483648" is still read as INT_MIN. A leading space, a doubled sign or a lone sign
    // means nothing is read.
    const IntCase cases[] = {
        {"42abc", 42},
        {"-17", -17},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {" 7", 0},
        {"7 ", 7},
        {"0007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", INT_MIN},
        {"-2147483649", 0},
        {"99999999999", 0},
        {"--1", 0},
        {"1.9", 1},
        {"0x10", 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(Int::Parse(c.text), c.value) << '"' << c.text << '"';
    }
    // A null pointer is accepted and reads as no digits.
    EXPECT_EQ(Int::Parse(nullptr), 0);
}

TEST(Int, ParseUnsignedTakesNoSign) {
    // Any sign, even '+', stops the read at once; "4294967296" is one past the unsigned maximum
    // and yields 0.
    const UnsignedCase cases[] = {
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"12x", 12},
        {"-1", 0},
        {"+1", 0},
        {" 1", 0},
        {"", 0},
        {"007", 7},
    };
    for (const UnsignedCase& c : cases) {
        EXPECT_EQ(Int::ParseUnsigned(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Int, ParseHexReadsDigitsOfEitherCase) {
    // No "0x" prefix is understood, so "0x10" stops after its leading '0'; nine digits overflow 32
    // bits and give 0.
    const UnsignedCase cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"1G", 1},
        {"0x10", 0},
        {"", 0},
        {"G1", 0},
        {" ff", 0},
        {"3FC00000", 0x3FC00000u},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"100000000", 0},
        {"-1", 0},
    };
    for (const UnsignedCase& c : cases) {
        EXPECT_EQ(Int::ParseHex(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Int, HexDigitAndOutOfRangeValues) {
    const std::string all = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Int::HexDigit(i), all[i]);
    }
    // Each bad value gets a fresh recorder, so the expected count of one report applies to that
    // call alone.
    for (int bad : {-1, 16, 255}) {
        testsupport::ReportRecorder rec;
        EXPECT_EQ(Int::HexDigit(bad), '\0');
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().message, "false");
    }
}

TEST(Int, ToHexStringGivesEightDigitsOfTheTwosComplement) {
    EXPECT_EQ(Int::ToHexString(255), "000000FF");
    EXPECT_EQ(Int::ToHexString(-1), "FFFFFFFF");
    EXPECT_EQ(Int::ToHexString(0), "00000000");
    EXPECT_EQ(Int::ToHexString(INT_MIN), "80000000");
    EXPECT_EQ(Int::ToHexString(0x12ABCDEF), "12ABCDEF");
    // -2 becomes "FFFFFFFE", which ParseHex reads back as the same bit pattern.
    EXPECT_EQ(Int::ParseHex(Int::ToHexString(-2)), 0xFFFFFFFEu);
}
