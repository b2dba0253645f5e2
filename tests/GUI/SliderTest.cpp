// The slider: its element and the order of "state" and "limitOffsets", presses on
// the manipulator and the track, the drag, the release, the posted and answered
// values, the sounds, hover pictures, and drawing with values beyond the track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MessageManager.h"
#include "GUI/Slider.h"
#include "Support/ReportRecorder.h"
#include "Support/SampleKit.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;

// Every message on the main queue as "publisher/data/param" (or "data/param"),
// taken off it.
std::string TakeSliderMessages(bool withPublisher = true) {
    Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
    std::string text;
    while (messages.HasMessages()) {
        const Message m = messages.PopMessage();
        text += (text.empty() ? "" : " ") + (withPublisher ? m.getPublisher() + "/" : "") +
                m.getData() + "/" + std::to_string(m.getIntegerParam());
    }
    return text;
}

class SliderTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        // Track pictures for both orientations, 220 long and 10 across, and a
        // manipulator 10 wide and 20 high.
        AddTexture("trackX", 220, 10, kGrey);
        AddTexture("fillX", 220, 10, kBlue);
        AddTexture("trackY", 10, 220, kGrey);
        AddTexture("fillY", 10, 220, kBlue);
        AddTexture("knob", 10, 20, kRed);
        AddTexture("knobHover", 10, 20, kGold);
        AddTexture("knobPressed", 10, 20, kGreen);
    }

    // A slider named "s" at (4, 40) whose track origin is (4 + 2, 40 + 3).
    boost::intrusive_ptr<GUI::Slider> MakeSlider(bool vertical, const std::string& children,
                                                 const std::string& position = "x='4' y='40'") {
        return Make<GUI::Slider>(std::string("<Slider name='s' vertical='") +
                                 (vertical ? "true" : "false") + "'><position " + position +
                                 "/><manipulatorOffset><at x='2' y='3'/></manipulatorOffset>" +
                                 children + "</Slider>");
    }

    static std::string State(bool vertical) {
        return vertical ? "<state inactive='trackY' active='fillY' manipulator='knob' "
                          "manipulator_active='knobHover' manipulator_pressed='knobPressed'/>"
                        : "<state inactive='trackX' active='fillX' manipulator='knob' "
                          "manipulator_active='knobHover' manipulator_pressed='knobPressed'/>";
    }
};

// One step of a case: a press, a move or a release at a distance along the track
// from the track origin (5 pixels across it), or "SetPos" with its data.
struct SliderStep {
    char kind;  // 'd' down, 'm' move, 'u' up, 's' SetPos
    int along;
    const char* data;
};

