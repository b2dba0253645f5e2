// Which frame a clip shows when, with its timer driven by hand: frames are due from
// their start time, late frames give way to a later due one, an auto-restarting clip
// goes round, and a restart starts over with an empty queue.
#include <gtest/gtest.h>

#include <limits>

#include "VideoFixtures.h"

using namespace videotest;

namespace {

class TheoraTiming : public testing::Test {
protected:
    TheoraVideoClip* Make(std::unique_ptr<TheoraDataSource> source) {
        return manager.createVideoClip(std::move(source));
    }
    TheoraVideoManager manager;
};

}  // namespace

TEST_F(TheoraTiming, NoFrameIsShownBeforeItIsDue) {
    TheoraVideoClip* clip = Make(Source(SolidVideo(TH_PF_420, false)));
    // Frame 0 is due at 0; once it is decoded, an earlier time shows nothing.
    TheoraVideoFrame* first = WaitForFrame(manager, clip);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, FrameIndex(*first));
    clip->getTimer()->seek(-0.01f);
    EXPECT_EQ(nullptr, clip->getNextFrame());
    clip->getTimer()->seek(0.05f);
    EXPECT_EQ(first, clip->getNextFrame());
    clip->popFrame();
    // Frame 1, decoded and waiting, is due at 0.1 and not a moment before.
    clip->getTimer()->seek(0.15f);
    TheoraVideoFrame* second = WaitForFrame(manager, clip);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, FrameIndex(*second));
    clip->getTimer()->seek(0.09f);
    EXPECT_EQ(nullptr, clip->getNextFrame());
    clip->getTimer()->seek(0.1f);
    EXPECT_EQ(second, clip->getNextFrame());
}

TEST_F(TheoraTiming, LateFramesGiveWayToTheLatestDueFrame) {
    TheoraVideoClip* clip = Make(Source(SolidVideo(TH_PF_420, false)));
    clip->getTimer()->seek(0.55f);
    // Frames 0 to 4 are late: as they are decoded they are dropped for frame 5.
    TheoraVideoFrame* frame = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        frame = clip->getNextFrame();
        return frame && FrameIndex(*frame) == 5;
    }));
    // Frame 6 is decoded (8 frames ahead) but not due: frame 5 stays until popped.
    EXPECT_EQ(frame, clip->getNextFrame());
    clip->popFrame();
    EXPECT_EQ(nullptr, clip->getNextFrame());
    clip->getTimer()->seek(0.65f);
    frame = WaitForFrame(manager, clip);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(6, FrameIndex(*frame));
    // Far past the end only the last frame is left to show.
    clip->popFrame();
    clip->getTimer()->seek(std::numeric_limits<float>::infinity());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        frame = clip->getNextFrame();
        return frame && FrameIndex(*frame) == 9;
    }));
    clip->popFrame();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return clip->isDone(); }));
}

TEST_F(TheoraTiming, AnAutoRestartingClipGoesRoundAndIsNeverDone) {
    TheoraVideoClip* clip = Make(Source(SolidVideo(TH_PF_420, true)));
    clip->setAutoRestart(true);
    clip->getTimer()->seek(0.05f);
    // Three times round, one update of 0.1 s per frame.
    for (int step = 0; step < 3 * kFrames; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            manager.update(0.1f);
        }
        TheoraVideoFrame* frame = WaitForFrame(manager, clip);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(step % kFrames, FrameIndex(*frame));
        EXPECT_FALSE(clip->isDone());
        clip->popFrame();
        EXPECT_LT(clip->getTimer()->getTime(), 1.0f);
    }
    EXPECT_FALSE(clip->isDone());
}

TEST_F(TheoraTiming, RestartShowsTheFirstFrameAgainWithAnEmptyQueue) {
    auto gate = std::make_shared<Gate>();
    RecordingAudioFactory audio;
    manager.setAudioInterfaceFactory(&audio);
    TheoraVideoClip* clip =
        Make(std::unique_ptr<TheoraDataSource>(new GateSource(SolidVideo(TH_PF_420, true), gate)));
    for (int k = 0; k <= 5; ++k) {
        clip->getTimer()->seek(k * 0.1f + 0.05f);
        TheoraVideoFrame* frame = WaitForFrame(manager, clip);
        ASSERT_NE(nullptr, frame);
        ASSERT_EQ(k, FrameIndex(*frame));
        clip->popFrame();
    }
    // The worker is held as soon as it goes back to the start of the data.
    gate->CloseAtSeek();
    clip->restart();
    EXPECT_EQ(0.0f, clip->getTimer()->getTime());
    audio.last->samples.clear();
    // Frames 6 and 7, decoded before, are gone: nothing is shown until the worker
    // decodes again.
    EXPECT_EQ(nullptr, clip->getNextFrame());
    clip->getTimer()->seek(0.75f);
    EXPECT_EQ(nullptr, clip->getNextFrame());
    EXPECT_FALSE(clip->isDone());
    ASSERT_TRUE(gate->WaitForHeldRead());
    gate->Open();
    clip->getTimer()->seek(0.05f);
    TheoraVideoFrame* frame = WaitForFrame(manager, clip);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0, FrameIndex(*frame));
    clip->popFrame();
    // The sound starts over too: played to the end, the whole tone comes once more.
    clip->getTimer()->seek(std::numeric_limits<float>::infinity());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        manager.update(0.0f);
        clip->getNextFrame();
        clip->popFrame();
        return clip->isDone();
    }));
    manager.update(0.0f);
    EXPECT_NEAR(kSoundFrames, static_cast<double>(audio.last->samples.size()), 1024.0);
}
