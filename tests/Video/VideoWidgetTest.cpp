// The video widget: its element, its messages, the announcement of the end,
// drawing with and without blending, vertical sync across replaced videos, and
// videos that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Log.h"
#include "GUI/VideoWidget.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"
#include "Video/MMPlayer.h"
#include "VideoKit.h"
#include "theoraplayer/TheoraVideoClip.h"

namespace {

using VideoWidgetTest = videofiles::VideoKit;

// IRect is compared field by field.
bool SameRect(const IRect& a, const IRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Attributes set looping and vertical sync, and the file and rectangle elements give the rest.
// When an element is repeated, the last one replaces the earlier one, and its missing attributes
// read as 0. Unknown elements are skipped. Base widget attributes are ignored, so every widget
// stays frozen and static.
TEST_F(VideoWidgetTest, ElementGivesFileRectangleLoopAndVSync) {
    AddTenFrames("a.ogv");
    AddTenFrames("b.ogv");
    struct Case {
        const char* xml;
        const char* file;
        IRect rect;
        bool loop;
        bool vsync;
    };
    const Case cases[] = {
        {"<VideoWidget name='v'><file path='a.ogv'/>"
         "<rectangle x='1' y='2' width='30' height='40'/></VideoWidget>",
         "a.ogv", IRect(1, 2, 30, 40), false, false},
        {"<VideoWidget name='v' loop='true' vsync='yes'><file path='a.ogv'/></VideoWidget>",
         "a.ogv", IRect(), true, true},
        {"<VideoWidget name='v' loop='no' vsync='0'><file path='a.ogv'/></VideoWidget>", "a.ogv",
         IRect(), false, false},
        {"<VideoWidget name='v'><rectangle x='5' width='6'/><file path='a.ogv'/><other/>"
         "<file path='b.ogv'/><rectangle y='7' height='8'/></VideoWidget>",
         "b.ogv", IRect(0, 7, 0, 8), false, false},
        // The base widget's XML is not read.
        {"<VideoWidget name='v' freeze='false' static='false'><position x='9' y='9'/>"
         "</VideoWidget>",
         "", IRect(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto video = Make<GUI::VideoWidget>(c.xml);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->name, "v");
        EXPECT_EQ(video->GetFileName(), c.file);
        EXPECT_TRUE(SameRect(video->clientRect, c.rect));
        // The position is the rectangle's corner, and the width is the rectangle's width.
        EXPECT_EQ(video->position, IPoint(c.rect.x, c.rect.y));
        EXPECT_EQ(video->GetWidth(), c.rect.width);
        EXPECT_EQ(video->IsLooping(), c.loop);
        EXPECT_EQ(video->AsksForVSync(), c.vsync);
        EXPECT_TRUE(video->IsFrozen());
        EXPECT_TRUE(video->IsStatic());
        // A player exists exactly when a file was given. It starts paused, and it restarts on its
        // own only when the widget loops.
        EXPECT_EQ(video->GetPlayer() != nullptr, *c.file != '\0');
        if (video->GetPlayer()) {
            EXPECT_EQ(video->GetPlayer()->GetPath(), c.file);
            EXPECT_TRUE(video->GetPlayer()->GetClip()->isPaused());
            EXPECT_EQ(video->GetPlayer()->GetClip()->getAutoRestart(), c.loop);
        }
    }
}

TEST_F(VideoWidgetTest, MessagesControlThePlayerAndThePlace) {
    AddTenFrames("a.ogv");
    AddTenFrames("b.ogv");
    // Without a player, the player messages change nothing.
    auto empty = Make<GUI::VideoWidget>("<VideoWidget name='e'/>");
    for (const char* publisher : {"Pause", "Continue", "Play", "Clear", "Unknown"}) {
        empty->AcceptMessage(Message(publisher));
    }
    EXPECT_EQ(empty->GetPlayer(), nullptr);

    auto video = Make<GUI::VideoWidget>(
        "<VideoWidget name='v'><file path='a.ogv'/>"
        "<rectangle x='1' y='2' width='30' height='40'/></VideoWidget>");
    ASSERT_NE(video->GetPlayer(), nullptr);
    TheoraVideoClip* clip = video->GetPlayer()->GetClip();
    video->AcceptMessage(Message("Continue"));
    EXPECT_FALSE(clip->isPaused());
    video->AcceptMessage(Message("Pause"));
    EXPECT_TRUE(clip->isPaused());
    // Play after half a second rewinds the clip as well as unpausing it.
    video->Update(0.5f);
    video->AcceptMessage(Message("Play"));
    EXPECT_FALSE(clip->isPaused());
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 0.0f);

    struct Place {
        const char* data;
        IRect rect;
    };
    // Two numbers move the widget and four place and size it. Three numbers or one number change
    // nothing. An unreadable number reads as 0, so "7;x" gives y 0 and keeps the 50 x 60 size.
    const Place places[] = {
        {"10;20", IRect(10, 20, 30, 40)}, {"11;21;5", IRect(10, 20, 30, 40)},
        {"12", IRect(10, 20, 30, 40)},    {"3;4;50;60", IRect(3, 4, 50, 60)},
        {"7;x", IRect(7, 0, 50, 60)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.data);
        video->AcceptMessage(Message("SetPosition", p.data));
        EXPECT_TRUE(SameRect(video->clientRect, p.rect));
        EXPECT_EQ(video->position, IPoint(p.rect.x, p.rect.y));
        EXPECT_EQ(video->GetWidth(), p.rect.width);
        EXPECT_EQ(video->GetHeight(), p.rect.height);
    }

    MMPlayer* first = video->GetPlayer();
    // An empty name keeps the current player. A new name replaces it.
    video->AcceptMessage(Message("SetFileName", ""));
    EXPECT_EQ(video->GetPlayer(), first);
    video->AcceptMessage(Message("SetFileName", "b.ogv"));
    ASSERT_NE(video->GetPlayer(), nullptr);
    EXPECT_EQ(video->GetPlayer()->GetPath(), "b.ogv");
    EXPECT_EQ(video->GetFileName(), "b.ogv");
    video->AcceptMessage(Message("Clear"));
    EXPECT_EQ(video->GetPlayer(), nullptr);
    // With no player left anywhere, the shared manager is gone as well.
    EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
}

// The end is posted as "VideoWidgetStopped/<name>/0/". Each player announces it once, and a
// looping widget never announces it.
TEST_F(VideoWidgetTest, EndIsAnnouncedOncePerPlayerAndNeverWhenLooping) {
    AddTenFrames("a.ogv");
    auto video = Make<GUI::VideoWidget>("<VideoWidget name='v'><file path='a.ogv'/></VideoWidget>");
    auto runToEnd = [&] {
        return testsupport::WaitUntil([&] {
            video->Update(0.1f);
            return video->GetPlayer()->IsFinished();
        });
    };
    // Paused: no end.
    for (int i = 0; i < 20; ++i) {
        video->Update(0.1f);
    }
    EXPECT_EQ(TakeQueuedText(), "");

    video->AcceptMessage(Message("Play"));
    ASSERT_TRUE(runToEnd());
    // The widget posts on an update after the player finishes, so one more update runs before the
    // queue is read.
    video->Update(0.1f);
    EXPECT_EQ(TakeQueuedText(), "VideoWidgetStopped/v/0/");

    // A second run of the same player reaches its end again but posts nothing.
    video->AcceptMessage(Message("Play"));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        video->Update(0.1f);
        return !video->GetPlayer()->IsFinished();
    }));
    ASSERT_TRUE(runToEnd());
    video->Update(0.1f);
    EXPECT_EQ(TakeQueuedText(), "");

    // Setting the same name again makes a new player, and that player announces its own end.
    video->AcceptMessage(Message("SetFileName", "a.ogv"));
    video->AcceptMessage(Message("Continue"));
    ASSERT_TRUE(runToEnd());
    video->Update(0.1f);
    EXPECT_EQ(TakeQueuedText(), "VideoWidgetStopped/v/0/");

    auto looping = Make<GUI::VideoWidget>(
        "<VideoWidget name='l' loop='true'><file path='a.ogv'/></VideoWidget>");
    looping->AcceptMessage(Message("Play"));
    float time = 0.0f;
    int wraps = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        looping->Update(0.1f);
        const float now = looping->GetPlayer()->GetClip()->getTimer()->getTime();
        wraps += now < time ? 1 : 0;
        time = now;
        // Three wraps must pass with nothing queued.
        return wraps >= 3;
    }));
    EXPECT_EQ(TakeQueuedText(), "");
}

