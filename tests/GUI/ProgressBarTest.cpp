// The progress bar: its element, "SetProgress" (capped, jumping at speed 0,
// completing a running move first), the move in Update, and the fill and right cap
// drawn from the front texture.
#include <gtest/gtest.h>

#include "GUI/ProgressBar.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;
using ProgressBarTest = testsupport::WidgetKit;

// A bar at (10, 10) whose 40 x 8 front texture has a green left cap (columns 0-7),
// a blue fill (8-31) and a red right cap (32-39), over a grey background.
class ProgressBarDrawTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        // The background texture is 40 x 8 grey, the same size as the front.
        AddTexture("back", 40, 8, kGrey);
        AddTexture(
            "front",
            Picture(40, 8, kBlue).Fill(IRect(0, 0, 8, 8), kGreen).Fill(IRect(32, 0, 8, 8), kRed));
    }

    // The scale 8 to 32 covers the blue fill columns, so progress 0 to 1 spans 24 pixels; the
    // extra attributes go onto the scale element.
    boost::intrusive_ptr<GUI::ProgressBar> Bar(const std::string& scale) {
        return Make<GUI::ProgressBar>(
            "<ProgressBar name='bar'><position x='10' y='10'/><texture back='back' front='front'/>"
            "<scale from='8' to='32' " +
            scale + "/></ProgressBar>");
    }

    // What each pixel column of the bar's row shows, from x = 10 on: 'g', 'b', 'r',
    // '.' for the background, '?' for anything else (the soft edges).
    static std::string Row(int count) {
        std::string row;
        for (int x = 10; x < 10 + count; ++x) {
            // Checked in order green, blue, red, grey, so the first match names the column; row 13
            // lies inside the bar's rows 10 to 17.
            row += HasColor(x, 13, kGreen, 0)  ? 'g'
                   : HasColor(x, 13, kBlue, 0) ? 'b'
                   : HasColor(x, 13, kRed, 0)  ? 'r'
                   : HasColor(x, 13, kGrey, 0) ? '.'
                                               : '?';
        }
        return row;
    }
};

TEST_F(ProgressBarTest, ReadsItsElement) {
    AddTexture("back", 4, 4, kGrey);
    AddTexture("front", 40, 4, kBlue);
    auto empty = Make<GUI::ProgressBar>(
        "<ProgressBar><texture back='back' front='front'/><scale from='2' to='30'/></ProgressBar>");
    // Without position or speed attributes, the position, the target and the speed all start at 0.
    EXPECT_EQ(empty->GetPosition(), 0.0f);
    EXPECT_EQ(empty->GetTargetPosition(), 0.0f);
    EXPECT_EQ(empty->GetSpeed(), 0.0f);
    auto started = Make<GUI::ProgressBar>(
        "<ProgressBar><texture back='back' front='front'/><scale from='2' to='30' position='40' "
        "speed='0.25'/></ProgressBar>");
    // The position attribute is a percentage: 40 becomes 0.4, for the current value and the target
    // alike.
    EXPECT_FLOAT_EQ(started->GetPosition(), 0.4f);
    EXPECT_FLOAT_EQ(started->GetTargetPosition(), 0.4f);
    EXPECT_EQ(started->GetSpeed(), 0.25f);
}

TEST_F(ProgressBarTest, SetProgressCapsAndJumpsAtSpeedZero) {
    AddTexture("t", 40, 4, kBlue);
    auto bar = Make<GUI::ProgressBar>(
        "<ProgressBar><texture back='t' front='t'/><scale from='0' to='40'/></ProgressBar>");
    struct Case {
        const char* data;
        float target;
    } cases[] = {{"150", 1.0f}, {"-20", -0.2f}, {"35", 0.35f}, {"lots", 0.0f}, {"100", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        bar->AcceptMessage(Message("SetProgress", c.data));
        EXPECT_FLOAT_EQ(bar->GetTargetPosition(), c.target);
        EXPECT_FLOAT_EQ(bar->GetPosition(), c.target);
    }
    bar->AcceptMessage(Message("SetProgressNot", "10"));
    // A message with another name leaves the last case's 1.0 in place.
    EXPECT_EQ(bar->GetPosition(), 1.0f);
}

TEST_F(ProgressBarTest, MovesAtItsSpeedAndStopsExactlyAtTheTarget) {
    AddTexture("t", 40, 4, kBlue);
    auto bar = Make<GUI::ProgressBar>(
        "<ProgressBar><texture back='t' front='t'/><scale from='0' to='40' speed='0.5'/>"
        "</ProgressBar>");
    bar->AcceptMessage(Message("SetProgress", "100"));
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    EXPECT_EQ(bar->GetTargetPosition(), 1.0f);
    // 2 s in steps of 1/64 s.
    for (int i = 0; i < 127; ++i) {
        bar->UpdateTree(1.0f / 64.0f);
    }
    EXPECT_LT(bar->GetPosition(), 1.0f);
    bar->UpdateTree(1.0f / 64.0f);
    EXPECT_EQ(bar->GetPosition(), 1.0f);
    bar->UpdateTree(1.0f);
    EXPECT_EQ(bar->GetPosition(), 1.0f);

    // Down again, overshooting in one long step.
    bar->AcceptMessage(Message("SetProgress", "10"));
    bar->UpdateTree(0.5f);
    // 1 - 0.5 * 0.5 = 0.75; the next 5 s step would overshoot far below the target and is stopped
    // at 0.1.
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.75f);
    bar->UpdateTree(5.0f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.1f);
}

