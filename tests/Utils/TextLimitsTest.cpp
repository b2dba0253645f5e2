// Texts cut to a bound: whole characters kept, the bytes left out counted, the
// marker inside the bound; and the reports that use them.
#include <gtest/gtest.h>

#include <string>

#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"
#include "Utils/TextLimits.h"

namespace {

const std::string kMark = "\xE2\x80\xA6 ";

TEST(TextLimits, LeftOutGroupsDigitsAndNamesOneOrMany) {
    const struct {
        size_t count;
        const char* text;
    } cases[] = {
        {0, "0 more entries"},
        {1, "1 more entry"},
        {999, "999 more entries"},
        {1000, "1,000 more entries"},
        {1048000, "1,048,000 more entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(TextLimits::LeftOut(c.count, "entry", "entries"), kMark + c.text);
    }
    EXPECT_EQ(TextLimits::LeftOutAtLeast(100000, "entry", "entries"),
              kMark + "at least 100,000 more entries");
}

TEST(TextLimits, CutsKeepWholeCharactersAndCountWhatTheyLeaveOut) {
    const std::string e = "\xC3\xA9";         // two bytes
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        const char* name;
        std::string text;
        size_t room;       // the bound less the room of the line that counts the bytes
        std::string kept;  // the text's start the cut keeps
    } cases[] = {
        {"fits", "abc", 3, "abc"},
        {"ASCII", std::string(100, 'a'), 40, std::string(40, 'a')},
        {"inside a two-byte character", "a" + e + e + e + std::string(100, 'x'), 4, "a" + e},
        {"inside a three-byte character", "a" + euro + euro + std::string(100, 'x'), 6, "a" + euro},
        {"after continuation bytes of no character", "a" + std::string(200, '\x80'), 10,
         "a" + std::string(9, '\x80')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t lineRoom = TextLimits::LeftOut(c.text.size(), "byte", "bytes").size();
        const size_t limit = c.kept == c.text ? c.room : c.room + lineRoom;
        const std::string cut = TextLimits::Cut(c.text, limit);
        EXPECT_LE(cut.size(), limit);
        if (c.kept == c.text) {
            EXPECT_EQ(cut, c.text);
            continue;
        }
        const size_t mark = cut.find(kMark);
        ASSERT_NE(mark, std::string::npos) << cut;
        EXPECT_EQ(cut.substr(0, mark), c.kept);
        const size_t rest = c.text.size() - c.kept.size();
        EXPECT_EQ(cut.substr(mark), TextLimits::LeftOut(rest, "byte", "bytes"));
    }
}

// The count in "… 1,234 more ..." at the text's first mark.
size_t LeftOutNumber(const std::string& text) {
    std::string digits;
    for (size_t i = text.find(kMark) + kMark.size(); i < text.size() && text[i] != ' '; ++i) {
        if (text[i] != ',') {
            digits += text[i];
        }
    }
    return std::stoul(digits);
}

TEST(TextLimits, AReportKeepsItsMessageAndItsWholeTextToTheirBounds) {
    testsupport::ReportRecorder rec;
    size_t given = 0;
    const Checks::TraceProvider previous = Checks::SetTraceProvider([&given](size_t room) {
        given = room;
        return std::string(room + 5000, 't');  // more than its room
    });
    ReportError("Halt occured", std::string(100000, 'm'), "src/X.cpp", 3);
    Checks::SetTraceProvider(previous);
    const Checks::Report report = rec.Last();
    EXPECT_LE(report.message.size(), Checks::kMessageLimit);
    const size_t kept = report.message.find(kMark);
    EXPECT_EQ(report.message.substr(0, kept), std::string(kept, 'm'));
    EXPECT_EQ(kept + LeftOutNumber(report.message), 100000u);
    // The trace was given what the rest of the report left of its bound.
    const std::string head = Checks::ComposeReport("Halt occured", report.message, "src/X.cpp", 3);
    EXPECT_EQ(given,
              Checks::kReportLimit - head.size() - std::string("\n\nLua stack trace:\n").size());
    EXPECT_LE(report.text.size(), Checks::kReportLimit);
    EXPECT_EQ(report.text.rfind(head + "\n\nLua stack trace:\ntttt", 0), 0u);
}

}  // namespace
