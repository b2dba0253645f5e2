// The smooth button ("Button"): "down" and "press" with the lock-out time, the
// looks of press, move and release, the hit test on the current image (also when
// there is none), "Active", "Disable", "Enable", "GetIsActive", and its element.
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "GUI/SmoothButton.h"
#include "QueuedMessages.h"
#include "Render/Texture.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using guitest::TakeQueuedMessages;
using testsupport::Picture;

// Each test gets a fresh button, but the lock-out time is read through the free functions
// GUI::SetSmoothButtonEnableTime and GetSmoothButtonEnableTime. A value a test sets, even from
// Lua, would otherwise reach the next test.
class SmoothButtonTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        GUI::SetSmoothButtonEnableTime(1.0f);
    }
    // Restores the one-second lock-out before the kit tears down, because
    // PressIsLockedOutForTheEnableTime sets it to 0 from Lua.
    void TearDown() override {
        GUI::SetSmoothButtonEnableTime(1.0f);
        testsupport::WidgetKit::TearDown();
    }

    // The layer "ui" with its recorder "OnUi" and the given widgets.
    Layer* ShowUi(const std::string& widgets) {
        DefineRecorder("OnUi");
        Layer* layer = ShowLayer("<Layer name='ui'><Script>OnUi</Script><Controls>" + widgets +
                                 "</Controls></Layer>");
        // The frame and the clear that follows keep anything the layer posts while being shown out
        // of the first Heard().
        Frame();
        ClearRecorded("OnUi");
        return layer;
    }

    // What the layer's handler heard since the last call.
    std::string Heard() {
        // Queued messages reach the Lua handler only when a frame runs, so one frame comes before
        // reading.
        Frame();
        const std::string text = RecordedText("OnUi");
        ClearRecorded("OnUi");
        return text;
    }

    // Null when the look being shown has no image, as the tests without a pressed or normal image
    // check.
    Render::Texture* Current(const GUI::SmoothButton& button) {
        return button.GetChanger().GetCurrentItem().texture;
    }
};

// Three 20 x 20 looks at (10, 10), so the button covers x and y from 10 to 29.
const char* const kOkButton =
    "<Button name='ok'><position x='10' y='10'/>"
    "<state normal='normal' active='active' pressed='pressed'/></Button>";

TEST_F(SmoothButtonTest, PressIsLockedOutForTheEnableTime) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("active", 20, 20, kBlue);
    AddTexture("pressed", 20, 20, kRed);
    ShowUi(kOkButton);

    Click(IPoint(15, 15));
    EXPECT_EQ(Heard(), "ok/down/0/ ok/press/0/ui");
    // Within the lock-out time: "down" only. 1 + 1 + 61 frames of 1/64 s so far.
    Click(IPoint(15, 15));
    EXPECT_EQ(Heard(), "ok/down/0/");
    // Counting frames: one from each Heard so far plus these 61 gives 63/64 s, under the
    // one-second lock-out. The next click only goes "down", and its Heard makes 64/64 s.
    Frames(61);
    Click(IPoint(16, 16));
    EXPECT_EQ(Heard(), "ok/down/0/");
    // The 64th frame ends the lock-out exactly.
    Click(IPoint(16, 16));
    EXPECT_EQ(Heard(), "ok/down/0/ ok/press/0/ui");

    // The new time applies from the next "press"; the running lock-out ends first.
    RunLua("SetSmoothButtonEnableTime(0)");
    EXPECT_EQ(GUI::GetSmoothButtonEnableTime(), 0.0f);
    // Lets the one-second lock-out started by the last press run out. With time 0 the three clicks
    // after it then each press without a frame between them.
    Frames(64);
    Click(IPoint(15, 15));
    Click(IPoint(15, 15));
    Click(IPoint(15, 15));
    EXPECT_EQ(Heard(),
              "ok/down/0/ ok/press/0/ui ok/down/0/ ok/press/0/ui ok/down/0/ "
              "ok/press/0/ui");
}

