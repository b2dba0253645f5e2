// The check box ("CheckBox"): its start state, the press rectangle, one toggle per
// press with "Change" then "On" or "Off", the silent "SetState" and "Switch",
// "GetState", drawing, and its element.
#include <gtest/gtest.h>

#include "GUI/CheckButton.h"
#include "QueuedMessages.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using guitest::TakeQueuedMessages;
using CheckBoxTest = testsupport::WidgetKit;

// Each case builds a fresh box and asks "GetState"; the answer names the box as publisher and
// carries "1" or "0". Per these cases, "yes", "TRUE" and "1" start the box checked, while "no",
// "2" or no attribute start it unchecked.
TEST_F(CheckBoxTest, StartupStateAnsweredByGetState) {
    struct Case {
        const char* attribute;
        const char* state;
    } cases[] = {{"", "0"},
                 {"startupState='yes'", "1"},
                 {"startupState='TRUE'", "1"},
                 {"startupState='1'", "1"},
                 {"startupState='no'", "0"},
                 {"startupState='2'", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        auto box = Make<GUI::CheckButton>(std::string("<CheckBox name='c' ") + c.attribute + "/>");
        const Message answer = box->QueryState(Message("GetState"));
        EXPECT_EQ(answer.getPublisher(), "c");
        EXPECT_EQ(answer.getData(), c.state);
    }
    auto box = Make<GUI::CheckButton>("<CheckBox name='c'/>");
    // A query the box does not answer comes back with an empty publisher.
    EXPECT_EQ(box->QueryState(Message("GetIsActive")).getPublisher(), "");
}

TEST_F(CheckBoxTest, PressesInsideTheRectangleShrunkByTwo) {
    AddTexture("off", 32, 32, kGrey);
    auto box = Make<GUI::CheckButton>("<CheckBox name='c'><state off='off'/></CheckBox>");
    // The client rectangle takes its size from the 32-by-32 "off" texture.
    EXPECT_EQ(box->clientRect, IRect(0, 0, 32, 32));
    EXPECT_EQ(box->GetHitInset(), 16);
    struct Case {
        int x;
        bool taken;
    } cases[] = {{0, false}, {1, false},  {2, true},  {16, true},
                 {29, true}, {30, false}, {31, false}};
    // Releasing and draining the queue after each case keeps one case's "Change" and "On"/"Off"
    // messages out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const bool wasChecked = box->IsChecked();
        // Only x from 2 to 29 is taken: x=1 lies inside the 0..31 client rectangle but left of
        // 0+2, and x=30 is not below 32-2.
        EXPECT_EQ(box->MouseDown(IPoint(c.x, 16)), c.taken);
        box->MouseUp(IPoint(c.x, 16));
        // A refused press leaves the state as it was; a taken one flips it.
        EXPECT_EQ(box->IsChecked(), c.taken ? !wasChecked : wasChecked);
        TakeQueuedMessages();
    }
    // The same along y.
    EXPECT_FALSE(box->MouseDown(IPoint(16, 1)));
    // y=30 is refused at the lower edge just as x=30 was at the right edge.
    EXPECT_FALSE(box->MouseDown(IPoint(16, 30)));
    EXPECT_EQ(box->GetHitInset(), 2);
}

TEST_F(CheckBoxTest, OneToggleAndChangeFirstPerPress) {
    AddTexture("off", 32, 32, kGrey);
    auto box = Make<GUI::CheckButton>("<CheckBox name='c'><state off='off'/></CheckBox>");
    EXPECT_TRUE(box->MouseDown(IPoint(10, 10)));
    // A second press with no release in between still answers true but neither toggles nor queues
    // anything.
    EXPECT_TRUE(box->MouseDown(IPoint(10, 10)));
    EXPECT_TRUE(box->IsChecked());
    // Queued messages read as publisher/name, with "Change" always ahead of the new state.
    EXPECT_EQ(TakeQueuedMessages(), "c/Change c/On");
    box->MouseUp(IPoint(10, 10));
    // The release ended the earlier press, so this press toggles back to unchecked.
    box->MouseDown(IPoint(10, 10));
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(TakeQueuedMessages(), "c/Change c/Off");
    // A cancelled press ends the press as well.
    box->MouseCancel();
    box->MouseDown(IPoint(10, 10));
    EXPECT_EQ(TakeQueuedMessages(), "c/Change c/On");
}

