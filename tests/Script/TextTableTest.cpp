// Text tables in both forms, read against a row callback.
#include <string>
#include <vector>

#include "Core/TextTables.h"
#include "File/Locale.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"
#include "Support/ZipWriter.h"

namespace scripttest {
namespace {

// One row as the reader hands it to the callback: id, text, style and group, in that order.
// Field-wise equality lets EXPECT_EQ compare whole vectors of rows, and the printer below lets a
// failing comparison show them.
struct Row {
    std::string id, text, style, group;
    bool operator==(const Row& o) const {
        return id == o.id && text == o.text && style == o.style && group == o.group;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.id << "|" << r.text << "|" << r.style << "|" << r.group << "}";
}

class TextTableTest : public ScriptTest {
protected:
    // The locale is one shared instance, so a test that switches the language sets it back to "en"
    // here; later tests then read their "en" columns.
    void TearDown() override { Core::Locale::Instance().SetLanguage("en"); }

    // Empties the member rows before each read and returns a callback that appends to it, so rows
    // holds only the rows of the last read. The lambda captures this, so it is valid only while
    // the fixture lives.
    LuaC::TextRowCallback Collect() {
        rows.clear();
        return [this](const std::string& id, const std::string& text, const std::string& style,
                      const std::string& group) {
            rows.push_back(Row{id, text, style, group});
        };
    }

    // attributes is pasted straight after "<Cell", so it must begin with a space, as in "
    // ss:Index=\"5\"".
    static std::string Cell(const std::string& text, const std::string& attributes = "") {
        return "<Cell" + attributes + "><Data ss:Type=\"String\">" + text + "</Data></Cell>";
    }

    // An XML Spreadsheet 2003 workbook of rows of cells.
    static std::string Workbook(const std::string& sheets) {
        // The spreadsheet namespace is declared both as the default and under the ss prefix. A
        // sheet element may therefore be written "ss:Worksheet" or plain "Worksheet", and the
        // index test uses the plain form.
        return "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
               " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n" +
               sheets + "</Workbook>\n";
    }

    // Every sheet is named "Texts". element selects the prefixed or unprefixed spelling of the
    // sheet tag.
    static std::string Sheet(const std::vector<std::string>& rows,
                             const std::string& element = "ss:Worksheet") {
        std::string text = "<" + element + " ss:Name=\"Texts\"><Table>\n";
        for (const std::string& row : rows) {
            text += "<Row>" + row + "</Row>\n";
        }
        return text + "</Table></" + element + ">\n";
    }

    // An OpenDocument spreadsheet whose content holds the given sheets.
    static void WriteOds(const std::string& path, const std::string& tables) {
        const std::string content =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:"
            "office:1.0\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
            "<office:body><office:spreadsheet>" +
            tables + "</office:spreadsheet></office:body></office:document-content>";
        // The archive holds a "mimetype" entry first, then "content.xml" with the spreadsheet
        // body.
        testsupport::WriteZip(ScratchPath(path), {{"mimetype",
                                                   "application/vnd.oasis."
                                                   "opendocument.spreadsheet",
                                                   false},
                                                  {"content.xml", content, true}});
    }

    static std::string OdsCell(const std::string& inner, const std::string& attributes = "") {
        return "<table:table-cell" + attributes + ">" + inner + "</table:table-cell>";
    }
    static std::string P(const std::string& text) { return "<text:p>" + text + "</text:p>"; }
    // name becomes the table:name attribute, which the reader returns as each row's group.
    static std::string OdsTable(const std::string& name, const std::vector<std::string>& rows) {
        std::string text = "<table:table table:name=\"" + name + "\">";
        for (const std::string& row : rows) {
            text += "<table:table-row>" + row + "</table:table-row>";
        }
        return text + "</table:table>";
    }

