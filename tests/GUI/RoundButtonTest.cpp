// The round button: its element, the circle test, press and release with their
// messages and sounds, the press, spring-back and hover timeline, the easing, and
// the drawing of the second ball, the rotation, the effects and the ball shadows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <png.h>

#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "GUI/RoundButton.h"
#include "Particles/EffectPresets.h"
#include "QueuedMessages.h"
#include "Support/HeadlessGL.h"
#include "Support/PngEncoder.h"
#include "Support/ReportRecorder.h"
#include "Support/SampleKit.h"
#include "Support/WidgetKit.h"
#include "Utils/Math.h"

namespace {

using testsupport::Picture;

using guitest::TakeQueuedMessages;

class RoundButtonTest : public testsupport::WidgetKit {
protected:
    static constexpr float kStep = 1.0f / 80.0f;

    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        // The caption's phase starts at a random angle.
        math::SetRandomSeed(2024);
        AddTexture("ball100", 100, 100, kRed);
        AddTexture("clear", 8, 8, kClear);
    }

    void TearDown() override {
        EffectPresets::Instance().Clear();
        // The effects' textures go while the device is still bound.
        ResourceManager::Instance().RemoveAllOfType(typeid(ResourceGroup));
        testsupport::WidgetKit::TearDown();
    }

    // A button named "rb" with its ball at the position, invisible caption and
    // shadows, the press offset (4, -6) and further ball attributes and elements.
    boost::intrusive_ptr<GUI::RoundButton> Button(const std::string& ball,
                                                  const std::string& position = "x='0' y='0'",
                                                  const std::string& more = "",
                                                  const std::string& attributes = "") {
        return Make<GUI::RoundButton>(
            "<RoundButton name='rb' " + attributes + "><position " + position +
            "/><textOffset x='0' y='0'/><pressOffset x='4' y='-6'/><ball " + ball +
            " text='clear' shadowText='clear'/><shadow normal='clear'/><shadow pressed='clear'/>" +
            more + "</RoundButton>");
    }

    static void Steps(GUI::RoundButton& b, int count) {
        for (int i = 0; i < count; ++i) {
            b.Update(kStep);
        }
    }

    // The effect library "fx/ball.xml" with "Spot": one particle that lives long, a
    // 6 x 6 magenta square at the emitter.
    void LoadSpotEffect() {
        testsupport::PngPicture dot;
        dot.width = dot.height = 2;
        dot.colorType = PNG_COLOR_TYPE_RGBA;
        dot.rows.assign(16, 255);
        const std::vector<uint8_t> png = testsupport::EncodePng(dot);
        WriteFile("textures/particles/dot.png", std::string(png.begin(), png.end()));
        auto flat = [](const char* curve, const char* value) {
            return std::string("<Param name='") + curve + "'><Key time='0' valueLower='" + value +
                   "' valueUpper='" + value + "'/><Key time='1' valueLower='" + value +
                   "' valueUpper='" + value + "'/></Param>";
        };
        WriteFile("fx/ball.xml",
                  "<Effects version='2'><Effect name='Spot'><ParticleSystem name='s' "
                  "texture='dot' additive='false' lifeInitial='100' isEqualCreateTime='true' "
                  "numOfParticles='1'>" +
                      flat("size", "3") + flat("red", "255") + flat("green", "0") +
                      flat("blue", "255") + flat("alpha", "255") +
                      "</ParticleSystem></Effect></Effects>");
        ASSERT_TRUE(EffectPresets::Instance().Load("fx/ball.xml", "Common"));
    }
};

TEST_F(RoundButtonTest, ReadsItsElement) {
    // "position" comes after "ball" here: the circle still uses it.
    auto b = Make<GUI::RoundButton>(
        "<RoundButton name='rb' visible='false' active='no' freeze='false' static='true'>"
        "<ball core='ball100' text='clear' shadowText='clear' angle='1'/>"
        "<position x='7' y='9' width='3'/><textOffset x='1' y='2'/><pressOffset x='3' y='4'/>"
        "<shadow normal='clear'/><shadow pressed='clear'/></RoundButton>");
    EXPECT_EQ(b->name, "rb");
    EXPECT_EQ(b->position, IPoint(7, 9));
    EXPECT_EQ(b->clientRect, IRect(7, 9, 100, 100));
    EXPECT_EQ(b->GetRadius(), 50);
    EXPECT_EQ(b->GetCentre(), IPoint(57, 59));
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(b->IsActive());
    // The base's attributes are not read; the button never drags.
    EXPECT_TRUE(b->IsFrozen());
    EXPECT_FALSE(b->IsStatic());
    EXPECT_FLOAT_EQ(b->GetAngle(), 1.0f);
    EXPECT_FALSE(b->IsRotated());
    EXPECT_GE(b->GetPhase(), 0.0f);
    EXPECT_LT(b->GetPhase(), 3.14f);
    EXPECT_EQ(b->GetBlendFactor(), 0.0f);

    EXPECT_TRUE(Button("core='ball100' angle='1.5'")->IsRotated());
    EXPECT_TRUE(Button("core='ball100'")->IsActive());
}