TEST_F(SliderTest, CasesOnBothAxes) {
    testsupport::SampleKit sounds(Dir(), {"press", "release"});
    ASSERT_TRUE(sounds.IsOpen());
    const std::string samples = "<samples mouseDown='press' mouseUp='release'/>";
    const std::string limits = "<limitOffsets min='10' max='210'/>";
    struct Case {
        const char* name;
        // Limits before "state" instead of after.
        bool limitsFirst;
        const char* limitsElement;
        std::vector<SliderStep> steps;
        // Down answers ("+" taken, "-" refused) and posted "data/param" in order.
        std::string trace;
        int pos;
        const char* getPos;
        int fillLength;
        std::vector<std::string> played;
    } cases[] = {
        {"track click",
         false,
         nullptr,
         {{'d', 70, nullptr}, {'u', 70, nullptr}},
         "+ /30",
         60,
         "30",
         220,
         {"press", "release"}},
        {"drag past the end",
         false,
         nullptr,
         {{'d', 15, nullptr}, {'m', 120, nullptr}, {'m', 400, nullptr}, {'u', 400, nullptr}},
         "+ /52 /100 up/100",
         200,
         "100",
         220,
         {"press", "release"}},
        {"drag before the start",
         false,
         nullptr,
         {{'s', 0, "50"}, {'d', 115, nullptr}, {'m', -50, nullptr}, {'u', -50, nullptr}},
         "+ /0 up/0",
         0,
         "0",
         220,
         {"press", "release"}},
        {"SetPos", false, nullptr, {{'s', 0, "50"}}, "", 100, "50", 220, {}},
        {"limits first", true, nullptr, {{'s', 0, "25"}}, "", 50, "25", 200, {}},
        {"a third",
         false,
         "<limitOffsets min='0' max='3'/>",
         {{'d', 5, nullptr}, {'m', 6, nullptr}},
         "+ /33",
         1,
         "33",
         220,
         {"press"}},
        {"two thirds",
         false,
         "<limitOffsets min='0' max='3'/>",
         {{'d', 5, nullptr}, {'m', 7, nullptr}},
         "+ /66",
         2,
         "67",
         220,
         {"press"}},
        {"press while pressed",
         false,
         nullptr,
         {{'d', 15, nullptr}, {'d', 15, nullptr}, {'m', 40, nullptr}, {'u', 40, nullptr}},
         "+ -",
         0,
         "0",
         220,
         {"press"}},
        {"press off the slider",
         false,
         nullptr,
         {{'d', 240, nullptr}, {'u', 240, nullptr}},
         "-",
         0,
         "0",
         220,
         {}},
    };
    for (bool vertical : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : ""));
            sounds.Clear();
            const std::string limitsElement = c.limitsElement ? c.limitsElement : limits;
            auto slider =
                MakeSlider(vertical, c.limitsFirst ? limitsElement + State(vertical) + samples
                                                   : State(vertical) + limitsElement + samples);
            ASSERT_TRUE(slider);
            // The track origin (6, 43); 5 pixels across the track.
            auto at = [&](int along) {
                return vertical ? IPoint(6 + 5, 43 + along) : IPoint(6 + along, 43 + 5);
            };
            std::string trace;
            auto note = [&](const std::string& item) {
                trace += (trace.empty() ? "" : " ") + item;
            };
            for (const SliderStep& step : c.steps) {
                switch (step.kind) {
                    case 'd':
                        note(slider->MouseDown(at(step.along)) ? "+" : "-");
                        break;
                    case 'm':
                        slider->MouseMove(at(step.along));
                        break;
                    case 'u':
                        slider->MouseUp(at(step.along));
                        break;
                    case 's':
                        slider->AcceptMessage(Message("SetPos", step.data));
                        break;
                }
                const std::string posted = TakeSliderMessages(false);
                if (!posted.empty()) {
                    note(posted);
                }
            }
            EXPECT_EQ(trace, c.trace);
            EXPECT_EQ(slider->GetPos(), c.pos);
            EXPECT_EQ(slider->GetFillLength(), c.fillLength);
            if (c.steps.back().kind == 'u') {
                EXPECT_FALSE(slider->IsPressed());
                EXPECT_FALSE(slider->IsTrackClicked());
            }
            const Message answer = slider->QueryState(Message("GetPos"));
            EXPECT_EQ(answer.getPublisher(), "s");
            EXPECT_EQ(answer.getData(), c.getPos);
            EXPECT_EQ(slider->QueryState(Message("GetSomething")).getPublisher(), "");
            EXPECT_EQ(TakeSliderMessages(), "");
            EXPECT_EQ(sounds.Played(), c.played);
        }
    }
}

TEST_F(SliderTest, ReadsItsElementInDocumentOrder) {
    auto stateFirst = MakeSlider(false, State(false) + "<limitOffsets min='10' max='210'/>");
    EXPECT_EQ(stateFirst->GetLength(), 200);
    EXPECT_EQ(stateFirst->GetFillLength(), 220);
    EXPECT_EQ(stateFirst->GetMin(), 10);
    EXPECT_EQ(stateFirst->GetMax(), 210);
    EXPECT_TRUE(stateFirst->IsFrozen());
    EXPECT_EQ(stateFirst->GetManipulatorOffset(), IPoint(2, 3));
    EXPECT_EQ(stateFirst->TrackOrigin(), IPoint(6, 43));
    EXPECT_EQ(stateFirst->ManipulatorRect(), IRect(16, 43, 10, 20));
    EXPECT_EQ(stateFirst->TrackRect(), IRect(16, 43, 200, 20));
    ASSERT_NE(stateFirst->GetChanger(), nullptr);

    auto limitsFirst = MakeSlider(true, "<limitOffsets min='10' max='210'/>" + State(true));
    EXPECT_TRUE(limitsFirst->IsVertical());
    EXPECT_EQ(limitsFirst->GetLength(), 200);
    EXPECT_EQ(limitsFirst->GetFillLength(), 200);
    EXPECT_EQ(limitsFirst->ManipulatorRect(), IRect(6, 53, 10, 20));
    EXPECT_EQ(limitsFirst->TrackRect(), IRect(6, 53, 20, 200));

    // Without limits the inactive picture gives the length along the axis; an empty
    // "manipulatorOffset" gives (0, 0).
    auto plain = Make<GUI::Slider>(
        "<Slider name='p' vertical='1'><manipulatorOffset/><state inactive='trackY'/></Slider>");
    EXPECT_EQ(plain->GetLength(), 220);
    EXPECT_EQ(plain->GetFillLength(), 220);
    EXPECT_EQ(plain->GetManipulatorOffset(), IPoint(0, 0));
    EXPECT_EQ(plain->GetChanger(), nullptr);
}

