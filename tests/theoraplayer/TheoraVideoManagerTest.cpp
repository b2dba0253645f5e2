// The video manager: what it logs, how sound reaches a clip's audio interface, what
// its update leaves alone, and destroying clips while its worker decodes them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "VideoFixtures.h"

using namespace videotest;

TEST(TheoraVideoManager, LogsItsBannerAndEveryClipItCreates) {
    std::vector<std::string> lines;
    TheoraVideoManager manager(1, [&lines](const std::string& text) { lines.push_back(text); });
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Initializing Theora Playback Library ("));
    EXPECT_NE(std::string::npos, lines[0].find(th_version_string()));
    EXPECT_NE(std::string::npos, lines[0].find(vorbis_version_string()));
    TheoraVideoClip* clip =
        manager.createVideoClip(Source(SolidVideo(TH_PF_420, false), "videos/intro.ogv"));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("Creating video from data source: videos/intro.ogv", lines[1]);
    manager.destroyVideoClip(clip);
}

// The whole tone arrives (to within one Vorbis packet), on the thread that updates.
TEST(TheoraVideoManager, HandsTheSoundTrackToTheClipsAudioInterface) {
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(Source(SolidVideo(TH_PF_420, true)));
    ASSERT_EQ(1, factory.made);
    ASSERT_EQ(factory.last, clip->getAudioInterface());
    EXPECT_EQ(clip, factory.last->getClip());
    EXPECT_EQ(1, factory.last->getNumChannels());
    EXPECT_EQ(kSoundRate, factory.last->getFrequency());
    for (int k = 0; k < kFrames; ++k) {
        ASSERT_NE(nullptr, WaitForFrame(manager, clip));
        clip->popFrame();
        manager.update(0.1f);
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return clip->isDone(); }));
    manager.update(0.0f);
    const std::vector<float>& samples = factory.last->samples;
    EXPECT_NEAR(kSoundFrames, static_cast<double>(samples.size()), 1024.0);
    double sum = 0.0;
    for (float s : samples) {
        sum += double(s) * s;
    }
    EXPECT_NEAR(kSoundAmplitude / std::sqrt(2.0), std::sqrt(sum / samples.size()), 0.03);
    ASSERT_FALSE(factory.last->threads.empty());
    for (std::thread::id id : factory.last->threads) {
        EXPECT_EQ(std::this_thread::get_id(), id);
    }
    manager.destroyVideoClip(clip);
}

TEST(TheoraVideoManager, MakesAudioInterfacesOnlyForSoundTracks) {
    TheoraVideoManager manager;
    TheoraVideoClip* unheard = manager.createVideoClip(Source(SolidVideo(TH_PF_420, true)));
    EXPECT_EQ(nullptr, unheard->getAudioInterface());
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* silent = manager.createVideoClip(Source(SolidVideo(TH_PF_420, false)));
    EXPECT_EQ(0, factory.made);
    EXPECT_EQ(nullptr, silent->getAudioInterface());
    // Both still play on their own timers.
    for (TheoraVideoClip* clip : {unheard, silent}) {
        TheoraVideoFrame* frame = WaitForFrame(manager, clip);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(0, FrameIndex(*frame));
    }
    manager.destroyVideoClip(unheard);
    manager.destroyVideoClip(silent);
}

TEST(TheoraVideoManager, UpdateLeavesAPausedClipAlone) {
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(Source(SolidVideo(TH_PF_420, true)));
    clip->getTimer()->seek(0.45f);
    clip->pause();
    EXPECT_TRUE(clip->isPaused());
    EXPECT_TRUE(clip->getTimer()->isPaused());
    // Decoding goes on meanwhile, sound with it, but neither the timer nor the audio
    // interface is touched.
    TheoraVideoFrame* frame = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        frame = clip->getNextFrame();
        return frame && FrameIndex(*frame) == 4;
    }));
    for (int i = 0; i < 5; ++i) {
        manager.update(1.0f);
    }
    EXPECT_EQ(0.45f, clip->getTimer()->getTime());
    EXPECT_TRUE(factory.last->samples.empty());
    clip->play();
    manager.update(0.1f);
    EXPECT_NEAR(0.55f, clip->getTimer()->getTime(), 1e-5);
    EXPECT_FALSE(factory.last->samples.empty());
    manager.destroyVideoClip(clip);
}

// A clip made to run on another timer shows frames by that timer; null goes back to
// its own.
TEST(TheoraVideoManager, ClipsFollowTheTimerTheyAreGiven) {
    TheoraVideoManager manager;
    TheoraVideoClip* clip = manager.createVideoClip(Source(SolidVideo(TH_PF_420, false)));
    TheoraTimer other;
    other.seek(0.35f);
    TheoraTimer* ownTimer = clip->getTimer();
    clip->setTimer(&other);
    EXPECT_EQ(&other, clip->getTimer());
    TheoraVideoFrame* frame = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        frame = clip->getNextFrame();
        return frame && FrameIndex(*frame) == 3;
    }));
    clip->pause();
    EXPECT_TRUE(other.isPaused());
    clip->setTimer(nullptr);
    EXPECT_EQ(ownTimer, clip->getTimer());
    EXPECT_FALSE(clip->isPaused());
    manager.destroyVideoClip(clip);
}

// Destroying a clip waits for the worker's step on it; the step still reads the
// clip's data source, which goes with the clip.
TEST(TheoraVideoManager, DestroysAClipWhileTheWorkerDecodesIt) {
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        auto gate = std::make_shared<Gate>();
        gate->Close();
        TheoraVideoClip* clip = manager.createVideoClip(std::unique_ptr<TheoraDataSource>(
            new GateSource(SolidVideo(TH_PF_420, true), gate, 16)));
        ASSERT_TRUE(gate->WaitForHeldRead());
        std::thread destroyer([&] { manager.destroyVideoClip(clip); });
        gate->Open();
        destroyer.join();
    }
    // A manager destroys the clips left to it.
    for (int i = 0; i < 3; ++i) {
        manager.createVideoClip(Source(SolidVideo(TH_PF_444, true)));
    }
}