// The circle includes its bounds; a press over the ball outside the half-open client
// rect sends "down" without taking the press.
TEST_F(RoundButtonTest, OverOnlyInsideTheCircle) {
    testsupport::SampleKit sounds(Dir(), {"RoundButtonOnMouse", "RoundButtonClick"});
    ASSERT_TRUE(sounds.IsOpen());
    auto b = Button("core='ball100'");
    EXPECT_EQ(b->GetCentre(), IPoint(50, 50));
    EXPECT_EQ(b->GetRadius(), 50);
    struct Case {
        IPoint point;
        bool over;
    } cases[] = {{{50, 100}, true}, {{86, 86}, false}, {{0, 50}, true},   {{100, 50}, true},
                 {{50, 0}, true},   {{85, 85}, true},  {{-1, 50}, false}, {{50, 101}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        b->MouseMove(IPoint(200, 200));
        b->MouseMove(c.point);
        EXPECT_EQ(b->IsMouseOver(), c.over);
    }
    sounds.Clear();
    TakeQueuedMessages();

    b->MouseMove(IPoint(50, 100));
    EXPECT_EQ(sounds.Played(), std::vector<std::string>{"RoundButtonOnMouse"});
    EXPECT_FALSE(b->MouseDown(IPoint(50, 100)));
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(TakeQueuedMessages(), "rb/down");
    EXPECT_EQ(sounds.Played(),
              (std::vector<std::string>{"RoundButtonOnMouse", "RoundButtonClick"}));

    // Inside both: the press is taken; no second "down" while pressed.
    b->MouseMove(IPoint(50, 50));
    EXPECT_TRUE(b->MouseDown(IPoint(50, 50)));
    EXPECT_TRUE(b->IsPressed());
    b->MouseDown(IPoint(50, 50));
    EXPECT_EQ(TakeQueuedMessages(), "rb/down");
    b->MouseUp(IPoint(50, 50));
    EXPECT_EQ(TakeQueuedMessages(), "rb/press");

    // A press in the square's corner, outside the circle, is taken but the button is
    // not over: no "down" and, at the release, no "press".
    b->MouseMove(IPoint(2, 2));
    EXPECT_TRUE(b->MouseDown(IPoint(2, 2)));
    EXPECT_FALSE(b->IsMouseOver());
    b->MouseUp(IPoint(2, 2));
    EXPECT_EQ(TakeQueuedMessages(), "");

    // With the right button down nothing is pressed.
    RightDown();
    b->MouseMove(IPoint(50, 50));
    EXPECT_FALSE(b->MouseDown(IPoint(50, 50)));
    RightUp();
    EXPECT_EQ(TakeQueuedMessages(), "");
}

TEST_F(RoundButtonTest, StaticOrInactiveButtonsAreNeverOverAndStillDraw) {
    testsupport::SampleKit sounds(Dir(), {"RoundButtonOnMouse", "RoundButtonClick"});
    ASSERT_TRUE(sounds.IsOpen());
    auto fixed = Button("core='ball100'", "x='0' y='0'", "", "");
    fixed->setStatic(true);
    auto inactive = Button("core='ball100'");
    inactive->MouseMove(IPoint(50, 50));
    EXPECT_TRUE(inactive->IsMouseOver());
    inactive->AcceptMessage(Message("Active", 0));
    sounds.Clear();
    for (GUI::RoundButton* b : {fixed.get(), inactive.get()}) {
        SCOPED_TRACE(b == fixed.get() ? "static" : "inactive");
        b->MouseMove(IPoint(50, 60));
        EXPECT_FALSE(b->IsMouseOver());
        b->MouseDown(IPoint(50, 60));
        Steps(*b, 20);
        EXPECT_FALSE(b->IsMouseOver());
        EXPECT_EQ(b->GetPressProgress(), 0.0f);
        EXPECT_EQ(b->GetHover(), 0.0f);
        b->MouseUp(IPoint(50, 60));
        EXPECT_EQ(TakeQueuedMessages(), "");
        EXPECT_TRUE(sounds.Played().empty());
        DrawWidgets({b});
        EXPECT_TRUE(HasColor(50, 60, kRed));
    }

    // "Active" again tests the pointer where it is, in screen space.
    PointerTo(IPoint(40, 40));
    inactive->AcceptMessage(Message("Active", 1));
    EXPECT_TRUE(inactive->IsActive());
    EXPECT_TRUE(inactive->IsMouseOver());
    EXPECT_EQ(sounds.Played(), std::vector<std::string>{"RoundButtonOnMouse"});
}

TEST_F(RoundButtonTest, PressSpringBackAndHoverTimeline) {
    auto b = Button("core='ball100'");
    b->MouseMove(IPoint(50, 50));
    ASSERT_TRUE(b->MouseDown(IPoint(50, 50)));
    TakeQueuedMessages();
    // A held press sinks fully in 0.2 s; the hover rises in the same time.
    Steps(*b, 15);
    EXPECT_LT(b->GetPressProgress(), 1.0f);
    EXPECT_LT(b->GetHover(), 1.0f);
    Steps(*b, 1);
    EXPECT_EQ(b->GetPressProgress(), 1.0f);
    EXPECT_EQ(b->GetPressShift().x, 4.0f);
    EXPECT_EQ(b->GetPressShift().y, -6.0f);
    EXPECT_EQ(b->GetPressAlpha(), 255);
    EXPECT_EQ(b->GetHover(), 1.0f);
    Steps(*b, 10);
    EXPECT_EQ(b->GetPressProgress(), 1.0f);

    // The release over it: "press" once, the progress runs on to 2 within 0.2 s.
    b->MouseUp(IPoint(50, 50));
    EXPECT_EQ(TakeQueuedMessages(), "rb/press");
    EXPECT_TRUE(b->IsReleasing());
    Steps(*b, 8);
    EXPECT_EQ(b->GetPressProgress(), 1.5f);
    EXPECT_FLOAT_EQ(b->GetPressShift().x, 4.0f * GUI::RoundButton::Ease(0.5f));
    Steps(*b, 7);
    EXPECT_TRUE(b->IsReleasing());
    Steps(*b, 1);
    EXPECT_FALSE(b->IsReleasing());
    EXPECT_EQ(b->GetPressProgress(), 0.0f);
    EXPECT_EQ(b->GetPressAlpha(), 0);
    b->MouseUp(IPoint(50, 50));
    EXPECT_EQ(TakeQueuedMessages(), "");

    // Leaving while pressed, and releasing away, let it rise at the pressing speed.
    for (bool releaseAway : {false, true}) {
        SCOPED_TRACE(releaseAway ? "released away" : "left");
        b->MouseMove(IPoint(50, 50));
        ASSERT_TRUE(b->MouseDown(IPoint(50, 50)));
        Steps(*b, 8);
        EXPECT_EQ(b->GetPressProgress(), 0.5f);
        b->MouseMove(IPoint(120, 120));
        if (releaseAway) {
            b->MouseUp(IPoint(120, 120));
        }
        Steps(*b, 7);
        EXPECT_EQ(b->GetPressProgress(), 0.0625f);
        Steps(*b, 1);
        EXPECT_EQ(b->GetPressProgress(), 0.0f);
        b->MouseUp(IPoint(120, 120));
        EXPECT_EQ(TakeQueuedMessages(), "rb/down");
    }

    // Away, the hover falls in 0.4 s.
    b->MouseMove(IPoint(50, 50));
    Steps(*b, 16);
    EXPECT_EQ(b->GetHover(), 1.0f);
    b->MouseMove(IPoint(120, 120));
    Steps(*b, 31);
    EXPECT_GT(b->GetHover(), 0.0f);
    Steps(*b, 1);
    EXPECT_EQ(b->GetHover(), 0.0f);
}

TEST_F(RoundButtonTest, EasingJoinsAndCaptionScaleStaysInItsRange) {
    using GUI::RoundButton;
    EXPECT_EQ(RoundButton::Ease(0.0f), 0.0f);
    EXPECT_EQ(RoundButton::Ease(1.0f), 1.0f);
    for (float v : {0.3f, 0.7f}) {
        SCOPED_TRACE(v);
        const float below = std::nextafter(v, 0.0f);
        const float above = std::nextafter(v, 1.0f);
        EXPECT_NEAR(RoundButton::Ease(below), RoundButton::Ease(v), 1e-6);
        EXPECT_NEAR(RoundButton::Ease(above), RoundButton::Ease(v), 1e-6);
    }
    EXPECT_NEAR(RoundButton::Ease(0.5f), 0.5f, 1e-6);

    auto b = Button("core='ball100'");
    float lowest = 2.0f;
    float highest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        // Hovered for the first half, then away.
        b->MouseMove(i < 200 ? IPoint(50, 50) : IPoint(120, 120));
        b->Update(kStep);
        lowest = std::min(lowest, b->GetCaptionScale());
        highest = std::max(highest, b->GetCaptionScale());
    }
    EXPECT_GE(lowest, 0.98f);
    EXPECT_LE(highest, 1.12f);
    EXPECT_LT(lowest, 0.99f);
    EXPECT_GT(highest, 1.11f);
}

