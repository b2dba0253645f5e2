/*
 * Tests the Xml attribute readers on single elements parsed directly with rapidxml. Required
 * readers give the empty value and a halt report when an attribute is missing, and the Or readers
 * return their default without a report. The Try readers and the utils Read helpers return false
 * and leave their output alone. Composite readers build rects and points from optional
 * coordinates, and each reader reports a null element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/ReportRecorder.h"
#include "Utils/Xml.h"

namespace {
// Parses one element; rapidxml parses in place, so the document keeps a copy.
class Element {
public:
    // The zero added at the end ends the text for parse<0>, which is given only a pointer. text_
    // is declared before doc_, so it is built first and destroyed last, outliving the nodes that
    // point into it.
    explicit Element(const std::string& xml) : text_(xml.begin(), xml.end()) {
        text_.push_back('\0');
        doc_.parse<0>(text_.data());
    }
    // The first top-level node, or null if there is none.
    const Xml::Element* get() const { return doc_.first_node(); }

private:
    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};
}  // namespace

TEST(Xml, RequiredReadersConvertTheValue) {
    // Numbers are read up to the first non-digit, "YES" reads as true, and of two attributes with
    // the same name the first is used.
    const Element e("<e count='12abc' f='2.5x' b='YES' s='text' empty='' n='7' n='8'/>");
    EXPECT_EQ(Xml::GetIntAttribute(e.get(), "count"), 12);
    EXPECT_EQ(Xml::GetFloatAttribute(e.get(), "f"), 2.5f);
    EXPECT_TRUE(Xml::GetBoolAttribute(e.get(), "b"));
    EXPECT_EQ(Xml::GetStringAttribute(e.get(), "s"), "text");
    EXPECT_EQ(Xml::GetStringAttribute(e.get(), "empty"), "");
    EXPECT_EQ(Xml::GetIntAttribute(e.get(), "n"), 7);  // the first of two counts
    // "text" is not a true word, so it reads as false; as an int it reads as 0.
    EXPECT_FALSE(Xml::GetBoolAttribute(e.get(), "s"));
    EXPECT_EQ(Xml::GetIntAttribute(e.get(), "s"), 0);
}

TEST(Xml, MissingRequiredAttributeHaltsAndGivesTheEmptyValue) {
    const Element e("<e width='3'/>");
    testsupport::ReportRecorder rec;
    EXPECT_EQ(Xml::GetIntAttribute(e.get(), "count"), 0);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(rec.Last().message, "Attribute 'count' doesn't exist");
    // The report is raised inside src/Utils/Xml.cpp rather than at the calling test.
    EXPECT_EQ(rec.Last().file, "src/Utils/Xml.cpp");

    rec.Clear();
    // Each of the three missing reads adds one halt report, and names must match in letter case.
    EXPECT_EQ(Xml::GetFloatAttribute(e.get(), "f"), 0.0f);
    EXPECT_FALSE(Xml::GetBoolAttribute(e.get(), "b"));
    EXPECT_EQ(Xml::GetStringAttribute(e.get(), "Width"), "");  // names are case-sensitive
    EXPECT_EQ(rec.Count(), 3u);
    EXPECT_TRUE(rec.HasMessage("Attribute 'Width' doesn't exist"));
    EXPECT_FALSE(Xml::HasAttribute(e.get(), "Width"));
    EXPECT_TRUE(Xml::HasAttribute(e.get(), "width"));
}

TEST(Xml, OptionalReadersGiveTheirDefaultsSilently) {
    const Element e("<e flag='no' n='-4' f='1e2' s='v'/>");
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(Xml::GetBoolAttributeOr(e.get(), "flag", true));
    EXPECT_TRUE(Xml::GetBoolAttributeOr(e.get(), "missing", true));
    EXPECT_EQ(Xml::GetIntAttributeOr(e.get(), "n", 9), -4);
    EXPECT_EQ(Xml::GetIntAttributeOr(e.get(), "missing", 9), 9);
    // "1e2" reads as 100, so exponent notation is accepted.
    EXPECT_EQ(Xml::GetFloatAttributeOr(e.get(), "f", 1.0f), 100.0f);
    EXPECT_EQ(Xml::GetFloatAttributeOr(e.get(), "missing", 1.5f), 1.5f);
    EXPECT_EQ(Xml::GetStringAttributeOr(e.get(), "s", "d"), "v");
    EXPECT_EQ(Xml::GetStringAttributeOr(e.get(), "missing", "d"), "d");
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(Xml, TryReadersLeaveTheOutputWhenMissing) {
    const Element e("<e big='70000' f='0.25' s='x' byte='300' yes='1'/>");
    int16_t sh = 5;
    // 70000 is 0x11170; as a short only 0x1170, 4464, remains.
    EXPECT_TRUE(Xml::TryGetAttributeShort(e.get(), "big", sh));
    EXPECT_EQ(sh, 4464);  // the low 16 bits of 70000
    EXPECT_FALSE(Xml::TryGetAttributeShort(e.get(), "none", sh));
    EXPECT_EQ(sh, 4464);

    int n = 9;
    EXPECT_FALSE(Xml::TryGetIntAttribute(e.get(), "none", n));
    EXPECT_EQ(n, 9);
    EXPECT_TRUE(Xml::TryGetIntAttribute(e.get(), "big", n));
    EXPECT_EQ(n, 70000);
    // An attribute that is present but not a number still counts as found and writes 0.
    EXPECT_TRUE(Xml::TryGetIntAttribute(e.get(), "s", n));
    EXPECT_EQ(n, 0);  // unreadable numbers read as 0

    float f = 3.0f;
    EXPECT_TRUE(Xml::TryGetAttributeFloat(e.get(), "f", f));
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(Xml::TryGetAttributeFloat(e.get(), "none", f));
    EXPECT_EQ(f, 0.25f);

    std::string s = "keep";
    EXPECT_FALSE(Xml::TryGetAttribute(e.get(), "none", s));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(Xml::TryGetAttribute(e.get(), "s", s));
    EXPECT_EQ(s, "x");

    uint8_t b = 1;
    // 300 - 256 = 44, so the byte reader also keeps only the low eight bits.
    EXPECT_TRUE(utils::ReadByteAttribute(e.get(), "byte", b));
    EXPECT_EQ(b, 44);
    EXPECT_FALSE(utils::ReadByteAttribute(e.get(), "none", b));
    EXPECT_EQ(b, 44);

    bool yes = false;
    EXPECT_TRUE(utils::ReadBoolAttribute(e.get(), "yes", yes));
    EXPECT_TRUE(yes);
    EXPECT_FALSE(utils::ReadBoolAttribute(e.get(), "none", yes));
    EXPECT_TRUE(yes);
}

TEST(Xml, CompositeReaders) {
    // Missing coordinates and sizes read as 0, so only the width given is set.
    EXPECT_EQ(Xml::ReadIRect(Element("<r width='5'/>").get()), IRect(0, 0, 5, 0));
    EXPECT_EQ(Xml::ReadIRect(Element("<r x='1' y='2' width='3' height='4'/>").get()),
              IRect(1, 2, 3, 4));
    EXPECT_EQ(Xml::ReadIPoint(Element("<p y='-7'/>").get()), IPoint(0, -7));
    EXPECT_EQ(Xml::ReadFPoint(Element("<p x='1.5'/>").get()), FPoint(1.5f, 0.0f));

    testsupport::ReportRecorder rec;
    // A coordinate of 1e9 fails the range check on x, which bounds the values a float point may
    // hold.
    Xml::ReadFPoint(Element("<p x='1e9'/>").get());
    EXPECT_TRUE(rec.HasMessage("-INT_FLOAT_RANGE <= x && x <= INT_FLOAT_RANGE"));
}

TEST(Xml, NullElementIsReportedByEveryReader) {
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(Xml::HasAttribute(nullptr, "x"));
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "xe is NULL");

    rec.Clear();
    // A required read on a null element reports twice: once for the null element, and once as a
    // missing attribute.
    EXPECT_EQ(Xml::GetIntAttribute(nullptr, "count"), 0);
    EXPECT_EQ(rec.Count(), 2u);
    EXPECT_TRUE(rec.HasMessage("xe is NULL"));
    EXPECT_TRUE(rec.HasMessage("Attribute 'count' doesn't exist"));

    rec.Clear();
    std::string s = "keep";
    // The Try, Read and Or readers each report the null element once. They keep their outputs or
    // return the default.
    EXPECT_FALSE(Xml::TryGetAttribute(nullptr, "x", s));
    bool b = true;
    EXPECT_FALSE(utils::ReadBoolAttribute(nullptr, "x", b));
    EXPECT_EQ(Xml::GetIntAttributeOr(nullptr, "x", 3), 3);
    EXPECT_EQ(rec.Count(), 3u);
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(b);
}
