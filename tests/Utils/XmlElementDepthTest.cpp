// The XML document reader's bound on element depth: a text one level too deep is
// refused before the parser sees it, in both failure modes, and no markup of a
// valid text (comments, CDATA, processing instructions, DOCTYPE, attribute values,
// self-closing elements, closing tags) makes the count go wrong either way.
#include <gtest/gtest.h>

#include <string>

#include "Support/ReportRecorder.h"
#include "Utils/Xml.h"

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string result;
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A document of `levels` nested elements written as open and close, with inner in
// the innermost.
std::string Nested(int levels, const std::string& open = "<a>", const std::string& close = "</a>",
                   const std::string& inner = "") {
    return Repeat(open, levels) + inner + Repeat(close, levels);
}

const std::string kTooDeep =
    "elements nested deeper than " + std::to_string(Xml::kMaxElementDepth) + " levels";

}  // namespace

TEST(XmlElementDepth, OneLevelBeyondTheBoundIsRefusedInBothModes) {
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    EXPECT_TRUE(doc.Parse(Nested(Xml::kMaxElementDepth), Xml::OnMalformed::Rethrow()));
    ASSERT_NE(doc.Root(), nullptr);

    for (const int levels : {Xml::kMaxElementDepth + 1, 100000}) {
        SCOPED_TRACE(levels);
        rec.Clear();
        EXPECT_FALSE(doc.Parse(Nested(levels), Xml::OnMalformed::Report("deep.xml: ")));
        EXPECT_EQ(doc.Root(), nullptr);
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().message, "deep.xml: " + kTooDeep);

        ASSERT_TRUE(doc.Parse("<old/>", Xml::OnMalformed::Rethrow()));
        try {
            doc.Parse(Nested(levels), Xml::OnMalformed::Rethrow());
            ADD_FAILURE() << "no parse error";
        } catch (const rapidxml::parse_error& e) {
            EXPECT_EQ(std::string(e.what()), kTooDeep);
        }
        EXPECT_EQ(doc.Root(), nullptr);
        EXPECT_EQ(rec.Count(), 1u);
    }
    // The error points at the first element too deep; a self-closing one counts too.
    try {
        doc.Parse(Nested(Xml::kMaxElementDepth, "<a>", "</a>", "<b/>"),
                  Xml::OnMalformed::Rethrow());
        ADD_FAILURE() << "no parse error";
    } catch (const rapidxml::parse_error& e) {
        EXPECT_EQ(std::string(e.what()), kTooDeep);
        EXPECT_EQ(std::string(e.where<char>(), 8), "<b/></a>");
    }
}

TEST(XmlElementDepth, MarkupThatIsNoElementChangesNoDepth) {
    // Each construct stands at every level, before the deeper elements, and in the
    // innermost; `extra` is the depth the innermost content adds itself.
    struct Case {
        const char* label;
        std::string prolog;
        std::string open;
        std::string close;
        std::string inner;
        int extra;
    };
    const Case cases[] = {
        {"comments", "<!-- <a> -->", "<a><!-- <a><b/> - > -->", "</a>", "<!----><!-- </a> -->", 0},
        {"CDATA sections", "", "<a><![CDATA[<a> ]] ]> <b>]]>", "</a>", "<![CDATA[</a>]]>", 0},
        {"processing instructions", "<?xml version='1.0' encoding='UTF-8'?>", "<a><?pi <a> > ? ?>",
         "</a>", "<?pi </a>?>", 0},
        {"DOCTYPE with an internal subset",
         "<!DOCTYPE a [ <!ELEMENT a ANY> <!ENTITY e '<a><a>'> <!ATTLIST a v CDATA '/>'> ]>", "<a>",
         "</a>", "", 0},
        {"DOCTYPE naming an external subset", "<!DOCTYPE a SYSTEM 'a.dtd'>", "<a>", "</a>", "", 0},
        {"attribute values holding '>', '/' and quotes", "",
         "<a v='x>y/>' w=\"it's &lt;b&gt; &quot;\" x='/'>", "</a>", "", 0},
        {"self-closing elements", "", "<a><b/><c x='1' /><d\n/>", "</a>", "<e/><f/>", 1},
        {"closing tags with blanks", "", "<a >", "</a\n\t>", "", 0},
        {"character data with quotes and '>'", "", "<a>it's \"> x ", "</a>", "' &gt; >", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Xml::Document doc;
        const int levels = Xml::kMaxElementDepth - c.extra;
        EXPECT_NO_THROW(doc.Parse(c.prolog + Nested(levels, c.open, c.close, c.inner),
                                  Xml::OnMalformed::Rethrow()));
        EXPECT_NE(doc.Root(), nullptr);
        try {
            doc.Parse(c.prolog + Nested(levels + 1, c.open, c.close, c.inner),
                      Xml::OnMalformed::Rethrow());
            ADD_FAILURE() << "no parse error";
        } catch (const rapidxml::parse_error& e) {
            EXPECT_EQ(std::string(e.what()), kTooDeep);
        }
    }
}

TEST(XmlElementDepth, AMalformedTextKeepsTheParsersOwnError) {
    // The scan stops where the parser would: what follows the error is never
    // counted, and the parser's message is the one reported.
    const std::string deep = Nested(Xml::kMaxElementDepth + 1);
    for (const std::string& text :
         {"<r><!-- never closed " + deep, "<r v='never closed>" + deep, "<r v=1>" + deep,
          "</r>" + deep, "<r><![CDATA[" + deep, "<r></r x>" + deep}) {
        SCOPED_TRACE(text.substr(0, 20));
        Xml::Document doc;
        try {
            doc.Parse(text, Xml::OnMalformed::Rethrow());
            ADD_FAILURE() << "no parse error";
        } catch (const rapidxml::parse_error& e) {
            EXPECT_NE(std::string(e.what()), kTooDeep);
        }
    }
}