TEST_F(CheckBoxTest, StaticAndRightButtonPressesStillToggle) {
    AddTexture("off", 32, 32, kGrey);
    AddTexture("mask", 32, 32, kClear, 10);
    auto box = Make<GUI::CheckButton>(
        "<CheckBox name='c' static='true'><state off='off'/>"
        "<input_mask><texture name='mask'/></input_mask></CheckBox>");
    // Neither the "static" attribute nor the input mask stops a press from toggling.
    EXPECT_TRUE(box->MouseDown(IPoint(10, 10)));
    box->MouseUp(IPoint(10, 10));
    RightDown();
    // A press made while the right button is held still toggles and queues the same pair.
    EXPECT_TRUE(box->MouseDown(IPoint(10, 10)));
    box->MouseUp(IPoint(10, 10));
    RightUp();
    EXPECT_EQ(TakeQueuedMessages(), "c/Change c/On c/Change c/Off");
}

TEST_F(CheckBoxTest, SetStateAndSwitchAreSilent) {
    auto box = Make<GUI::CheckButton>("<CheckBox name='c'/>");
    struct Case {
        Message message;
        bool checked;
    } cases[] = {{Message("SetState", "2"), true},    {Message("SetState", "0"), false},
                 {Message("SetState", "1"), true},    {Message("SetState", "-1"), false},
                 {Message("Switch"), true},           {Message("SetState", "lots"), false},
                 {Message("Switch"), true},           {Message("Switch"), false},
                 {Message("SetStateNot", "1"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.ToString());
        box->AcceptMessage(c.message);
        EXPECT_EQ(box->IsChecked(), c.checked);
    }
    // None of these messages queued anything.
    EXPECT_EQ(TakeQueuedMessages(), "");
}

TEST_F(CheckBoxTest, DrawsOnOverOffAndTheCaption) {
    AddTexture("off", 16, 16, kGrey);
    // The "on" picture is clear except for a green square spanning 4 to 12 on each axis.
    AddTexture("on", testsupport::Picture(16, 16, kClear).Fill(IRect(4, 4, 8, 8), kGreen));
    AddText("label", "Sound");
    auto box = Make<GUI::CheckButton>(
        "<CheckBox name='c'><position x='10' y='10'/><state on='on' off='off'/>"
        "<text id='label'/><textPosition><at x='20' y='0'/></textPosition></CheckBox>");
    EXPECT_EQ(box->GetTextPosition(), IPoint(20, 0));
    DrawWidgets({box.get()});
    // With the box at (10,10), pixel (12,12) is local (2,2), outside the green square, so the grey
    // "off" texture shows there in both states.
    EXPECT_TRUE(HasColor(12, 12, kGrey));
    EXPECT_TRUE(HasColor(18, 18, kGrey));
    // The caption starts at 10+20=30, the box's x plus the text position.
    EXPECT_GT(CountInk(IRect(30, 10, 60, 20)), 30);
    box->AcceptMessage(Message("SetState", "1"));
    DrawWidgets({box.get()});
    EXPECT_TRUE(HasColor(12, 12, kGrey));
    // Local (8,8) lies inside the square, so "on" is drawn over "off".
    EXPECT_TRUE(HasColor(18, 18, kGreen));
}

TEST_F(CheckBoxTest, ReadsItsElement) {
    AddTexture("off", 24, 12, kGrey);
    struct Case {
        const char* children;
        IPoint textPosition;
        IRect clientRect;
    } cases[] = {
        {"", IPoint(50, 0), IRect(5, 6, 0, 0)},
        {"<textPosition x='1' y='2'/>", IPoint(50, 0), IRect(5, 6, 0, 0)},
        {"<textPosition><p x='1'/></textPosition>", IPoint(1, 0), IRect(5, 6, 0, 0)},
        {"<state off='off'/>", IPoint(50, 0), IRect(5, 6, 24, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        auto box = Make<GUI::CheckButton>("<CheckBox freeze='false'><position x='5' y='6'/>" +
                                          std::string(c.children) + "</CheckBox>");
        // Per these cases, the text position stays (50,0) unless given as a child of
        // "textPosition", and only that child's x is read.
        EXPECT_EQ(box->GetTextPosition(), c.textPosition);
        // Without an "off" texture the client rectangle keeps the position but has zero size.
        EXPECT_EQ(box->clientRect, c.clientRect);
        // The box is frozen even though the element says freeze='false'.
        EXPECT_TRUE(box->IsFrozen());
    }
    // An "off" texture the registry lacks halts and gives no size.
    testsupport::ReportRecorder reports;
    auto box = Make<GUI::CheckButton>(
        "<CheckBox><position x='5' y='6'/><state on='off' off='absent'/></CheckBox>");
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(box->clientRect, IRect(5, 6, 0, 0));
    EXPECT_EQ(box->GetOffTexture(), nullptr);
    // "on" names the existing "off" texture, so it is found even though the "off" lookup failed.
    EXPECT_NE(box->GetOnTexture(), nullptr);
}

}  // namespace