TEST_F(SliderTest, ManipulatorPicturesFollowHoverPressAndRelease) {
    auto slider = MakeSlider(false, State(false) + "<limitOffsets min='10' max='210'/>");
    auto shown = [&]() {
        const SmoothTextureChanger* changer = slider->GetChanger();
        // The picture the changer ends on.
        return changer->GetQueue().empty() ? changer->GetCurrentItem().texture
                                           : changer->GetQueue().back().texture;
    };
    Render::Texture* knob = shown();
    slider->MouseMove(IPoint(20, 50));
    Render::Texture* hover = shown();
    EXPECT_NE(hover, knob);
    slider->MouseDown(IPoint(20, 50));
    Render::Texture* pressed = shown();
    EXPECT_NE(pressed, hover);
    slider->MouseMove(IPoint(60, 50));
    EXPECT_EQ(shown(), pressed);
    slider->MouseUp(IPoint(60, 50));
    EXPECT_EQ(shown(), hover);
    auto settle = [&]() {
        for (int i = 0; i < 20; ++i) {
            slider->Update(1.0f / 64.0f);
        }
        EXPECT_FALSE(slider->GetChanger()->IsFading());
    };
    settle();
    EXPECT_EQ(slider->GetChanger()->GetCurrentItem().texture, hover);
    slider->MouseMove(IPoint(120, 120));
    EXPECT_EQ(shown(), knob);
    settle();
    EXPECT_EQ(slider->GetChanger()->GetCurrentItem().texture, knob);
}

// The example slider: a 220-wide track (its fill measured against 220) whose
// manipulator runs from 10 to 210. Values set beyond the track are kept, and drawn
// at its ends.
TEST_F(SliderTest, ValuesBeyondTheTrackDrawAtItsEnds) {
    const std::string children = State(false) + "<limitOffsets min='10' max='210'/>";
    // The end of the track on the screen: the slider at x = -100, its origin at -98.
    auto atEnd = MakeSlider(false, children, "x='-100' y='40'");
    atEnd->AcceptMessage(Message("SetPos", "150"));
    EXPECT_EQ(atEnd->GetPos(), 300);
    EXPECT_EQ(atEnd->QueryState(Message("GetPos")).getData(), "150");
    EXPECT_EQ(TakeSliderMessages(), "");
    {
        testsupport::ReportRecorder reports;
        DrawWidgets({atEnd.get()});
        EXPECT_EQ(reports.Count(), 0u);
    }
    // The manipulator at 200 + 10 from the origin: 112 to 121; the fill 210 of the
    // texture's 220 columns, from the slider's position.
    EXPECT_TRUE(HasColor(109, 45, kBlue));
    EXPECT_TRUE(HasColor(110, 45, kGrey));
    EXPECT_TRUE(HasColor(112, 45, kRed));
    EXPECT_TRUE(HasColor(121, 45, kRed));
    EXPECT_TRUE(HasColor(122, 45, kBlack));
    EXPECT_TRUE(HasColor(116, 55, kRed));
    EXPECT_TRUE(HasColor(50, 45, kBlue));

    auto atStart = MakeSlider(false, children);
    atStart->AcceptMessage(Message("SetPos", "-20"));
    EXPECT_EQ(atStart->GetPos(), -40);
    EXPECT_EQ(TakeSliderMessages(), "");
    {
        testsupport::ReportRecorder reports;
        DrawWidgets({atStart.get()});
        EXPECT_EQ(reports.Count(), 0u);
    }
    // The fill's first 10 columns; the manipulator at 6 + 10.
    EXPECT_TRUE(HasColor(13, 45, kBlue));
    EXPECT_TRUE(HasColor(14, 45, kGrey));
    EXPECT_TRUE(HasColor(16, 45, kRed));
    EXPECT_TRUE(HasColor(25, 45, kRed));
    EXPECT_TRUE(HasColor(26, 45, kGrey));

    // A press still meets the manipulator where the value puts it, off the track.
    EXPECT_TRUE(atStart->MouseDown(IPoint(-20, 50)));
    EXPECT_TRUE(atStart->IsPressed());
    EXPECT_FALSE(atStart->IsTrackClicked());
}