// A 40 x 40 red ball at (20, 20) with a green second ball.
TEST_F(RoundButtonTest, BlendFactorRevealsTheSecondBallFromTheBottom) {
    AddTexture("red40", 40, 40, kRed);
    AddTexture("green40", 40, 40, kGreen);
    auto b = Button("core='red40' core2='green40'", "x='20' y='20'");
    struct Case {
        int param;
        int greenRows;
    } cases[] = {{0, 0}, {255, 40}, {128, 20}, {510, 40}, {-40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        b->AcceptMessage(Message("BlendFactor", c.param));
        EXPECT_FLOAT_EQ(b->GetBlendFactor(), c.param / 255.0f);
        DrawWidgets({b.get()});
        EXPECT_EQ(CountColor(IRect(20, 20, 40, 40), kGreen), c.greenRows * 40);
        EXPECT_EQ(CountColor(IRect(20, 20, 40, 40), kRed), (40 - c.greenRows) * 40);
    }
}

TEST_F(RoundButtonTest, AngleAboveOneTurnsTheBall) {
    // Halves of two colours: a turn moves the split row at the sides.
    AddTexture("halves", Picture(100, 100, kBlue).Fill(IRect(0, 50, 100, 50), kGold));
    auto screen = [&](const std::string& angle) {
        auto b = Button("core='halves' " + angle, "x='14' y='14'");
        DrawWidgets({b.get()});
        return testsupport::ReadPixels(0, 0, kScreenWidth, kScreenHeight);
    };
    const std::vector<uint8_t> plain = screen("");
    EXPECT_TRUE(HasColor(20, 63, kBlue));
    EXPECT_TRUE(HasColor(20, 64, kGold));
    EXPECT_EQ(screen("angle='1'"), plain);
    EXPECT_NE(screen("angle='1.5'"), plain);
}

// The pressed shadow replaces the released one as the button sinks, both moved with
// the ball.
TEST_F(RoundButtonTest, BallShadowsCrossFadeAndMoveWithThePress) {
    AddTexture("red40", 40, 40, kRed);
    AddTexture("shadowN", Picture(40, 40, kClear).Fill(IRect(0, 0, 4, 4), kBlue));
    AddTexture("shadowP", Picture(40, 40, kClear).Fill(IRect(0, 0, 4, 4), kGold));
    auto b = Make<GUI::RoundButton>(
        "<RoundButton name='rb'><position x='20' y='20'/><textOffset x='0' y='0'/>"
        "<pressOffset x='4' y='-6'/><ball core='red40' text='clear' shadowText='clear'/>"
        "<shadow normal='shadowN'/><shadow pressed='shadowP'/></RoundButton>");
    DrawWidgets({b.get()});
    EXPECT_TRUE(HasColor(21, 21, kBlue));
    b->MouseMove(IPoint(40, 40));
    ASSERT_TRUE(b->MouseDown(IPoint(40, 40)));
    Steps(*b, 16);
    DrawWidgets({b.get()});
    EXPECT_TRUE(HasColor(25, 15, kGold));
    EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kBlue), 0);
    EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kGold), 16);
}