TEST_F(SmoothButtonTest, ReleaseAwaySendsNoPressAndShowsTheNormalLook) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("active", 20, 20, kBlue);
    AddTexture("pressed", 20, 20, kRed);
    Layer* ui = ShowUi(kOkButton);
    auto* ok = dynamic_cast<GUI::SmoothButton*>(ui->getWidget("ok"));
    ASSERT_NE(ok, nullptr);

    // Twenty frames of 1/64 s let each look's fade settle before its pixel is checked.
    PointerTo(IPoint(15, 15));
    Frames(20);
    EXPECT_TRUE(HasColor(15, 15, kBlue));
    LeftDown();
    Frames(20);
    EXPECT_TRUE(HasColor(15, 15, kRed));
    // Moving off while still held drops the pressed look back to normal. The release at (60, 60)
    // is off the button, so no "press" follows.
    PointerTo(IPoint(60, 60));
    Frames(20);
    EXPECT_TRUE(HasColor(15, 15, kGrey));
    LeftUp();
    Frames(20);
    EXPECT_EQ(RecordedText("OnUi"), "ok/down/0/");
    EXPECT_EQ(Current(*ok), ResourceManager::Instance().Find<Render::Texture>("normal"));
    EXPECT_TRUE(HasColor(15, 15, kGrey));
    EXPECT_FALSE(ok->IsPressed());
}

TEST_F(SmoothButtonTest, StaticButtonSendsDownButNeverPress) {
    AddTexture("normal", 20, 20, kGrey);
    ShowUi(
        "<Button name='ok' static='true'><position x='10' y='10'/>"
        "<state normal='normal'/></Button>");
    Click(IPoint(15, 15));
    // Sixty-four frames put the second click past any lock-out, so the missing "press" comes from
    // the button being static.
    Frames(64);
    Click(IPoint(15, 15));
    EXPECT_EQ(Heard(), "ok/down/0/ ok/down/0/");
}

TEST_F(SmoothButtonTest, HitsFollowTheCurrentImage) {
    // The upper half of the image is transparent; its mask makes those texels miss.
    AddTexture("holey", Picture(20, 20, kGrey).Fill(IRect(0, 10, 20, 10), kClear), 10);
    AddTexture("solid", 20, 20, kBlue);
    auto button = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state normal='holey' active='solid'/></Button>");
    // The last sizing look given (active) gives the size.
    EXPECT_EQ(button->clientRect, IRect(10, 10, 20, 20));
    // The button spans (10, 10) to (29, 29). (15, 25) lands on texel row 15, inside the rows
    // filled with kClear, and misses. (9, 15), (15, 9) and (60, 15) fall outside, and (29, 19) is
    // the last column of an opaque row.
    struct Case {
        IPoint point;
        bool hit;
    } cases[] = {{IPoint(15, 15), true}, {IPoint(29, 19), true}, {IPoint(15, 25), false},
                 {IPoint(9, 15), false}, {IPoint(15, 9), false}, {IPoint(60, 15), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(button->HitTest(c.point), c.hit);
    }
    // Over the solid image, once it has faded in, the upper half hits too.
    button->MouseMove(IPoint(15, 15));
    // Right after the move the changer still shows the holey image, so the point misses. After
    // half a second the solid image is current and the same point hits.
    EXPECT_FALSE(button->HitTest(IPoint(15, 25)));
    button->UpdateTree(0.5f);
    EXPECT_TRUE(button->HitTest(IPoint(15, 25)));
}

TEST_F(SmoothButtonTest, ActiveZeroKeepsTheLookUntilTheNextMove) {
    Render::Texture* normal = AddTexture("normal", 20, 20, kGrey);
    Render::Texture* active = AddTexture("active", 20, 20, kBlue);
    Render::Texture* deactive = AddTexture("deactive", 20, 20, kGold);
    auto button = Make<GUI::SmoothButton>(
        "<Button name='b'><position x='10' y='10'/>"
        "<state normal='normal' active='active' deactive='deactive'/></Button>");
    // An unknown query such as "GetState" answers with an empty publisher rather than failing.
    EXPECT_EQ(button->QueryState(Message("GetIsActive")).getPublisher(), "IsActive");
    EXPECT_EQ(button->QueryState(Message("GetIsActive")).getIntegerParam(), 1);
    EXPECT_EQ(button->QueryState(Message("GetState")).getPublisher(), "");

    // "Active" 0 disables the button without starting a fade. The look stays normal until the next
    // move picks the deactive image.
    button->AcceptMessage(Message("Active", 0));
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->QueryState(Message("GetIsActive")).getIntegerParam(), 0);
    EXPECT_FALSE(button->GetChanger().IsFading());
    EXPECT_EQ(Current(*button), normal);
    button->MouseMove(IPoint(15, 15));
    EXPECT_FALSE(button->IsMouseOver());
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), deactive);
    // A disabled button takes no press.
    EXPECT_TRUE(button->MouseDown(IPoint(15, 15)));
    EXPECT_EQ(TakeQueuedMessages(), "");
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(TakeQueuedMessages(), "");

    // Switched on again, the look fits the pointer at once.
    PointerTo(IPoint(15, 15));
    button->AcceptMessage(Message("Active", 1));
    EXPECT_TRUE(button->IsMouseOver());
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), active);
}

