// The video player on the real device: the shared video manager, vertical sync,
// failed opens undone, frames copied upside down into the texture, pausing,
// rewinding, the finish with and without a sound track, and each player advancing
// its own clip.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "MM/AudioManager.h"
#include "Render/ImageLoader.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/LogRecorder.h"
#include "Support/OggPages.h"
#include "Support/SampleKit.h"
#include "Video/MMPlayer.h"
#include "Video/OpenALAudioInterface.h"
#include "VideoKit.h"
#include "theoraplayer/TheoraVideoManager.h"

namespace {

using MMPlayerTest = videofiles::VideoKit;

TEST_F(MMPlayerTest, PlayersShareOneManagerThatTheLastOneDestroys) {
    const std::string file = AddTenFrames("v.ogv");
    // No player exists yet, so there is no manager to hand out.
    EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
    std::unique_ptr<MMPlayer> first(new MMPlayer(file, false, false, false));
    // The weak pointer watches the manager without owning it, so its expiry shows when the players
    // release their last share.
    std::weak_ptr<TheoraVideoManager> manager = MMPlayer::SharedManager();
    ASSERT_FALSE(manager.expired());
    std::unique_ptr<MMPlayer> second(new MMPlayer(file, false, false, true));
    EXPECT_EQ(MMPlayer::SharedManager(), manager.lock());
    // Each destroyed player takes one share away, and the last one takes the manager with it.
    EXPECT_EQ(manager.use_count(), 3);

    first.reset();
    EXPECT_FALSE(manager.expired());
    EXPECT_EQ(manager.use_count(), 2);
    second.reset();
    EXPECT_TRUE(manager.expired());
    EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
}

// Each case gives the interval before the player, whether the player asks for vertical sync, and
// the interval while it lives. SwitchedVSyncOn must be true only when this player turned the
// interval from 0 to 1. Once the player's scope ends, the interval must be back at its starting
// value.
TEST_F(MMPlayerTest, VerticalSyncIsSwitchedOnOnlyWhenOffAndOnlyByTheAsker) {
    const std::string file = AddTenFrames("v.ogv");
    struct Case {
        const char* name;
        int before;
        bool asks;
        int during;
    };
    const Case cases[] = {
        {"off, asked for", 0, true, 1},
        {"on already, asked for", 1, true, 1},
        {"off, not asked for", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::device->SetVSync(c.before);
        // A device that ignores SetVSync would make every later check meaningless, so the case
        // stops here.
        ASSERT_EQ(Render::device->GetVSync(), c.before) << "the device keeps no swap interval";
        {
            MMPlayer player(file, false, c.asks, false);
            EXPECT_EQ(Render::device->GetVSync(), c.during);
            EXPECT_EQ(player.SwitchedVSyncOn(), c.before == 0 && c.asks);
        }
        EXPECT_EQ(Render::device->GetVSync(), c.before);
    }
}

// Each unopenable path is tried alone and beside a working player. After the throw, vertical sync
// must be back at 0. The manager must either be gone or be shared only by the other player.
TEST_F(MMPlayerTest, FailedOpenGivesBackVSyncAndItsManagerShare) {
    const std::string good = AddTenFrames("v.ogv");
    WriteFile("text.ogv", "no video here, not even Ogg");
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"missing.ogv", "File not found: missing.ogv"},
        {"text.ogv", "invalid theora stream"},
    };
    for (bool beside : {false, true}) {
        std::unique_ptr<MMPlayer> other(beside ? new MMPlayer(good, false, false, false) : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (beside ? " beside another player" : " alone"));
            Render::device->SetVSync(0);
            try {
                // The player asks for vertical sync while it is off, so a failed open has
                // something to switch back.
                MMPlayer player(c.path, false, true, false);
                ADD_FAILURE() << "opened";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            EXPECT_EQ(Render::device->GetVSync(), 0);
            if (beside) {
                // This is the same count a single living player gives, so the failed player kept
                // no share.
                EXPECT_EQ(MMPlayer::SharedManager().use_count(), 2);
            } else {
                EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
            }
        }
    }
}

