// The old-style button ("OldButton"): "down", "up" and the signal word in the three
// signal modes, the right-button refusal, the active-image gate, "SetCustomMessage",
// "Active", "Disable", "Enable", the explicit hit rectangle, and its element.
#include <gtest/gtest.h>

#include <vector>

#include "GUI/Button.h"
#include "QueuedMessages.h"
#include "Support/LogRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using guitest::TakeQueuedMessages;
using OldButtonTest = testsupport::WidgetKit;

// Buttons named "b" at (10, 10) in the layer "ui".
class OldButtonModesTest : public testsupport::WidgetKit {
protected:
    // Builds an OldButton named "b" at (10, 10) with the given attributes and state images; the
    // layer name "ui" is the "@ui" that press messages carry below.
    boost::intrusive_ptr<GUI::Button> Button(const std::string& attributes,
                                             const std::string& state) {
        auto button =
            Make<GUI::Button>("<OldButton name='b' " + attributes +
                              "><position x='10' y='10'/><state " + state + "/></OldButton>");
        button->SetLayerName("ui");
        return button;
    }
};

TEST_F(OldButtonModesTest, ModesAndPointerSequences) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("pressed", 20, 20, kRed);
    // Steps: '+' pointer onto the button, '-' pointer off it, 'd' press and 'u'
    // release where the pointer is.
    struct Case {
        const char* mode;
        const char* steps;
        const char* sent;
    } cases[] = {
        {"input", "+du", "b/down b/up b/press@ui"},
        {"input", "+d-u", "b/down b/up b/press@ui"},
        {"input", "+-+", ""},
        {"input", "-d", ""},
        {"both", "+du", "b/down b/up b/press@ui"},
        {"both", "+d-+u", "b/down b/up b/down b/up b/press@ui"},
        {"both", "+d-u", "b/down b/up"},
        {"both", "+d-u+-", "b/down b/up"},
        {"output", "+", "b/down"},
        {"output", "+-", "b/down b/up"},
        {"output", "+du", "b/down b/up b/press@ui"},
        {"output", "+du-+", "b/down b/up b/press@ui b/down"},
        {"output", "-du", ""},
        {"nonsense", "+d-u", "b/down b/up b/press@ui"},
    };
    // Read from the table: in "input" a press always ends in "press", even when released off the
    // button; in "both" leaving while pressed sends "up", coming back sends "down" again, and a
    // release off the button sends no "press"; in "output" moving on and off sends "down" and "up"
    // with no press needed; an unknown mode acts as "input".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.steps);
        auto button =
            Button(std::string("signal='") + c.mode + "'", "normal='normal' pressed='pressed'");
        // The pointer starts at (60, 60), outside the 20 x 20 button covering 10..29, so only '+'
        // brings it over the button, at (15, 15).
        IPoint at(60, 60);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case '+':
                    at = IPoint(15, 15);
                    button->MouseMove(at);
                    break;
                case '-':
                    at = IPoint(60, 60);
                    button->MouseMove(at);
                    break;
                case 'd':
                    button->MouseDown(at);
                    break;
                case 'u':
                    button->MouseUp(at);
                    break;
            }
        }
        // Taking the messages empties the queue, so each case starts with nothing queued.
        EXPECT_EQ(TakeQueuedMessages(), c.sent);
    }
}

TEST_F(OldButtonModesTest, RightButtonHeldRefusesThePress) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("pressed", 20, 20, kRed);
    auto button = Button("signal='input'", "normal='normal' pressed='pressed'");
    // While the right button is held, the left press is not taken, nothing is queued and the state
    // stays normal.
    RightDown();
    EXPECT_FALSE(button->MouseDown(IPoint(15, 15)));
    button->MouseUp(IPoint(15, 15));
    RightUp();
    EXPECT_EQ(TakeQueuedMessages(), "");
    EXPECT_EQ(button->GetState(), GUI::Button::kNormal);
}