// The fill's share of its texture is held to 0..1. With "limitOffsets" before
// "state" the fill is measured against the track's 200 pixels, so a value at the
// track's end (200, 10 from the origin) asks for 210 / 200 of the texture: the
// fill is drawn over the texture's 220 pixels and no further.
TEST_F(SliderTest, FillStaysWithinItsTexture) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        auto slider = MakeSlider(vertical, "<limitOffsets min='10' max='210'/>" + State(vertical),
                                 vertical ? "x='40' y='-100'" : "x='-100' y='40'");
        EXPECT_EQ(slider->GetFillLength(), 200);
        slider->AcceptMessage(Message("SetPos", "100"));
        EXPECT_EQ(slider->GetPos(), 200);
        testsupport::ReportRecorder reports;
        DrawWidgets({slider.get()});
        EXPECT_EQ(reports.Count(), 0u);
        // Along the track from the slider's corner at -100, 1 pixel across from
        // it, beside the manipulator (112 to 121 along, from 3 across).
        auto at = [&](int along) {
            return vertical ? HasColor(41, along, kBlue) : HasColor(along, 41, kBlue);
        };
        auto clear = [&](int along) {
            return vertical ? HasColor(41, along, kBlack) : HasColor(along, 41, kBlack);
        };
        EXPECT_TRUE(at(0));
        EXPECT_TRUE(at(119));
        EXPECT_TRUE(clear(120));
        EXPECT_TRUE(clear(127));
    }
}

// A slider with neither an "inactive" picture nor "max" has length 0: it takes
// presses, stays at 0 and answers 0.
TEST_F(SliderTest, LengthZeroStaysAtZero) {
    auto slider = MakeSlider(false, "<state manipulator='knob'/>");
    EXPECT_EQ(slider->GetLength(), 0);
    EXPECT_TRUE(slider->MouseDown(IPoint(8, 45)));
    slider->MouseMove(IPoint(60, 45));
    slider->MouseUp(IPoint(60, 45));
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(TakeSliderMessages(), "s//0 s/up/0");
    slider->AcceptMessage(Message("SetPos", "70"));
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(slider->QueryState(Message("GetPos")).getData(), "0");
    DrawWidgets({slider.get()});
    EXPECT_TRUE(HasColor(8, 45, kRed));
}

// Scripts can set any value: the slider keeps it within int and still presses, drags
// and draws (clean under the sanitizers).
TEST_F(SliderTest, ExtremeValuesStayWithinInt) {
    auto slider = MakeSlider(false, State(false) + "<limitOffsets min='10' max='210'/>");
    slider->AcceptMessage(Message("SetPos", "2147483647"));
    EXPECT_EQ(slider->GetPos(), 2147483647);
    EXPECT_EQ(slider->QueryState(Message("GetPos")).getData(), "1073741824");
    EXPECT_EQ(slider->ManipulatorRect().x, 2147483647);
    EXPECT_TRUE(slider->MouseDown(IPoint(60, 45)));
    EXPECT_EQ(slider->GetPos(), 44);
    slider->MouseUp(IPoint(60, 45));
    slider->AcceptMessage(Message("SetPos", "-2147483647"));
    EXPECT_EQ(slider->GetPos(), -2147483647 - 1);
    EXPECT_FALSE(slider->MouseDown(IPoint(300, 45)));
    DrawWidgets({slider.get()});
    EXPECT_TRUE(HasColor(16, 45, kRed));
    EXPECT_EQ(TakeSliderMessages(), "s//22");
}

// Ids the registry lacks are reported and left out: no length and no manipulator.
TEST_F(SliderTest, UnknownTexturesAreLeftOut) {
    testsupport::ReportRecorder reports;
    auto slider = MakeSlider(false, "<state inactive='gone' active='fillX' manipulator='lost'/>");
    EXPECT_EQ(reports.Count(), 2u);
    EXPECT_TRUE(reports.HasMessage("resource 'gone' of type 'class Render::Texture' not found"));
    EXPECT_TRUE(reports.HasMessage("resource 'lost' of type 'class Render::Texture' not found"));
    reports.Clear();
    EXPECT_EQ(slider->GetLength(), 0);
    EXPECT_EQ(slider->GetChanger(), nullptr);
    EXPECT_EQ(slider->ManipulatorRect(), IRect(6, 43, 0, 0));
    EXPECT_FALSE(slider->MouseDown(IPoint(6, 43)));
    DrawWidgets({slider.get()});
    EXPECT_EQ(reports.Count(), 0u);
}

}  // namespace