TEST_F(SmoothButtonTest, DisableAndEnableFadeToTheirImagesWithoutCaption) {
    Render::Texture* normal = AddTexture("normal", 20, 20, kGrey);
    Render::Texture* active = AddTexture("active", 20, 20, kBlue);
    Render::Texture* pressed = AddTexture("pressed", 20, 20, kRed);
    AddText("caption", "OK");
    auto button = Make<GUI::SmoothButton>(
        "<Button><state normal='normal' active='active' pressed='pressed'/><text "
        "id='caption'/></Button>");
    EXPECT_TRUE(button->GetChanger().GetCurrentItem().hasCaption);
    // With no separate pressed caption given, the pressed text is the same as the normal one.
    EXPECT_EQ(button->GetPressedText(), button->GetText());
    // Without a deactive image "Disable" shows the pressed one.
    button->AcceptMessage(Message("Disable"));
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), pressed);
    EXPECT_FALSE(button->GetChanger().GetCurrentItem().hasCaption);
    // "Enable" returns to the normal image but, like "Disable", leaves the caption off.
    button->AcceptMessage(Message("Enable"));
    EXPECT_TRUE(button->IsEnabled());
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), normal);
    EXPECT_FALSE(button->GetChanger().GetCurrentItem().hasCaption);
    // The next look change of a move brings the caption back.
    button->MouseMove(IPoint(5, 5));
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), active);
    EXPECT_TRUE(button->GetChanger().GetCurrentItem().hasCaption);
}

