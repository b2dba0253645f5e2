// The slideshow: its element, the change timing driven frame by frame, the "Show"
// messages, presses that post "Pressed" or "Finished" and are never taken, the
// cross-fade's pixels, mirrored pictures, and shows steered outside their slides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUI/Slideshow.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;

class SlideshowTest : public testsupport::WidgetKit {
protected:
    // Three one-coloured 16 x 16 pictures: red, green, blue.
    void AddPictures() {
        AddTexture("red", 16, 16, kRed);
        AddTexture("green", 16, 16, kGreen);
        AddTexture("blue", 16, 16, kBlue);
    }

    // A show at (10, 10) of the three pictures with the given attributes.
    boost::intrusive_ptr<GUI::Slideshow> ThreeSlides(const std::string& attributes) {
        return Make<GUI::Slideshow>("<Slideshow name='show' " + attributes +
                                    "><position x='10' y='10'/>"
                                    "<slide textureId='red'/><slide textureId='green'/>"
                                    "<slide textureId='blue'/></Slideshow>");
    }
};

TEST_F(SlideshowTest, ReadsItsElement) {
    AddTexture("wide", 24, 8, kRed);
    AddText("caption", "Hi");
    auto show = Make<GUI::Slideshow>(
        "<Slideshow name='show' loop='yes' timeout='2.5' changeTime='0.5' mirror='true'>"
        "<slide textureId='wide' textId='caption'/><slide textId='caption'/>"
        "<slide textureId='wide'/><slide textureId='' textId=''/></Slideshow>");
    EXPECT_TRUE(show->IsLooping());
    EXPECT_EQ(show->GetTimeout(), 2.5f);
    EXPECT_EQ(show->GetChangeTime(), 0.5f);
    ASSERT_EQ(show->GetSlides().size(), 4u);
    const std::vector<GUI::Slideshow::Slide>& slides = show->GetSlides();
    EXPECT_NE(slides[0].GetTexture(), nullptr);
    EXPECT_EQ(slides[0].GetTextureWidth(), 24);
    EXPECT_NE(slides[0].GetText(), nullptr);
    EXPECT_EQ(slides[1].GetTexture(), nullptr);
    EXPECT_EQ(slides[1].GetTextureWidth(), 0);
    EXPECT_NE(slides[1].GetText(), nullptr);
    EXPECT_EQ(slides[2].GetText(), nullptr);
    EXPECT_EQ(slides[3].GetTexture(), nullptr);
    EXPECT_EQ(slides[3].GetText(), nullptr);
    EXPECT_EQ(show->GetCurrent(), 0);
    EXPECT_EQ(show->GetNext(), -1);
    EXPECT_FALSE(show->IsChanging());

    auto plain = Make<GUI::Slideshow>("<Slideshow/>");
    EXPECT_FALSE(plain->IsLooping());
    EXPECT_EQ(plain->GetTimeout(), 0.0f);
    EXPECT_EQ(plain->GetChangeTime(), 1.0f);
    EXPECT_TRUE(plain->GetSlides().empty());
    EXPECT_EQ(plain->GetCurrent(), -1);
    EXPECT_TRUE(plain->IsChanging());
}

// An id the registry lacks is reported once and leaves the slide without it.
TEST_F(SlideshowTest, UnknownIdsAreReportedAndCountAsAbsent) {
    AddPictures();
    testsupport::ReportRecorder reports;
    auto show = Make<GUI::Slideshow>(
        "<Slideshow><position x='10' y='10'/><slide textureId='gone' textId='lost'/>"
        "<slide textureId='green'/></Slideshow>");
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Reports()[0].message,
              "resource 'gone' of type 'class Render::Texture' not found");
    EXPECT_EQ(reports.Reports()[1].title, "Halt occured");
    ASSERT_EQ(show->GetSlides().size(), 2u);
    EXPECT_EQ(show->GetSlides()[0].GetTexture(), nullptr);
    EXPECT_EQ(show->GetSlides()[0].GetTextureWidth(), 0);
    EXPECT_EQ(show->GetSlides()[0].GetText(), nullptr);
    DrawWidgets({show.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
    show->AcceptMessage(Message("Show", "Next"));
    show->UpdateTree(1.0f);
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kGreen));
    EXPECT_EQ(reports.Count(), 2u);
}