TEST_F(RoundButtonTest, EffectsPlayAtTheBallCentreAndTheActiveOneFollowsTheHover) {
    ASSERT_NO_FATAL_FAILURE(LoadSpotEffect());
    AddTexture("red40", 40, 40, kRed);
    auto magic = Button("core='red40' magic='Spot'", "x='20' y='20'");
    ASSERT_TRUE(magic->GetMagicEffect());
    EXPECT_EQ(magic->GetEffects().GetCount(), 1u);
    magic->Update(kStep);
    DrawWidgets({magic.get()});
    const Color magenta(255, 0, 255, 255);
    EXPECT_TRUE(HasColor(40, 40, magenta));
    EXPECT_TRUE(HasColor(37, 37, magenta));
    EXPECT_TRUE(HasColor(35, 40, kRed));

    auto active = Button("core='red40' activeMagic='Spot'", "x='20' y='20'");
    ASSERT_TRUE(active->GetActiveMagicEffect());
    active->Update(kStep);
    DrawWidgets({active.get()});
    EXPECT_TRUE(HasColor(40, 40, kRed));
    active->MouseMove(IPoint(40, 40));
    Steps(*active, 16);
    DrawWidgets({active.get()});
    EXPECT_TRUE(HasColor(40, 40, magenta));
}