TEST_F(MMPlayerTest, PictureLargerThanTheLargestTextureIsRefused) {
    const std::string file = AddTenFrames("v.ogv");
    const int largest = Render::ImageLoader::GetLargestSide();
    // The limit is one pixel below the 16-pixel side, so the picture is refused by exactly one
    // pixel.
    Render::ImageLoader::SetLargestSide(videofiles::kSide - 1);
    try {
        MMPlayer player(file, false, false, false);
        ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
        EXPECT_STREQ(
            "Video picture of 16 x 16 pixels is larger than the largest texture, 15 pixels on a "
            "side.",
            e.what());
    }
    // The refused player must not leave the manager alive.
    EXPECT_EQ(MMPlayer::SharedManager(), nullptr);
    // Once the original limit is back, the same file opens and its texture is kSide wide.
    Render::ImageLoader::SetLargestSide(largest);
    MMPlayer player(file, false, false, false);
    EXPECT_EQ(player.GetTexture()->GetWidth(), videofiles::kSide);
}

TEST_F(MMPlayerTest, FramesLandTopUpAndPausingKeepsThePicture) {
    MMPlayer player(AddTenFrames("v.ogv"), false, false, false);
    Render::Texture* texture = player.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), videofiles::kSide);
    EXPECT_EQ(texture->GetHeight(), videofiles::kSide);
    // A new player is paused: its clock stands at 0, so the first frame, once
    // decoded, is all it shows.
    ASSERT_TRUE(UpdateUntil(player, 0.1f, [&] { return ShownFrame(texture) == 0; }));
    for (int i = 0; i < 5; ++i) {
        player.Update(0.1f);
    }
    EXPECT_EQ(ShownFrame(texture), 0);

    // Unpaused, the clip runs to at least frame 3. Five updates of 0.1 s while paused must then
    // leave that same frame on the texture.
    player.SetPaused(false);
    ASSERT_TRUE(UpdateUntil(player, 0.1f, [&] { return ShownFrame(texture) >= 3; }));
    const int shown = ShownFrame(texture);
    player.SetPaused(true);
    for (int i = 0; i < 5; ++i) {
        player.Update(0.1f);
    }
    EXPECT_EQ(ShownFrame(texture), shown);

    // Rewind sets the clock back to 0. Waiting with dt 0 lets the worker decode frame 0 again
    // without moving the clock away from it.
    player.Rewind();
    player.SetPaused(false);
    ASSERT_TRUE(UpdateUntil(player, 0.0f, [&] { return ShownFrame(texture) == 0; }));
    EXPECT_FLOAT_EQ(player.GetClip()->getTimer()->getTime(), 0.0f);
}

// Both players use the shared manager. A timer at 0.5 after two updates of 0.25 s would mean one
// player's update had also moved the other's clip.
TEST_F(MMPlayerTest, EachPlayerAdvancesOnlyItsOwnClip) {
    const std::string file = AddTenFrames("v.ogv");
    MMPlayer first(file, false, false, false);
    MMPlayer second(file, false, false, false);
    first.SetPaused(false);
    second.SetPaused(false);
    first.Update(0.25f);
    second.Update(0.25f);
    EXPECT_FLOAT_EQ(first.GetClip()->getTimer()->getTime(), 0.25f);
    EXPECT_FLOAT_EQ(second.GetClip()->getTimer()->getTime(), 0.25f);
}

// Without a sound track, the player's finish follows the clip's stream. A looping player must wrap
// several times without reporting a finish.
TEST_F(MMPlayerTest, SilentVideoFinishesWhenItsStreamIsDoneLoopingNever) {
    const std::string file = AddTenFrames("v.ogv");
    MMPlayer once(file, false, false, false);
    once.SetPaused(false);
    EXPECT_FALSE(once.IsFinished());
    EXPECT_TRUE(UpdateUntil(once, 0.05f, [&] { return once.IsFinished(); }));
    EXPECT_TRUE(once.GetClip()->isDone());

    MMPlayer looping(file, true, false, false);
    looping.SetPaused(false);
    // Three times through the video, and not finished in any update.
    bool finished = false;
    float time = 0.0f;
    int wraps = 0;
    EXPECT_TRUE(UpdateUntil(looping, 0.05f, [&] {
        finished = finished || looping.IsFinished();
        const float now = looping.GetClip()->getTimer()->getTime();
        // A wrap shows as the timer falling below its value from the previous update.
        wraps += now < time ? 1 : 0;
        time = now;
        return wraps >= 3;
    }));
    EXPECT_FALSE(finished);
}