// Three slides, timeout 2 s, change time 1 s, no loop, stepped at 1/64 s: each
// slide's timeout counts from the start of its fade-in.
TEST_F(SlideshowTest, ChangesOnTheTimeoutAndFinishesOnce) {
    AddPictures();
    auto show = ThreeSlides("timeout='2' changeTime='1'");
    std::vector<std::string> events;
    bool wasChanging = false;
    int current = show->GetCurrent();
    for (int step = 1; step <= 8 * 64; ++step) {
        show->UpdateTree(1.0f / 64.0f);
        const std::string at = " at " + std::to_string(step) + "/64";
        if (show->IsChanging() != wasChanging) {
            wasChanging = show->IsChanging();
            if (wasChanging) {
                events.push_back("change to " + std::to_string(show->GetNext()) + at);
            }
        }
        if (show->GetCurrent() != current) {
            current = show->GetCurrent();
            events.push_back("current " + std::to_string(current) + at);
        }
        const std::string posted = TakeQueuedText();
        if (!posted.empty()) {
            events.push_back(posted + at);
        }
    }
    const std::vector<std::string> expected = {
        "change to 1 at 128/64", "current 1 at 192/64",        "change to 2 at 256/64",
        "current 2 at 320/64",   "show/Finished/0/ at 384/64",
    };
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(show->IsFinished());
    EXPECT_EQ(show->GetCurrent(), 2);
}

TEST_F(SlideshowTest, ShowMessages) {
    AddPictures();
    auto show = ThreeSlides("changeTime='1'");
    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_TRUE(show->IsChanging());
    EXPECT_EQ(show->GetNext(), 1);
    show->UpdateTree(0.5f);

    // Ignored during a change.
    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_EQ(show->GetNext(), 1);
    EXPECT_EQ(show->GetTime(), 0.5f);
    // Other publishers change nothing.
    show->AcceptMessage(Message("Shown", "2"));
    EXPECT_EQ(show->GetNext(), 1);

    // A number restarts the change at time 0, also towards the same slide.
    show->AcceptMessage(Message("Show", "1"));
    EXPECT_EQ(show->GetNext(), 1);
    EXPECT_EQ(show->GetTime(), 0.0f);
    EXPECT_TRUE(show->IsChanging());
    show->UpdateTree(0.25f);
    show->AcceptMessage(Message("Show", "2"));
    EXPECT_EQ(show->GetNext(), 2);
    EXPECT_EQ(show->GetTime(), 0.0f);
    EXPECT_TRUE(show->IsChanging());
    show->UpdateTree(0.75f);
    EXPECT_TRUE(show->IsChanging());
    show->UpdateTree(0.25f);
    EXPECT_FALSE(show->IsChanging());
    EXPECT_EQ(show->GetCurrent(), 2);

    // "Next" on the last slide finishes, once; a number clears the mark.
    EXPECT_EQ(TakeQueuedText(), "");
    show->AcceptMessage(Message("Show", "Next"));
    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_FALSE(show->IsChanging());
    EXPECT_EQ(TakeQueuedText(), "show/Finished/0/");
    show->AcceptMessage(Message("Show", "2"));
    EXPECT_FALSE(show->IsFinished());
    show->UpdateTree(1.0f);
    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_EQ(TakeQueuedText(), "show/Finished/0/");

    // A number at or past the count ends the change on the first slide.
    show->AcceptMessage(Message("Show", "7"));
    show->UpdateTree(1.0f);
    EXPECT_EQ(show->GetCurrent(), 0);

    // Looping, "Next" on the last slide wraps.
    auto looping = ThreeSlides("loop='true'");
    looping->AcceptMessage(Message("Show", "2"));
    looping->UpdateTree(1.0f);
    looping->AcceptMessage(Message("Show", "Next"));
    EXPECT_EQ(looping->GetNext(), 0);
    EXPECT_EQ(TakeQueuedText(), "");
}