TEST_F(SmoothButtonTest, TextPositionAgainstStateAndRectangle) {
    AddTexture("normal", 30, 20, kGrey);
    struct Case {
        const char* children;
        IPoint textPosition;
        IRect clientRect;
    } cases[] = {
        {"<state normal='normal'/><textPosition><p x='3' y='4'/></textPosition>", IPoint(3, 4),
         IRect(10, 10, 30, 20)},
        {"<textPosition><p x='3' y='4'/></textPosition><state normal='normal'/>", IPoint(15, 10),
         IRect(10, 10, 30, 20)},
        {"<textPosition x='3' y='4'/>", IPoint(0, 0), IRect(10, 10, 0, 0)},
        {"<rectangle x='2' y='3' width='41' height='9'/>", IPoint(20, 4), IRect(12, 13, 41, 9)},
        {"<state normal='normal'/><textPosition/>", IPoint(15, 10), IRect(10, 10, 30, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        auto button = Make<GUI::SmoothButton>("<Button><position x='10' y='10'/>" +
                                              std::string(c.children) + "</Button>");
        EXPECT_EQ(button->GetTextPosition(), c.textPosition);
        EXPECT_EQ(button->clientRect, c.clientRect);
        EXPECT_TRUE(button->IsFrozen());
    }
}

TEST_F(SmoothButtonTest, QuarterTurnSwapsTheSizeWhileHitsFollowTheImage) {
    AddTexture("wide", 100, 40, kGrey);
    auto button = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state normal='wide'/><orient angle='90'/>"
        "<noUseSound/></Button>");
    // Angle 90 gives orientation 1. The other cases show 0, 180 and 270 as 0, 2 and 3, while 45
    // and an empty angle fall back to 0.
    EXPECT_EQ(button->GetOrientation(), 1);
    EXPECT_FALSE(button->UsesSound());
    EXPECT_EQ(button->clientRect, IRect(10, 10, 40, 100));
    EXPECT_EQ(button->GetWidth(), 40);
    EXPECT_EQ(button->GetHeight(), 100);
    // The client rectangle is swapped to 40 x 100, but hits follow the unturned 100 x 40 image
    // from (10, 10). (100, 20) lies outside the rectangle yet hits, and (20, 60) lies inside it
    // yet misses.
    EXPECT_TRUE(button->HitTest(IPoint(100, 20)));
    EXPECT_FALSE(button->HitTest(IPoint(20, 60)));

    struct Case {
        const char* angle;
        int orient;
    } cases[] = {{"0", 0}, {"180", 2}, {"270", 3}, {"45", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto turned = Make<GUI::SmoothButton>(std::string("<Button><orient angle='") + c.angle +
                                              "'/></Button>");
        EXPECT_EQ(turned->GetOrientation(), c.orient);
    }
}

// A press on a button without a pressed image fades to no image; the normal image
// keeps the hit area.
TEST_F(SmoothButtonTest, WithoutPressedImageTheNormalImageStillHits) {
    AddTexture("normal", 20, 20, kGrey);
    AddTexture("active", 20, 20, kBlue);
    Layer* ui = ShowUi(
        "<Button name='ok'><position x='10' y='10'/>"
        "<state normal='normal' active='active'/></Button>");
    auto* ok = dynamic_cast<GUI::SmoothButton*>(ui->getWidget("ok"));
    ASSERT_NE(ok, nullptr);
    PointerTo(IPoint(15, 15));
    LeftDown();
    // Past the fades to the active look and to no image.
    Frames(40);
    EXPECT_EQ(Current(*ok), nullptr);
    EXPECT_EQ(CountInk(IRect(10, 10, 20, 20)), 0);
    // (25, 25) is still on the button, so the release sends "press".
    PointerTo(IPoint(25, 25));
    LeftUp();
    EXPECT_EQ(Heard(), "ok/down/0/ ok/press/0/ui");

    // Only an active image is given, so there is no normal image and nothing to hit. The press is
    // refused, the move sets no hover, and nothing is queued.
    auto blank = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state active='active'/></Button>");
    EXPECT_EQ(Current(*blank), nullptr);
    EXPECT_FALSE(blank->HitTest(IPoint(15, 15)));
    EXPECT_FALSE(blank->MouseDown(IPoint(15, 15)));
    blank->MouseMove(IPoint(15, 15));
    EXPECT_FALSE(blank->IsMouseOver());
    EXPECT_EQ(TakeQueuedMessages(), "");
}

// A texture the registry lacks halts and counts as not given.
TEST_F(SmoothButtonTest, UnknownTextureHaltsAndGivesNoSize) {
    Render::Texture* normal = AddTexture("normal", 30, 20, kGrey);
    testsupport::ReportRecorder reports;
    auto button =
        Make<GUI::SmoothButton>("<Button><state normal='normal' pressed='absent'/></Button>");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Halt occured");
    // The size comes from the normal image alone, placed at the origin because no position is
    // given.
    EXPECT_EQ(button->clientRect, IRect(0, 0, 30, 20));
    EXPECT_EQ(button->GetTextures().normal, normal);
    EXPECT_EQ(button->GetTextures().pressed, nullptr);
    // Pressed, it fades to no image and still hits through the normal image.
    EXPECT_TRUE(button->MouseDown(IPoint(5, 5)));
    button->UpdateTree(0.5f);
    EXPECT_EQ(Current(*button), nullptr);
    button->MouseMove(IPoint(6, 6));
    button->MouseUp(IPoint(6, 6));
    // The button has no name, so each message starts with the slash.
    EXPECT_EQ(TakeQueuedMessages(), "/down /press");
}

TEST_F(SmoothButtonTest, RightButtonHeldRefusesThePress) {
    AddTexture("normal", 20, 20, kGrey);
    auto button = Make<GUI::SmoothButton>("<Button name='b'><state normal='normal'/></Button>");
    // While the right button is held, MouseDown refuses the press and returns false. After the
    // release the same call is taken and queues "down".
    RightDown();
    EXPECT_FALSE(button->MouseDown(IPoint(5, 5)));
    RightUp();
    EXPECT_EQ(TakeQueuedMessages(), "");
    EXPECT_TRUE(button->MouseDown(IPoint(5, 5)));
    EXPECT_EQ(TakeQueuedMessages(), "b/down");
}

TEST_F(SmoothButtonTest, DrawsAtTheColoursAlpha) {
    AddTexture("normal", 20, 20, kRed);
    auto button = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state normal='normal'/></Button>");
    DrawWidgets({button.get()});
    EXPECT_TRUE(HasColor(10, 10, kRed));
    EXPECT_TRUE(HasColor(29, 29, kRed));
    EXPECT_TRUE(HasColor(30, 30, kBlack));
    button->setColor(Color(255, 255, 255, 128));
    DrawWidgets({button.get()});
    // The colour's alpha applies through the colour stack and the changer alike.
    const Color p = Pixel(15, 15);
    // Alpha 128 applied twice gives about 255 x 0.5 x 0.5 = 64 red over black, inside these
    // bounds. A single application would give about 128, which is above them.
    EXPECT_LT(p.red, 100);
    EXPECT_GT(p.red, 40);
}

}  // namespace