    std::vector<Row> rows;
};

// Header id, style, en, de. Trace for "en": "hello" gives Hello. The row with an empty id is
// skipped, and so is the row whose first cell is an empty styled Cell. "bye" gives Bye with an
// empty style. For "de", "bye" has no fourth cell, so its text is "". The second sheet's "second"
// row is never returned, and XML rows always carry an empty group.
TEST_F(TextTableTest, XmlRowsTakeTheColumnOfTheLanguage) {
    WriteScript("tables/basic.xml",
                Workbook(Sheet({Cell("id") + Cell("style") + Cell("en") + Cell("de"),
                                Cell("hello") + Cell("title") + Cell("Hello") + Cell("Hallo"),
                                Cell("") + Cell("title") + Cell("skipped") + Cell("x"),
                                Cell("bye") + "<Cell/>" + Cell("Bye"),
                                "<Cell ss:StyleID=\"s1\"/>" + Cell("plain") + Cell("orphan")}) +
                         Sheet({Cell("id") + Cell("style") + Cell("en"),
                                Cell("second") + Cell("") + Cell("not read")})));
    struct Case {
        const char* language;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"en", {{"hello", "Hello", "title", ""}, {"bye", "Bye", "", ""}}},
        {"de", {{"hello", "Hallo", "title", ""}, {"bye", "", "", ""}}},
    };
    for (const Case& c : cases) {
        Core::Locale::Instance().SetLanguage(c.language);
        EXPECT_TRUE(LuaC::ReadXmlTextTable("tables/basic.xml", Collect())) << c.language;
        EXPECT_EQ(rows, c.expected) << c.language;
    }
}

// The last row places its cells by index only: Salut goes to 5, Hi follows at 6, and the id u
// jumps back to column 1. The id still counts although it comes last.
TEST_F(TextTableTest, XmlIndexSetsTheColumnAndTheNextCellFollowsIt) {
    // Header: id 1, style 2, fr 5 (ss:Index), en 6 (the cell after it).
    WriteScript("tables/index.xml",
                Workbook(Sheet(
                    {Cell("id") + Cell("style") + Cell("fr", " ss:Index=\"5\"") + Cell("en"),
                     Cell("t") + Cell("s") + Cell("Bonjour", " ss:Index=\"5\"") + Cell("Hello"),
                     // Data placed by index only, the id last.
                     Cell("Salut", " ss:Index=\"5\"") + Cell("Hi") + Cell("u", " ss:Index=\"1\"")},
                    "Worksheet")));
    const std::pair<const char*, std::vector<Row>> cases[] = {
        {"en", {{"t", "Hello", "s", ""}, {"u", "Hi", "", ""}}},
        {"fr", {{"t", "Bonjour", "s", ""}, {"u", "Salut", "", ""}}},
    };
    for (const auto& c : cases) {
        Core::Locale::Instance().SetLanguage(c.first);
        EXPECT_TRUE(LuaC::ReadXmlTextTable("tables/index.xml", Collect()));
        EXPECT_EQ(rows, c.second) << c.first;
    }
}

// "ru" is not in the header, so the read fails before any row reaches the callback.
TEST_F(TextTableTest, XmlWithoutTheLanguageLogsAndCreatesNothing) {
    WriteScript("tables/nolang.xml", Workbook(Sheet({Cell("id") + Cell("style") + Cell("en"),
                                                     Cell("a") + Cell("") + Cell("A")})));
    Core::Locale::Instance().SetLanguage("ru");
    EXPECT_FALSE(LuaC::ReadXmlTextTable("tables/nolang.xml", Collect()));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(Logged("Unknown language found: ru"));
}

// broken.xml leaves a Data element unclosed and must give exactly one report. other.xml has a root
// that is not Workbook, and empty.xml has a sheet with an empty table. Both of these fail with no
// report at all.
TEST_F(TextTableTest, XmlFailures) {
    WriteScript("tables/broken.xml", Workbook(Sheet({Cell("id") + "<Cell><Data>oops</Cell>"})));
    WriteScript("tables/other.xml", "<Document><Table/></Document>");
    WriteScript("tables/empty.xml", Workbook("<ss:Worksheet><Table/></ss:Worksheet>"));
    testsupport::ReportRecorder rec;

    EXPECT_FALSE(LuaC::ReadXmlTextTable("tables/missing.xml", Collect()));
    EXPECT_EQ(rec.Last().message, "File not found: tables/missing.xml");

    rec.Clear();
    EXPECT_FALSE(LuaC::ReadXmlTextTable("tables/broken.xml", Collect()));
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_NE(rec.Last().message.find("Text table 'tables/broken.xml' is not well-formed"),
              std::string::npos);

    rec.Clear();
    EXPECT_FALSE(LuaC::ReadXmlTextTable("tables/other.xml", Collect()));
    EXPECT_FALSE(LuaC::ReadXmlTextTable("tables/empty.xml", Collect()));
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_TRUE(rows.empty());
}

// Trace of "start": column 2 joins the span's text into "bigbold". Column 3 joins its two
// paragraphs with "\n", turns text:c="3" into three spaces and a bare text:s into one. The "de"
// cell is ignored. In Game the "en" column is the style column 2, so "Score" goes to style and the
// text stays empty. Deutsch has no "en" column.
TEST_F(TextTableTest, OdsSheetsAreGroupsWithRepeatedColumnsAndParagraphs) {
    // Menu: the first header cell covers columns 1 and 2, so "en" is column 3.
    const std::string menu = OdsTable(
        "Menu", {OdsCell(P("key"), " table:number-columns-repeated=\"2\"") + OdsCell(P("en")) +
                     OdsCell(P("de")),
                 OdsCell(P("start")) + OdsCell(P("big<text:span>bold</text:span>")) +
                     OdsCell(P("Start") + P("the<text:s text:c=\"3\"/>game<text:s/>now")) +
                     OdsCell(P("Beginnen")),
                 // An empty cell standing for columns 1 and 2: no id, skipped.
                 OdsCell("", " table:number-columns-repeated=\"2\"") + OdsCell(P("lost")),
                 // A cell covering columns 2 and 3 gives style and text alike.
                 OdsCell(P("quit")) + OdsCell(P("Both"), " table:number-columns-repeated=\"2\"")});
    // Game: "en" in column 2 takes no text; a sheet without "en" is skipped silently.
    const std::string game = OdsTable(
        "Game", {OdsCell(P("id")) + OdsCell(P("en")), OdsCell(P("score")) + OdsCell(P("Score"))});
    const std::string german =
        OdsTable("Deutsch", {OdsCell(P("id")) + OdsCell(P("s")) + OdsCell(P("de")),
                             OdsCell(P("ja")) + OdsCell(P("")) + OdsCell(P("Ja"))});
    WriteOds("tables/sheets.ods", menu + game + german);

    // Only tables/sheets.ods was written, yet the name passed is tables/sheets.xml. The test
    // expects success, so the reader is expected to find the .ods file beside the .xml name.
    EXPECT_TRUE(LuaC::ReadOdsTextTable("tables/sheets.xml", Collect()));
    const std::vector<Row> expected = {
        {"start", "Start\nthe   game now", "bigbold", "Menu"},
        {"quit", "Both", "Both", "Menu"},
        {"score", "", "Score", "Game"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(TextTableTest, OdsFailuresAndHostileCounts) {
    testsupport::ReportRecorder rec;
    // With neither variant present, the report names the path exactly as it was given.
    EXPECT_FALSE(LuaC::ReadOdsTextTable("tables/none.xml", Collect()));
    EXPECT_EQ(rec.Last().message, "File not found: tables/none.xml");

    testsupport::WriteZip(ScratchPath("tables/nocontent.ods"), {{"mimetype", "x", false}});
    rec.Clear();
    EXPECT_FALSE(LuaC::ReadOdsTextTable("tables/nocontent.ods", Collect()));
    EXPECT_GE(rec.Count(), 1u);

    WriteScript("tables/notzip.ods", "plain text, no archive");
    rec.Clear();
    EXPECT_FALSE(LuaC::ReadOdsTextTable("tables/notzip.ods", Collect()));
    EXPECT_GE(rec.Count(), 1u);

    // A readable archive whose content root is not office:document-content fails without a report,
    // as the wrong-root XML does above.
    testsupport::WriteZip(ScratchPath("tables/wrongroot.ods"),
                          {{"content.xml", "<office:document/>", true}});
    rec.Clear();
    EXPECT_FALSE(LuaC::ReadOdsTextTable("tables/wrongroot.ods", Collect()));
    EXPECT_EQ(rec.Count(), 0u);

    // Counts far beyond any real table neither hang nor allocate without bound.
    WriteOds("tables/hostile.ods",
             OdsTable("H", {OdsCell(P("id")) + OdsCell(P("s")) + OdsCell(P("en")),
                            OdsCell(P("wide"), " table:number-columns-repeated=\"2000000000\"") +
                                OdsCell(P("never")),
                            OdsCell(P("gap")) + OdsCell(P("")) +
                                OdsCell(P("a<text:s text:c=\"2000000000\"/>b"))}));
    rec.Clear();
    // Row "wide" repeats its cell over 2,000,000,000 columns, so it covers id, style and text, and
    // "never" is not read. Row "gap" asks for 2,000,000,000 spaces between "a" and "b".
    EXPECT_TRUE(LuaC::ReadOdsTextTable("tables/hostile.ods", Collect()));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"wide", "wide", "wide", "H"}));
    // The run of spaces is cut to 4096, so the text is "a" + 4096 spaces + "b", 4098 characters in
    // all. Exactly one report is raised during the whole read.
    EXPECT_EQ(rows[1].text.size(), 4096u + 2u);
    EXPECT_EQ(rec.Count(), 1u);
}

// choice.xml and choice.ods both exist, and the .ods row (group "S") is the one returned. A name
// with no extension also finds the .ods file. xmlonly has no .ods, so its XML row comes back with
// an empty group.
TEST_F(TextTableTest, TheOdsVariantIsPreferred) {
    const std::string header = Cell("id") + Cell("style") + Cell("en");
    WriteScript("tables/choice.xml", Workbook(Sheet({header, Cell("a") + Cell("") + Cell("xml")})));
    WriteScript("tables/xmlonly.xml",
                Workbook(Sheet({header, Cell("b") + Cell("") + Cell("xml")})));
    WriteOds("tables/choice.ods",
             OdsTable("S", {OdsCell(P("id")) + OdsCell(P("s")) + OdsCell(P("en")),
                            OdsCell(P("a")) + OdsCell(P("")) + OdsCell(P("ods"))}));
    const std::pair<const char*, Row> cases[] = {
        {"tables/choice.xml", {"a", "ods", "", "S"}},
        {"tables/choice", {"a", "ods", "", "S"}},
        {"tables/xmlonly.xml", {"b", "xml", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(LuaC::ReadTextTable(c.first, Collect())) << c.first;
        ASSERT_EQ(rows.size(), 1u) << c.first;
        EXPECT_EQ(rows[0], c.second) << c.first;
    }

    testsupport::ReportRecorder rec;
    // The ".xml" variant exists, but the name itself is read and missing.
    EXPECT_FALSE(LuaC::ReadTextTable("tables/xmlonly.txt", Collect()));
    EXPECT_EQ(rec.Last().message, "File not found: tables/xmlonly.txt");
    EXPECT_FALSE(LuaC::ReadTextTable("tables/nowhere.xml", Collect()));
    EXPECT_EQ(rec.Last().message, "File not found: tables/nowhere.xml");
}

}  // namespace
}  // namespace scripttest