// With an active image the button only reacts to presses once "Active" has made it active.
TEST_F(OldButtonModesTest, ActiveImageGatesPressesUntilActive) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("active", 20, 20, kBlue);
    AddTexture("pressed", 20, 20, kRed);
    auto button = Button("signal='input'", "normal='normal' active='active' pressed='pressed'");
    // The press is taken (true) yet nothing is sent and the state stays normal.
    EXPECT_TRUE(button->MouseDown(IPoint(15, 15)));
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(TakeQueuedMessages(), "");
    EXPECT_EQ(button->GetState(), GUI::Button::kNormal);

    button->AcceptMessage(Message("Active", 1));
    EXPECT_EQ(button->GetState(), GUI::Button::kActive);
    EXPECT_TRUE(button->MouseDown(IPoint(15, 15)));
    EXPECT_EQ(button->GetState(), GUI::Button::kPressed);
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(TakeQueuedMessages(), "b/down b/up b/press@ui");
    // Released, it is normal again and must be made active anew.
    EXPECT_EQ(button->GetState(), GUI::Button::kNormal);
    // Back in the normal state, this press and release send nothing.
    button->MouseDown(IPoint(15, 15));
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(TakeQueuedMessages(), "");
}

// "SetCustomMessage" replaces the word "press" for every later press; "down" and "up" are
// unchanged.
TEST_F(OldButtonModesTest, CustomMessageSticks) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("pressed", 20, 20, kRed);
    auto button = Button("signal='input'", "normal='normal' pressed='pressed'");
    button->AcceptMessage(Message("SetCustomMessage", "go"));
    for (int i = 0; i < 2; ++i) {
        button->MouseDown(IPoint(15, 15));
        button->MouseUp(IPoint(15, 15));
    }
    EXPECT_EQ(TakeQueuedMessages(), "b/down b/up b/go@ui b/down b/up b/go@ui");
    EXPECT_EQ(button->GetMessageWord(), "go");
}

TEST_F(OldButtonModesTest, StateMessages) {
    Render::Texture* normal = AddTexture("normal", 20, 20, kGrey);
    AddTexture("active", 20, 20, kBlue);
    AddTexture("pressed", 20, 20, kRed);
    Render::Texture* deactive = AddTexture("deactive", 20, 20, kGold);
    auto button = Button("signal='input'",
                         "normal='normal' active='active' pressed='pressed' deactive='deactive'");
    struct Case {
        Message message;
        int state;
    } cases[] = {
        {Message("Active", 1), GUI::Button::kActive},
        {Message("Active", 0), GUI::Button::kNormal},
        {Message("Active", -3), GUI::Button::kNormal},
        {Message("Disable"), GUI::Button::kDisabled},
        {Message("Active", 1), GUI::Button::kDisabled},
        {Message("Active", 0), GUI::Button::kDisabled},
        {Message("Enable"), GUI::Button::kNormal},
        {Message("Active", 5), GUI::Button::kActive},
        {Message("Enable"), GUI::Button::kNormal},
    };
    // Traced through the table: a positive "Active" makes the button active, zero or a negative
    // value makes it normal, "Active" changes nothing while disabled, and "Enable" brings it back
    // to normal even from active.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.ToString());
        button->AcceptMessage(c.message);
        EXPECT_EQ(button->GetState(), c.state);
    }
    button->AcceptMessage(Message("Disable"));
    // The changer fades through the looks queued by the table, one after the other.
    for (int i = 0; i < 100; ++i) {
        button->UpdateTree(1.0f / 64.0f);
    }
    EXPECT_EQ(button->GetChanger().GetCurrentItem().texture, deactive);
    // Disabled, presses change nothing.
    button->MouseDown(IPoint(15, 15));
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(TakeQueuedMessages(), "");
    button->AcceptMessage(Message("Enable"));
    // After "Enable", 20 updates of 1/64 s, about 0.31 s, are enough to reach the normal look.
    for (int i = 0; i < 20; ++i) {
        button->UpdateTree(1.0f / 64.0f);
    }
    EXPECT_EQ(button->GetChanger().GetCurrentItem().texture, normal);
}