// Opens an OpenAL device through the sample kit in the test folder. The device is closed before
// the base kit tears down.
class MMPlayerSoundTest : public videofiles::VideoKit {
protected:
    void SetUp() override {
        VideoKit::SetUp();
        sound_.reset(new testsupport::SampleKit(Dir(), {}));
        ASSERT_TRUE(sound_->IsOpen()) << "no OpenAL device (ALSOFT_DRIVERS=null?)";
    }
    void TearDown() override {
        sound_.reset();
        VideoKit::TearDown();
    }

    std::unique_ptr<testsupport::SampleKit> sound_;
};

TEST_F(MMPlayerSoundTest, VideoWithSoundFinishesOnceTheSoundHasPlayedOut) {
    // The frames take a second of video time, which the test runs through at once;
    // the tone plays for three seconds of real time on the null device.
    MMPlayer player(AddTenFrames("v.ogv", 3.0f), false, false, false);
    auto* track = dynamic_cast<OpenALAudioInterface*>(player.GetClip()->getAudioInterface());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(player.GetClip()->getTimer(), track);
    player.SetPaused(false);
    // The ten frames take one second of video time while the tone lasts three, so the stream is
    // done while the sample still plays. IsFinished waits for the sound.
    ASSERT_TRUE(UpdateUntil(player, 0.1f, [&] { return player.GetClip()->isDone(); }));
    EXPECT_FALSE(player.IsFinished());
    EXPECT_TRUE(track->GetSample()->IsPlaying());
    // Smaller steps catch the finish soon after the sound source reaches its end.
    EXPECT_TRUE(UpdateUntil(player, 0.02f, [&] { return player.IsFinished(); }));
    EXPECT_TRUE(track->GetSource()->IsEnd());
}

// No sample could play a track at such a rate, and its sound would pile up unread:
// the track is left out with an error in the log, and the video plays and finishes.
TEST_F(MMPlayerSoundTest, SoundTrackAtARateNotPlayedIsLeftOut) {
    const testsupport::SoundTrack tone = videofiles::Tone(1.0f);
    std::vector<uint8_t> bytes = videofiles::HalvesVideo(videofiles::TenFrames(), &tone);
    // The second page begins the sound track; its identification header holds the
    // rate at byte 12, low byte first.
    testsupport::PatchOggPageBody(bytes, testsupport::OggPages(bytes)[1], 12,
                                  {0xff, 0xff, 0xff, 0x7f});
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Clear();
    MMPlayer player(AddVideo("v.ogv", bytes), false, false, false);
    // The track is dropped: the clip has no audio interface and exactly one error is logged.
    EXPECT_EQ(player.GetClip()->getAudioInterface(), nullptr);
    const std::vector<std::string> errors = log.Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Video sound track at 2147483647 Hz cannot be played (1 to 192000 Hz); the video "
              "plays without sound.");
    player.SetPaused(false);
    EXPECT_TRUE(UpdateUntil(player, 0.1f, [&] { return player.IsFinished(); }));
}

TEST_F(MMPlayerTest, VideoWithSoundFinishesWithItsStreamWhenNoSoundDeviceIsOpen) {
    // Nothing can play the track, which must not hold the video's end back.
    ASSERT_TRUE(MM::AudioManager::Instance().IsContextMissing());
    MMPlayer player(AddTenFrames("v.ogv", 1.0f), false, false, false);
    ASSERT_NE(player.GetClip()->getAudioInterface(), nullptr);
    auto* track = dynamic_cast<OpenALAudioInterface*>(player.GetClip()->getAudioInterface());
    ASSERT_NE(track, nullptr);
    player.SetPaused(false);
    // The finish must not wait on sound that no device plays.
    EXPECT_TRUE(UpdateUntil(player, 0.1f, [&] { return player.IsFinished(); }));
    EXPECT_TRUE(player.GetClip()->isDone());
    // The unread sound is still queued when the video finishes.
    EXPECT_GT(track->GetSource()->QueuedBytes(), 0u);

    // Rewinding drops the sound of the old pass and starts the track over.
    player.Rewind();
    // Rewind empties the queue before the second pass starts.
    EXPECT_EQ(track->GetSource()->QueuedBytes(), 0u);
    EXPECT_FALSE(player.IsFinished());
    EXPECT_TRUE(UpdateUntil(player, 0.1f, [&] { return player.IsFinished(); }));
}

}  // namespace
