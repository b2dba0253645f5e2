// Flash source lists: the data-definition halts, and the registration order of
// sources that share a library name.
#include <gtest/gtest.h>

#include "Flash/bindings/DataDefinition.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Support/ReportRecorder.h"

namespace {

// Holds the parsed document together with the scheme made from its root, so both have the same
// lifetime in each test.
struct ParsedSources {
    Xml::Document document;
    FlashSourcesScheme::Ptr scheme;
};

// Fills `parsed` by reference instead of returning it, because gtest's ASSERT macros can only be
// used in functions returning void; callers wrap the call in ASSERT_NO_FATAL_FAILURE so that a
// failed assertion here also stops the test.
void ParseSources(const std::string& text, ParsedSources& parsed) {
    ASSERT_TRUE(parsed.document.Parse(text, Xml::OnMalformed::Rethrow()));
    parsed.scheme = FlashSourcesScheme::create(parsed.document.Root());
    ASSERT_NE(parsed.scheme, nullptr);
}

TEST(FlashSourcesTest, FormatErrorsHaltAndTheSourceIsStillListed) {
    struct Case {
        const char* xml;
        std::vector<std::string> halts;
        const char* file;
        const char* path;
    };
    // Each row has its XML, the halt messages it must raise in order, and the file and path the
    // single source still carries. A missing value or a misplaced node raises a halt, yet the
    // source is still listed, with "" for what was missing.
    const Case cases[] = {
        {R"(<sources><source file="ui/menu" path="menu"/></sources>)", {}, "ui/menu", "menu"},
        {R"(<sources source="x"><source file="a" path="b"/></sources>)",
         {"Unexpected attribute 'source' - list expected"},
         "a",
         "b"},
        {R"(<sources><source path="b"><file>a</file></source></sources>)",
         {"Unexpected node 'file' - attribute expected", "No value for 'file' given, non-optional"},
         "",
         "b"},
        {R"(<sources><source path="b"/></sources>)",
         {"No value for 'file' given, non-optional"},
         "",
         "b"},
        {R"(<sources><source file="a" path="b"><path/></source></sources>)",
         {"Unexpected node 'path' - attribute expected"},
         "a",
         "b"},
        {R"(<sources><source file="a"/></sources>)",
         {"No value for 'path' given, non-optional"},
         "a",
         ""},
        {R"(<sources><source file="" path=""/></sources>)", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The recorder is created before ParseSources so that it captures the halts raised while
        // parsing; a fresh one per row keeps rows apart.
        testsupport::ReportRecorder reports;
        ParsedSources parsed;
        ASSERT_NO_FATAL_FAILURE(ParseSources(c.xml, parsed));
        std::vector<std::string> halts;
        for (const Checks::Report& report : reports.Reports()) {
            EXPECT_EQ(report.title, "Halt occured");
            EXPECT_NE(report.file.find("src/Flash/bindings/DataDefinition"), std::string::npos);
            halts.push_back(report.message);
        }
        EXPECT_EQ(halts, c.halts);
        // Every row, halts or not, yields exactly one source.
        ASSERT_EQ(parsed.scheme->getCount(), 1);
        EXPECT_EQ(parsed.scheme->getSource(0)->file(), c.file);
        EXPECT_EQ(parsed.scheme->getSource(0)->path(), c.path);
    }
}

TEST(FlashSourcesTest, ListsKeepDocumentOrderAndTheRegistryKeepsTheFirstOfAName) {
    ParsedSources parsed;
    ASSERT_NO_FATAL_FAILURE(ParseSources(R"(<list>
        <source file="ui/menu" path="menu"/>
        <other file="x" path="y"/>
        <source file="ui/hud" path="hud"/>
        <source file="old/menu" path="menu"/>
    </list>)",
                                         parsed));
    // The `<other>` child is skipped, so four children give three sources.
    ASSERT_EQ(parsed.scheme->getCount(), 3);
    Flash::FlashResourceManager manager;
    for (int i = 0; i < parsed.scheme->getCount(); ++i) {
        manager.addSource(parsed.scheme->getSource(i)->file(), parsed.scheme->getSource(i)->path());
    }
    // "old/menu" is registered under "menu" after "ui/menu", and the lookup still finds the first
    // registration.
    EXPECT_EQ(manager.findRecord("menu")->getFilePath(), "ui/menu");
    EXPECT_EQ(manager.findRecord("hud")->getFilePath(), "ui/hud");
    EXPECT_EQ(manager.findRecord("y"), nullptr);

    testsupport::ReportRecorder reports;
    // There are three sources, so the valid indexes are 0 to 2; index 3 gives null and raises one
    // report.
    EXPECT_EQ(parsed.scheme->getSource(3), nullptr);
    EXPECT_EQ(reports.Count(), 1u);

    ParsedSources empty;
    ASSERT_NO_FATAL_FAILURE(ParseSources("<sources/>", empty));
    EXPECT_EQ(empty.scheme->getCount(), 0);
}

}  // namespace
