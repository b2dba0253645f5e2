/*
 * Tests the float text conversions: the plain reader, which takes the longest numeric prefix, with
 * its rounding, overflow and NaN or infinity forms; the writer with three exponent digits; and the
 * exact form "image/0xBITS", which carries both readable text and the bit pattern. Bits and
 * ExactForm let the tests compare signed zeros, subnormals and NaN exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "Support/ReportRecorder.h"
#include "Utils/Float.h"
#include "Utils/Int.h"

namespace {

// memcpy copies the float's bytes into an integer without breaking aliasing rules, so checks
// compare bit patterns rather than float equality.
std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

std::string ExactForm(float f) {
    // Builds the exact form: 1.5 gives "1.500000e+000/0x3FC00000", as checked below, with the bits
    // passed through int to the hex writer.
    return Float::ToStringE(f) + "/0x" + Int::ToHexString(static_cast<int>(Bits(f)));
}

}  // namespace

TEST(Float, PlainReaderTakesThePrefix) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"2.5", 2.5f},     {"-2.5", -2.5f}, {"+.5", 0.5f}, {"5.", 5.0f},  {"1e3", 1000.f},
        {"1.5E-1", 0.15f}, {"1.5e", 1.5f},  {"3px", 3.0f}, {"abc", 0.f},  {"", 0.f},
        {" 1", 0.f},       {".", 0.f},      {"-", 0.f},    {"0.1", 0.1f},
    };
    // Plain text must read the same through all three readers; only a prefix with digits counts,
    // so a leading blank, a lone sign or a lone point gives 0, and "1.5e" keeps 1.5 and drops the
    // bare exponent.
    for (const auto& c : cases) {
        EXPECT_EQ(Float::FromStringPlain(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(Float::Parse(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(Float::FromString(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(Float::Parse(nullptr), 0.f);
}

TEST(Float, PlainReaderKnowsNanAndInfinityInAnyCase) {
    EXPECT_TRUE(std::isnan(Float::FromStringPlain("nan")));
    EXPECT_TRUE(std::isnan(Float::FromStringPlain("NaN")));
    EXPECT_EQ(Float::FromStringPlain("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Float::FromStringPlain("-INF"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Float::FromStringPlain("Infinity"), std::numeric_limits<float>::infinity());
    // Infinity is read as a prefix, so the trailing x is ignored.
    EXPECT_EQ(Float::FromStringPlain("infinityx"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Float::FromStringPlain("nan(1)x")));
    // An open parenthesis after nan must be closed.
    EXPECT_EQ(Float::FromStringPlain("nan(1"), 0.0f);
}

TEST(Float, PlainReaderRoundsCorrectlyAndCannotReadOverflows) {
    const struct {
        const char* text;
        std::uint32_t bits;
    } cases[] = {
        // Beyond the largest float: unreadable, so 0 as for any unreadable text.
        {"1e39", 0x00000000},
        {"-1e39", 0x00000000},
        {"1e400", 0x00000000},
        {"1e39px", 0x00000000},
        {"3.40282357e38", 0x00000000},
        {"3.4028237e38", 0x00000000},
        {"340282366920938463463374607431768211456", 0x00000000},
        // The largest float and texts that round to it.
        {"3.4028235e38", 0x7F7FFFFF},
        {"-3.4028235e38", 0xFF7FFFFF},
        {"3.40282356e38", 0x7F7FFFFF},
        {"340282346638528859811704183484516925440", 0x7F7FFFFF},
        // The smallest normal float, and subnormals down to the smallest.
        {"1.17549435e-38", 0x00800000},
        {"1.1754944e-38", 0x00800000},
        {"1e-0039", 0x000AE398},
        {"1.4e-45", 0x00000001},
        {"7.1e-46", 0x00000001},
        // Below half the smallest subnormal: zero, keeping the sign.
        {"7e-46", 0x00000000},
        {"-1e-50", 0x80000000},
        // Ties go to the even neighbour.
        {"16777217", 0x4B800000},
        {"1.000000178813934326171875", 0x3F800002},
        {"1.00000017881393432617187499", 0x3F800001},
        {"0.1", 0x3DCCCCCD},
        {"1e00000000000000000000001", 0x41200000},
    };
    // Each case is compared by bits, so a zero keeps its sign; 1.000000178813934326171875 is
    // exactly 1 + 1.5 * 2^-23, halfway between two floats, and goes to the even one, while the
    // text just below it rounds down.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Bits(Float::Parse(c.text)), c.bits);
        EXPECT_EQ(Bits(Float::FromString(c.text)), c.bits);
    }
}

TEST(Float, ToStringEHasThreeExponentDigits) {
    // The writer always gives six fraction digits and a signed exponent padded to three digits.
    EXPECT_EQ(Float::ToStringE(1.5f), "1.500000e+000");
    EXPECT_EQ(Float::ToStringE(0.0f), "0.000000e+000");
    EXPECT_EQ(Float::ToStringE(-0.0f), "-0.000000e+000");
    EXPECT_EQ(Float::ToStringE(-250.0f), "-2.500000e+002");
    EXPECT_EQ(Float::ToStringE(0.001f), "1.000000e-003");
    EXPECT_EQ(Float::ToStringE(3.4e38f), "3.400000e+038");
    // Denormals go below the float range's exponents: three digits still suffice.
    EXPECT_EQ(Float::ToStringE(std::numeric_limits<float>::denorm_min()), "1.401298e-045");
    EXPECT_EQ(Float::ToStringE(std::numeric_limits<float>::infinity()), "inf");
}

TEST(Float, ExactFormRoundTripsTheBits) {
    const float values[] = {
        1.5f,
        0.1f,
        -0.0f,
        0.0f,
        1.0f / 3.0f,
        3.4e38f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min() * 12345.0f,
        16777217.0f,
        -std::numeric_limits<float>::infinity(),
    };
    for (float v : values) {
        const std::string text = ExactForm(v);
        // Both FromString and FromStringExact must restore every listed value bit for bit,
        // including negative zero, subnormals and negative infinity.
        EXPECT_EQ(Bits(Float::FromString(text)), Bits(v)) << text;
        EXPECT_EQ(Bits(Float::FromStringExact(text)), Bits(v)) << text;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never equals itself as a float, so only its bits can be compared.
    EXPECT_EQ(Bits(Float::FromString(ExactForm(nan))), Bits(nan));
    EXPECT_EQ(ExactForm(1.5f), "1.500000e+000/0x3FC00000");
}

TEST(Float, ExactFormValueComesFromTheBits) {
    EXPECT_EQ(Float::FromString("1.500000e+000/0x3FC00000"), 1.5f);
    testsupport::ReportRecorder rec;
    // The image before the slash disagrees with the bits; the mismatch is reported once, yet the
    // value still comes from the bits.
    EXPECT_EQ(Float::FromString("2.0/0x3FC00000"), 1.5f);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "floatImage == ToStringE(value)");
    rec.Clear();
    // A two-digit exponent is not the image of the value either.
    EXPECT_EQ(Float::FromString("1.500000e+00/0x3FC00000"), 1.5f);
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(Float, ExactReaderWithoutBitsIsReported) {
    testsupport::ReportRecorder rec;
    // With no slash there are no bits to read, so FromStringExact reports it and gives 0.
    EXPECT_EQ(Float::FromStringExact("1.5"), 0.f);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "bitsPos != std::string::npos");
}

TEST(Float, ToStringUsesKarmasDefaultForm) {
    // ToString drops trailing zeros but keeps at least one fraction digit, and a large value takes
    // a short exponent form.
    EXPECT_EQ(Float::ToString(1.5f), "1.5");
    EXPECT_EQ(Float::ToString(0.1f), "0.1");
    EXPECT_EQ(Float::ToString(-2.0f), "-2.0");
    EXPECT_EQ(Float::ToString(0.0f), "0.0");
    EXPECT_EQ(Float::ToString(1e10f), "1.0e10");
    EXPECT_EQ(Float::FromStringPlain(Float::ToString(0.25f)), 0.25f);
}