// Hovering swells the caption about its centre and adds its glow over it.
TEST_F(RoundButtonTest, HoverSwellsAndLightsTheCaption) {
    AddTexture("red40", 40, 40, kRed);
    AddTexture("caption", 20, 10, kGrey);
    auto b = Make<GUI::RoundButton>(
        "<RoundButton name='rb'><position x='20' y='20'/><textOffset x='50' y='0'/>"
        "<pressOffset x='4' y='-6'/><ball core='red40' text='caption' shadowText='clear'/>"
        "<shadow normal='clear'/><shadow pressed='clear'/></RoundButton>");
    DrawWidgets({b.get()});
    EXPECT_EQ(CountColor(IRect(60, 10, 40, 30), kGrey), 20 * 10);
    EXPECT_TRUE(HasColor(69, 25, kBlack));

    b->MouseMove(IPoint(40, 40));
    Steps(*b, 16);
    ASSERT_EQ(b->GetHover(), 1.0f);
    EXPECT_GT(b->GetCaptionScale(), 1.07f);
    DrawWidgets({b.get()});
    // At least 1.08 times as wide: a column more on each side; the glow adds at
    // least 0.4 of the caption's colour.
    EXPECT_GT(CountInk(IRect(69, 25, 1, 1)), 0);
    EXPECT_GT(CountInk(IRect(90, 25, 1, 1)), 0);
    EXPECT_GE(Pixel(80, 25).red, 138);
    EXPECT_EQ(Pixel(80, 25).red, Pixel(80, 25).blue);
}

// Unknown names are reported once, while the element is read; the button then
// leaves those parts out and draws without fault.
TEST_F(RoundButtonTest, UnknownEffectAndTexturesAreReportedAndLeftOut) {
    AddTexture("red40", 40, 40, kRed);
    testsupport::ReportRecorder reports;
    auto b = Make<GUI::RoundButton>(
        "<RoundButton name='rb'><position x='20' y='20'/><textOffset x='0' y='0'/>"
        "<pressOffset x='4' y='-6'/>"
        "<ball core='red40' text='nowhere' shadowText='clear' magic='Nothing' "
        "activeMagic='Nothing'/><shadow normal='clear'/><shadow pressed='clear'/>"
        "<board tex='gone' x='1' y='1'/></RoundButton>");
    std::vector<std::string> messages;
    for (const Checks::Report& r : reports.Reports()) {
        messages.push_back(r.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "resource 'nowhere' of type 'class Render::Texture' not found",
                            "Effect 'Nothing' not found!", "Effect 'Nothing' not found!",
                            "resource 'gone' of type 'class Render::Texture' not found"}));
    EXPECT_FALSE(b->GetMagicEffect());
    EXPECT_FALSE(b->GetActiveMagicEffect());
    EXPECT_TRUE(b->GetEffects().IsEmpty());
    reports.Clear();
    b->MouseMove(IPoint(40, 40));
    Steps(*b, 20);
    DrawWidgets({b.get()});
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_TRUE(HasColor(40, 40, kRed));
}

// Without a "core" ball there is no circle and no client rect.
TEST_F(RoundButtonTest, WithoutACoreNothingIsOverOrHit) {
    testsupport::ReportRecorder reports;
    auto b = Make<GUI::RoundButton>(
        "<RoundButton name='rb'><position x='20' y='20'/><ball text='clear' "
        "shadowText='clear'/><shadow normal='clear'/></RoundButton>");
    EXPECT_TRUE(reports.HasMessage("Attribute 'core' doesn't exist"));
    EXPECT_TRUE(reports.HasMessage("RoundButton 'rb' has no 'textOffset' element"));
    EXPECT_TRUE(
        reports.HasMessage("RoundButton 'rb' needs a 'shadow' element with 'normal' and one with "
                           "'pressed'"));
    reports.Clear();
    EXPECT_EQ(b->GetRadius(), 0);
    EXPECT_EQ(b->clientRect, IRect(20, 20, 0, 0));
    b->MouseMove(IPoint(20, 20));
    EXPECT_FALSE(b->IsMouseOver());
    EXPECT_FALSE(b->MouseDown(IPoint(20, 20)));
    Steps(*b, 4);
    DrawWidgets({b.get()});
    EXPECT_EQ(TakeQueuedMessages(), "");
    EXPECT_EQ(reports.Count(), 0u);
}

}  // namespace
