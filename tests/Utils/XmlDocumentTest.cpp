// The XML document reader: its own copy of the text, the byte-order mark, empty and
// malformed texts in both failure modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/ReportRecorder.h"
#include "Utils/Xml.h"

namespace {

std::string Name(const Xml::Element* e) {
    return e ? std::string(e->name(), e->name_size()) : std::string("(none)");
}

}  // namespace

TEST(XmlDocument, KeepsItsOwnCopyOfTheText) {
    Xml::Document doc;
    {
        // Exactly the bytes, without a terminating zero, gone once parsed.
        const std::string text = "<list><item v='1'/></list><other/>";
        std::vector<uint8_t> bytes(text.begin(), text.end());
        ASSERT_TRUE(doc.Parse(bytes, Xml::OnMalformed::Rethrow()));
    }
    const Xml::Element* root = doc.Root();
    EXPECT_EQ(Name(root), "list");
    EXPECT_EQ(Xml::GetIntAttribute(root->first_node("item"), "v"), 1);
    EXPECT_EQ(Name(doc.Root("other")), "other");
    EXPECT_EQ(doc.Root("List"), nullptr);  // names are case-sensitive
    EXPECT_EQ(doc.Root("item"), nullptr);  // only top-level elements
}

TEST(XmlDocument, SkipsAUtf8ByteOrderMark) {
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    EXPECT_TRUE(doc.Parse("\xEF\xBB\xBF<r a='x'/>", Xml::OnMalformed::Report("bom: ")));
    EXPECT_EQ(Name(doc.Root()), "r");
    EXPECT_EQ(Xml::GetStringAttribute(doc.Root(), "a"), "x");

    // A mark alone is an empty document; a cut-short mark is text before the root.
    EXPECT_TRUE(doc.Parse("\xEF\xBB\xBF", Xml::OnMalformed::Report("bom: ")));
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_FALSE(doc.Parse("\xEF\xBB", Xml::OnMalformed::Report("bom: ")));
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(XmlDocument, AnEmptyTextIsADocumentWithoutElements) {
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    EXPECT_TRUE(doc.Parse(std::vector<uint8_t>(), Xml::OnMalformed::Report("empty: ")));
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_TRUE(doc.Parse(" \n\t", Xml::OnMalformed::Rethrow()));
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(XmlDocument, MalformedTextIsReportedWithTheCallersMessage) {
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    ASSERT_TRUE(doc.Parse("<old/>", Xml::OnMalformed::Rethrow()));

    for (const char* text : {"<r><a x='1'/>", "<r x='1></r>", "text", "<r/>&", "<"}) {
        SCOPED_TRACE(text);
        rec.Clear();
        EXPECT_FALSE(doc.Parse(text, Xml::OnMalformed::Report("names.xml: ")));
        // Nothing of the earlier document, nor of what parsed before the error.
        EXPECT_EQ(doc.Root(), nullptr);
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "Halt occured");
        const std::string message = rec.Last().message;
        EXPECT_EQ(message.compare(0, 11, "names.xml: "), 0) << message;
        EXPECT_GT(message.size(), 11u) << "the parser's own text follows";
    }
}

TEST(XmlDocument, MalformedTextThrowsTheParserErrorOnRethrow) {
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    ASSERT_TRUE(doc.Parse("<old/>", Xml::OnMalformed::Rethrow()));
    EXPECT_THROW(doc.Parse("<r><a/>", Xml::OnMalformed::Rethrow()), rapidxml::parse_error);
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_EQ(rec.Count(), 0u);
}