TEST_F(SlideshowTest, PressesPostAndAreNeverTaken) {
    AddPictures();
    struct Case {
        const char* name;
        std::string xml;
        int slideShown;
        std::string posted;  // after two presses
    } cases[] = {
        {"first of three", "", 0, "show/Pressed/0/ show/Pressed/0/"},
        {"last of three", "", 2, "show/Finished/0/"},
        {"last of three, looping", "loop='1'", 2, "show/Pressed/0/ show/Pressed/0/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto show = ThreeSlides(c.xml);
        if (c.slideShown != 0) {
            show->AcceptMessage(Message("Show", std::to_string(c.slideShown)));
            show->UpdateTree(1.0f);
        }
        TakeQueuedText();
        // No hit test: a press far off the pictures counts too.
        EXPECT_FALSE(show->MouseDownTree(IPoint(120, 120)));
        EXPECT_FALSE(show->MouseDownTree(IPoint(12, 12)));
        EXPECT_EQ(TakeQueuedText(), c.posted);
    }
    auto empty = Make<GUI::Slideshow>("<Slideshow name='show'/>");
    EXPECT_FALSE(empty->MouseDownTree(IPoint(0, 0)));
    EXPECT_FALSE(empty->MouseDownTree(IPoint(0, 0)));
    EXPECT_EQ(TakeQueuedText(), "show/Finished/0/");
    auto emptyLoop = Make<GUI::Slideshow>("<Slideshow name='show' loop='true'/>");
    EXPECT_FALSE(emptyLoop->MouseDownTree(IPoint(0, 0)));
    EXPECT_EQ(TakeQueuedText(), "show/Pressed/0/");
}

// In a layer, a press on the show also reaches the panel beneath it.
TEST_F(SlideshowTest, PressReachesThePanelBeneath) {
    AddPictures();
    AddTexture("frame", 8, 8, kGold);
    DefineRecorder("OnShow");
    ShowLayer(
        "<Layer name='shows'><Script>OnShow</Script><Controls>"
        "<StretchBoxPanel name='under' mouse_active=''><position x='0' y='0' width='64' "
        "height='64'/>"
        "<box texture='frame' left='2' right='2' top='2' bottom='2'/></StretchBoxPanel>"
        "<Slideshow name='show'><position x='10' y='10'/><slide textureId='red'/>"
        "<slide textureId='green'/></Slideshow></Controls></Layer>");
    ClearRecorded("OnShow");
    Screen().MouseDown(IPoint(12, 12));
    Frame();
    EXPECT_EQ(RecordedText("OnShow"), "show/Pressed/0/ under/down/0/");
}

// Pixels 0.25 s into a one-second change: the incoming picture at 0.25 over the
// outgoing one, which stays opaque; the outgoing text fades with 1 - f.
TEST_F(SlideshowTest, CrossFadePixels) {
    AddPictures();
    AddText("caption", "MMMM");
    auto show = Make<GUI::Slideshow>(
        "<Slideshow name='show'><position x='10' y='10'/>"
        "<slide textureId='red'/><slide textureId='blue'/>"
        "<slide textId='caption'/></Slideshow>");
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kRed));
    EXPECT_TRUE(HasColor(26, 26, kBlack));

    show->AcceptMessage(Message("Show", "Next"));
    show->UpdateTree(0.25f);
    DrawWidgets({show.get()});
    // 0.25 x blue + 0.75 x red.
    EXPECT_TRUE(HasColor(12, 12, Color(191, 0, 64, 255)));
    EXPECT_TRUE(HasColor(25, 25, Color(191, 0, 64, 255)));
    EXPECT_TRUE(HasColor(26, 26, kBlack));

    show->UpdateTree(0.75f);
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kBlue));

    // Towards the text slide: the blue picture stays opaque beneath the text.
    show->AcceptMessage(Message("Show", "Next"));
    show->UpdateTree(0.5f);
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(25, 25, kBlue));
    const int blue = CountColor(IRect(10, 10, 16, 16), kBlue);
    EXPECT_GT(blue, 16 * 16 / 2);
    EXPECT_LT(blue, 16 * 16);
}