TEST_F(VideoWidgetTest, OpaqueColourDrawsWithBlendingOffHalfTransparentBlends) {
    AddTenFrames("a.ogv");
    Render::Texture* red = AddTexture("red", kScreenWidth, kScreenHeight, kRed);
    // Before its first frame the picture is transparent black: drawn with blending
    // off it covers the red, blended it lets it through.
    auto video = Make<GUI::VideoWidget>(
        "<VideoWidget name='v'><file path='a.ogv'/>"
        "<rectangle x='10' y='10' width='40' height='40'/></VideoWidget>");
    struct Case {
        const char* name;
        uint8_t alpha;
        Color inside;
    };
    const Case cases[] = {
        {"opaque", 255, kBlack},
        {"half transparent", 128, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour's alpha decides the mode. At 255 the picture replaces what is below it, so
        // transparent black shows as black. At 128 it blends, so the red stays.
        video->setColor(Color(255, 255, 255, c.alpha));
        BeginScene(BlendMode::Normal);
        red->Draw(0, 0);
        video->DrawTree();
        // The widget must leave the device's blend mode as it found it.
        EXPECT_EQ(Render::device->GetBlendMode(), BlendMode::Normal);
        EndScene();
        // Point (30, 30) is inside the 40 x 40 picture at (10, 10). Points (5, 5) and (55, 55) are
        // outside it.
        EXPECT_TRUE(HasColor(30, 30, c.inside));
        EXPECT_TRUE(HasColor(5, 5, kRed));
        EXPECT_TRUE(HasColor(55, 55, kRed));
    }

    // Without a rectangle the playing video covers nothing.
    auto unplaced =
        Make<GUI::VideoWidget>("<VideoWidget name='u'><file path='a.ogv'/></VideoWidget>");
    unplaced->AcceptMessage(Message("Play"));
    // With dt 0 the clock stays at 0 while the worker decodes the first frame.
    ASSERT_TRUE(UpdateUntil(*unplaced->GetPlayer(), 0.0f,
                            [&] { return ShownFrame(unplaced->GetPlayer()->GetTexture()) == 0; }));
    DrawWidgets({unplaced.get()});
    // An empty rectangle draws nothing anywhere on the screen.
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

// Replacing the file keeps the interval at 1. The replacing player reports switching it on itself,
// so Clear brings it back to 0.
TEST_F(VideoWidgetTest, ReplacedVideoKeepsVSyncOnAndClearingSwitchesItOff) {
    AddTenFrames("a.ogv");
    AddTenFrames("b.ogv");
    Render::device->SetVSync(0);
    ASSERT_EQ(Render::device->GetVSync(), 0) << "the device keeps no swap interval";
    auto video = Make<GUI::VideoWidget>(
        "<VideoWidget name='v' vsync='true'><file path='a.ogv'/></VideoWidget>");
    EXPECT_EQ(Render::device->GetVSync(), 1);
    video->AcceptMessage(Message("SetFileName", "b.ogv"));
    EXPECT_EQ(Render::device->GetVSync(), 1);
    ASSERT_NE(video->GetPlayer(), nullptr);
    EXPECT_TRUE(video->GetPlayer()->SwitchedVSyncOn());
    video->AcceptMessage(Message("Clear"));
    EXPECT_EQ(Render::device->GetVSync(), 0);
}

// A missing file and a file holding only a page signature both log one error naming the file and
// leave no player. A failure replacing a working player also frees the manager, and later updates
// post nothing.
TEST_F(VideoWidgetTest, VideoThatCannotBeOpenedIsLoggedAndLeavesNoPlayer) {
    AddTenFrames("a.ogv");
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Clear();
    auto video =
        Make<GUI::VideoWidget>("<VideoWidget name='v'><file path='none.ogv'/></VideoWidget>");
    EXPECT_EQ(video->GetPlayer(), nullptr);
    std::vector<std::string> errors = log.Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("File not found: none.ogv"), std::string::npos) << errors[0];

    video->AcceptMessage(Message("SetFileName", "a.ogv"));
    ASSERT_NE(video->GetPlayer(), nullptr);
    WriteFile("broken.ogv", "OggS but nothing more");
    video->AcceptMessage(Message("SetFileName", "broken.ogv"));
    EXPECT_EQ(video->GetPlayer(), nullptr);
    EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
    errors = log.Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.ogv"), std::string::npos) << errors[0];
    video->Update(0.1f);
    EXPECT_EQ(TakeQueuedText(), "");
}

}  // namespace