TEST_F(OldButtonTest, ExplicitHitRectangleLeavesTheImageInPlace) {
    AddTexture("normal", 20, 20, kRed);
    auto button = Make<GUI::Button>(
        "<OldButton signal='input'><position x='100' y='100'/><state normal='normal'/>"
        "<clientRect x='5' y='5' width='10' height='10'/></OldButton>");
    EXPECT_EQ(button->position, IPoint(100, 100));
    // The clientRect is placed relative to the position: (100 + 5, 100 + 5) with size 10 x 10,
    // while the position itself stays at (100, 100).
    EXPECT_EQ(button->clientRect, IRect(105, 105, 10, 10));
    // Hits cover 105..114 on each axis: 105 and 114 hit, 104 and 115 miss, and the position (100,
    // 100) lies outside.
    struct Case {
        IPoint point;
        bool hit;
    } cases[] = {{IPoint(105, 105), true},  {IPoint(114, 114), true},  {IPoint(110, 110), true},
                 {IPoint(104, 110), false}, {IPoint(110, 104), false}, {IPoint(115, 110), false},
                 {IPoint(110, 115), false}, {IPoint(100, 100), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(button->HitTest(c.point), c.hit);
    }
    // Drawing still uses the position and the 20 x 20 image, covering 100..119, not the hit
    // rectangle; (99, 99) is left black.
    DrawWidgets({button.get()});
    EXPECT_TRUE(HasColor(100, 100, kRed));
    EXPECT_TRUE(HasColor(119, 119, kRed));
    EXPECT_TRUE(HasColor(99, 99, kBlack));
}

TEST_F(OldButtonTest, HitTestSkipsTransparentTexelsOfTheNormalImage) {
    AddTexture("holey", testsupport::Picture(20, 20, kGrey).Fill(IRect(0, 10, 20, 10), kClear), 10);
    auto button = Make<GUI::Button>(
        "<OldButton signal='input'><position x='10' y='10'/><state normal='holey'/></OldButton>");
    // (15, 15) reads texel (5, 5), which is grey; (15, 25) reads texel (5, 15), in the cleared
    // rows 10..19; (35, 15) lies outside the 20 x 20 image.
    EXPECT_TRUE(button->HitTest(IPoint(15, 15)));
    EXPECT_FALSE(button->HitTest(IPoint(15, 25)));
    EXPECT_FALSE(button->HitTest(IPoint(35, 15)));
}

TEST_F(OldButtonTest, ReadsItsElement) {
    AddTexture("normal", 30, 20, kGrey);
    AddText("caption", "OK");
    auto button = Make<GUI::Button>(
        "<OldButton signal='both' freeze='false'><position x='10' y='10'/>"
        "<sample over='hover' press='click'/><text id='caption'/><state normal='normal'/>"
        "<textPosition x='3' y='4'/><orient angle='270'/></OldButton>");
    EXPECT_EQ(button->GetSignalMode(), GUI::Button::kSignalBoth);
    EXPECT_EQ(button->GetOverSample(), "hover");
    EXPECT_EQ(button->GetPressSample(), "click");
    EXPECT_EQ(button->GetTextPosition(), IPoint(3, 4));
    // An angle of 270 gives orientation 3, that is, 270 / 90.
    EXPECT_EQ(button->GetOrientation(), 3);
    // The 30 x 20 image gives a 20 x 30 client rectangle at this orientation.
    EXPECT_EQ(button->clientRect, IRect(10, 10, 20, 30));
    EXPECT_TRUE(button->IsFrozen());
    // With no custom message the word is "press".
    EXPECT_EQ(button->GetMessageWord(), "press");
    EXPECT_TRUE(button->GetChanger().GetCurrentItem().hasCaption);
    EXPECT_EQ(button->GetChanger().GetCurrentItem().offset, IPoint(3, 4));

    // The rectangle is the place and size in parent space.
    auto placed = Make<GUI::Button>(
        "<OldButton signal='output'><position x='10' y='10'/>"
        "<rectangle x='40' y='50' width='21' height='8'/></OldButton>");
    // The rectangle sets both the position and the client rectangle in parent space, overriding
    // <position>.
    EXPECT_EQ(placed->clientRect, IRect(40, 50, 21, 8));
    EXPECT_EQ(placed->position, IPoint(40, 50));
    // With no text position given it is (10, 4), half of 21 x 8 with the halves rounded down.
    EXPECT_EQ(placed->GetTextPosition(), IPoint(10, 4));
}

TEST_F(OldButtonTest, WithoutSignalItWorksInModeInputWithAWarning) {
    // Earlier warnings are taken first, so only the one raised by this construction is counted
    // below.
    testsupport::LogRecorder::Instance().Take(Log::Severity::WARN);
    auto button = Make<GUI::Button>("<OldButton name='plain'/>");
    EXPECT_EQ(button->GetSignalMode(), GUI::Button::kSignalInput);
    const std::vector<std::string> warnings =
        testsupport::LogRecorder::Instance().Take(Log::Severity::WARN);
    ASSERT_EQ(warnings.size(), 1u);
    // The single warning names the missing 'signal' attribute.
    EXPECT_NE(warnings[0].find("'signal'"), std::string::npos) << warnings[0];
}

}  // namespace