// A mirrored picture covers the same rectangle, flipped left to right.
TEST_F(SlideshowTest, MirroredPicture) {
    AddTexture("halves", Picture(16, 8, kRed).Fill(IRect(8, 0, 8, 8), kGreen));
    for (const bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        auto show =
            Make<GUI::Slideshow>(std::string("<Slideshow mirror='") + (mirror ? "true" : "false") +
                                 "'><position x='20' y='30'/>"
                                 "<slide textureId='halves'/></Slideshow>");
        DrawWidgets({show.get()});
        EXPECT_TRUE(HasColor(20, 30, mirror ? kGreen : kRed));
        EXPECT_TRUE(HasColor(27, 37, mirror ? kGreen : kRed));
        EXPECT_TRUE(HasColor(28, 30, mirror ? kRed : kGreen));
        EXPECT_TRUE(HasColor(35, 37, mirror ? kRed : kGreen));
        EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 16 * 8);
    }
}

// A change time of 0 makes changes instant: the next slide shows at once, drawn
// without a failed alpha check (the test's main fails on any).
TEST_F(SlideshowTest, ZeroChangeTimeIsInstant) {
    AddPictures();
    auto show = ThreeSlides("changeTime='0'");
    show->AcceptMessage(Message("Show", "Next"));
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kGreen));
    show->UpdateTree(1.0f / 64.0f);
    EXPECT_FALSE(show->IsChanging());
    EXPECT_EQ(show->GetCurrent(), 1);
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kGreen));
}

// "Show" with a negative number ends its change on that index, which draws
// nothing; changes by "Next" then count on from it.
TEST_F(SlideshowTest, NegativeShowNumberDrawsNothingUntilItCountsBackIn) {
    AddPictures();
    auto show = ThreeSlides("changeTime='1'");
    show->AcceptMessage(Message("Show", "-2"));
    show->UpdateTree(0.5f);
    DrawWidgets({show.get()});
    // The outgoing picture stays; no incoming slide.
    EXPECT_TRUE(HasColor(12, 12, kRed));
    show->UpdateTree(0.5f);
    EXPECT_FALSE(show->IsChanging());
    EXPECT_EQ(show->GetCurrent(), -2);
    DrawWidgets({show.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
    EXPECT_FALSE(show->MouseDownTree(IPoint(12, 12)));
    EXPECT_EQ(TakeQueuedText(), "show/Pressed/0/");

    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_EQ(show->GetNext(), -1);
    show->UpdateTree(0.5f);
    DrawWidgets({show.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
    show->UpdateTree(0.5f);
    EXPECT_EQ(show->GetCurrent(), -1);
    show->AcceptMessage(Message("Show", "Next"));
    EXPECT_EQ(show->GetNext(), 0);
    show->UpdateTree(0.5f);
    DrawWidgets({show.get()});
    // Fading in from nothing.
    EXPECT_TRUE(HasColor(12, 12, Color(128, 0, 0, 255), 2));
    show->UpdateTree(0.5f);
    EXPECT_EQ(show->GetCurrent(), 0);
    DrawWidgets({show.get()});
    EXPECT_TRUE(HasColor(12, 12, kRed));
}

}  // namespace