TEST_F(ProgressBarTest, ASecondSetProgressCompletesTheRunningMoveFirst) {
    AddTexture("t", 40, 4, kBlue);
    auto bar = Make<GUI::ProgressBar>(
        "<ProgressBar><texture back='t' front='t'/><scale from='0' to='40' speed='0.5'/>"
        "</ProgressBar>");
    bar->AcceptMessage(Message("SetProgress", "80"));
    bar->UpdateTree(0.5f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.25f);
    bar->AcceptMessage(Message("SetProgress", "20"));
    // The second "SetProgress" first snaps the bar to the old target 0.8, then aims at 0.2;
    // another 0.5 s gives 0.8 - 0.25 = 0.55.
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.8f);
    EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 0.2f);
    bar->UpdateTree(0.5f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.55f);
}

TEST_F(ProgressBarDrawTest, EmptyFullAndHalf) {
    auto bar = Bar("");
    DrawWidgets({bar.get()});
    // Empty: the left cap, then straight the right cap (soft edges between).
    EXPECT_EQ(Row(42).substr(0, 6), "gggggg");
    // When empty, the right cap is drawn straight after the left cap, from about column 8 onwards.
    EXPECT_EQ(Row(42).substr(9, 7), "rrrrrrr");
    EXPECT_EQ(Row(42).substr(17), std::string(23, '.') + "??");

    bar->AcceptMessage(Message("SetProgress", "100"));
    DrawWidgets({bar.get()});
    EXPECT_EQ(Row(42), std::string(8, 'g') + std::string(24, 'b') + std::string(8, 'r') + "??");
    EXPECT_TRUE(HasColor(50, 13, kBlack));

    bar->AcceptMessage(Message("SetProgress", "50"));
    DrawWidgets({bar.get()});
    // The fill reaches column 8 + 12 = 20; the cap follows at 20..27.
    const std::string half = Row(40);
    EXPECT_EQ(half.substr(0, 8), std::string(8, 'g'));
    EXPECT_EQ(half.substr(8, 10), std::string(10, 'b'));
    // Columns 18 to 20 and 28 are the soft edges and are left unchecked.
    EXPECT_EQ(half.substr(21, 7), std::string(7, 'r'));
    EXPECT_EQ(half.substr(29), std::string(11, '.'));
}

// Values below 0 draw as 0.
TEST_F(ProgressBarDrawTest, NegativeProgressDrawsAsEmpty) {
    auto bar = Bar("");
    DrawWidgets({bar.get()});
    // The row at progress 0 is kept as the reference for the negative value.
    const std::string empty = Row(40);
    bar->AcceptMessage(Message("SetProgress", "-20"));
    // The stored position keeps its negative value, even though it is drawn as 0.
    EXPECT_FLOAT_EQ(bar->GetPosition(), -0.2f);
    DrawWidgets({bar.get()});
    EXPECT_EQ(Row(40), empty);
}

// Without a front texture only the background is drawn; descriptions whose columns
// leave the texture are reported once, and their drawing stays within it.
TEST_F(ProgressBarDrawTest, MalformedBarsAreReportedOnceAndDrawSafely) {
    struct Case {
        const char* element;
        std::vector<std::string> reports;
        std::string row;
    } cases[] = {
        {"<texture back='back' front='gone'/><scale from='8' to='32' position='50'/>",
         {"resource 'gone' of type 'class Render::Texture' not found"},
         std::string(40, '.')},
        {"<texture back='back' front='front'/><scale from='8' to='64' position='100'/>",
         {"to <= frontWidth"},
         std::string(8, 'g') + std::string(24, 'b') + std::string(8, 'r')},
        {"<texture back='back' front='front'/><scale from='32' to='8' position='100'/>",
         {"from <= to"},
         ""},
        {"<scale from='8' to='32'/>", {"texture != NULL"}, ""},
        {"<texture back='back' front='front'/>", {"scale != NULL"}, ""},
        {"<texture back='back'/><scale to='32'/>",
         {"Attribute 'front' doesn't exist", "Attribute 'from' doesn't exist"},
         std::string(40, '.')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A recorder per case, so each case sees only the reports from its own build.
        testsupport::ReportRecorder reports;
        auto bar = Make<GUI::ProgressBar>(std::string("<ProgressBar><position x='10' y='10'/>") +
                                          c.element + "</ProgressBar>");
        std::vector<std::string> messages;
        for (const Checks::Report& r : reports.Reports()) {
            messages.push_back(r.message);
        }
        EXPECT_EQ(messages, c.reports);
        reports.Clear();
        DrawWidgets({bar.get()});
        bar->AcceptMessage(Message("SetProgress", "30"));
        DrawWidgets({bar.get()});
        // Drawing and a further "SetProgress" add no reports, so each fault is reported only once.
        EXPECT_EQ(reports.Count(), 0u);
        if (!c.row.empty()) {
            bar->AcceptMessage(Message("SetProgress", "100"));
            DrawWidgets({bar.get()});
            EXPECT_EQ(Row(40), c.row);
        }
    }
}

}  // namespace
