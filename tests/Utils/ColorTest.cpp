/*
 * Tests how Color is read from text and XML nodes and how its channels combine. It covers the hex
 * and semicolon forms, empty and null input that are reported and give white, the defaults,
 * equality and the per-channel product.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Support/ReportRecorder.h"
#include "Utils/Color.h"

namespace {
void ExpectColor(const Color& c, int r, int g, int b, int a, const std::string& what) {
    EXPECT_EQ(c.red, r) << what;
    EXPECT_EQ(c.green, g) << what;
    EXPECT_EQ(c.blue, b) << what;
    EXPECT_EQ(c.alpha, a) << what;
}
}  // namespace

TEST(Color, TextForms) {
    const struct {
        const char* text;
        int r, g, b, a;
    } cases[] = {
        {"#80", 128, 255, 255, 255},   {"#", 255, 255, 255, 255},
        {"#FF8000", 255, 128, 0, 255}, {"#FF800080", 255, 128, 0, 128},
        {"#ff80", 255, 128, 255, 255}, {"#8", 255, 255, 255, 255},
        {"#8G", 8, 255, 255, 255},     {"#GG00", 0, 0, 255, 255},
        {"#0102030405", 1, 2, 3, 4},   {"1;2", 1, 2, 255, 255},
        {"1;;3", 1, 0, 3, 255},        {"300;0;0;0", 44, 0, 0, 0},
        {"-1;0;0", 255, 0, 0, 255},    {"255;0;0", 255, 0, 0, 255},
        {"0;0;0;128", 0, 0, 0, 128},   {"1;2;3;4;5", 1, 2, 3, 4},
        {"abc", 0, 255, 255, 255},     {" 5;+6x", 0, 6, 255, 255},
    };
    // Per the table, channels missing from the text stay 255, a hex pair reads only its valid
    // prefix (none gives 0), a lone hex digit is ignored, channels past four are dropped, and
    // decimal channels wrap to a byte: 300 gives 300 - 256 = 44 and -1 gives 255.
    for (const auto& c : cases) {
        ExpectColor(Color(std::string(c.text)), c.r, c.g, c.b, c.a, c.text);
    }
}

TEST(Color, EmptyTextIsReportedAndGivesWhite) {
    testsupport::ReportRecorder rec;
    ExpectColor(Color(std::string()), 255, 255, 255, 255, "empty");
    EXPECT_TRUE(rec.HasMessage("!c.empty()"));
}

TEST(Color, DefaultsEqualityAndProduct) {
    ExpectColor(Color(), 255, 255, 255, 255, "default");
    ExpectColor(Color(1, 2, 3), 1, 2, 3, 255, "rgb");
    EXPECT_TRUE(Color(1, 2, 3) == Color(1, 2, 3, 255));
    EXPECT_TRUE(Color(1, 2, 3) != Color(1, 2, 3, 254));

    // Each channel is the product over 255: 128 * 128 / 255 is about 64.25, which gives 64, and
    // 255 * 128 / 255 gives 128.
    ExpectColor(Color(255, 128, 0, 255) * Color(128, 128, 128, 128), 128, 64, 0, 128, "product");
    Color c(10, 20, 30, 40);
    c *= Color();
    ExpectColor(c, 10, 20, 30, 40, "white is neutral");
    c *= Color(0, 0, 0, 0);
    ExpectColor(c, 0, 0, 0, 0, "black absorbs");
}

TEST(Color, XmlForm) {
    std::vector<char> text;
    const std::string xml = "<c r='10' g='300' a='-1'/>";
    text.assign(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    // g='300' wraps to 44, a='-1' becomes 255, and the missing b stays 255.
    ExpectColor(Color(doc.first_node()), 10, 44, 255, 255, "xml");

    testsupport::ReportRecorder rec;
    ExpectColor(Color(static_cast<const rapidxml::xml_node<char>*>(nullptr)), 255, 255, 255, 255,
                "null");
    EXPECT_EQ(rec.Count(), 1u);
}
