// The video's sound track: the conversion of decoded sound into the sample's bytes,
// the source's refused operations and its end, and the sample running dry while the
// decoder is behind and playing again when sound arrives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <AL/al.h>

#include "IO/Stream.h"
#include "Support/ReportRecorder.h"
#include "Support/SampleKit.h"
#include "Support/TempDir.h"
#include "Support/Wait.h"
#include "Video/OpenALAudioInterface.h"
#include "Video/TheoraAudioSource.h"

namespace {

TEST(VideoSoundTrack, SamplesBecomeSixteenBitsLowByteFirst) {
    OpenALAudioInterface track(nullptr, 1, 22050);
    struct Case {
        float in;
        int16_t out;
    };
    const Case cases[] = {
        {-1.5f, -32767}, {-1.0f, -32767}, {0.0f, 0}, {0.5f, 16383}, {1.0f, 32767}};
    std::vector<float> values;
    for (const Case& c : cases) {
        values.push_back(c.in);
    }
    track.insertData(values.data(), static_cast<int>(values.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        uint8_t bytes[2] = {0, 0};
        ASSERT_EQ(track.GetSource()->Read(bytes, 2), 2u);
        const uint16_t bits = static_cast<uint16_t>(c.out);
        EXPECT_EQ(bytes[0], bits & 0xff);
        EXPECT_EQ(bytes[1], bits >> 8);
    }
    uint8_t more[4];
    // All ten bytes have been read, so nothing is left.
    EXPECT_EQ(track.GetSource()->Read(more, 4), 0u);
}

// Size, seek and tell are each reported once, giving three reports in order. The source ends only
// when the ended flag is set and its buffer is empty.
TEST(VideoSoundTrack, SourceRefusesSizeSeekAndTellAndEndsOnlyWhenToldAndEmpty) {
    TheoraAudioSource source(2, 44100);
    EXPECT_EQ(source.GetChannels(), 2);
    EXPECT_EQ(source.GetRate(), 44100);
    EXPECT_EQ(source.GetBits(), 16);
    {
        testsupport::ReportRecorder reports;
        source.GetSize();
        source.Seek(0, IO::SeekBegin);
        source.Tell();
        ASSERT_EQ(reports.Count(), 3u);
        EXPECT_EQ(reports.Reports()[0].message, "This method should never be called!");
        EXPECT_EQ(reports.Reports()[1].message,
                  "TheoraAudioSource::Seek: This method must never be called");
        EXPECT_EQ(reports.Reports()[2].message,
                  "TheoraAudioSource::Tell: This method must never be called");
    }
    EXPECT_FALSE(source.IsEnd());
    source.Append(1);
    source.SetEnded(true);
    // Ended but still holding data, the source is not at its end.
    EXPECT_FALSE(source.IsEnd());
    uint8_t bytes[8];
    // Only the two bytes left by Append(1) come back.
    EXPECT_EQ(source.Read(bytes, 8), 2u);
    EXPECT_TRUE(source.IsEnd());
    source.SetEnded(false);
    // Clearing the flag takes the end back even though the buffer is empty.
    EXPECT_FALSE(source.IsEnd());
}

// Opens an OpenAL device through the sample kit in a temporary folder, failing when none can be
// opened.
class VideoSoundTrackPlaying : public ::testing::Test {
protected:
    void SetUp() override {
        sound_.reset(new testsupport::SampleKit(dir_, {}));
        ASSERT_TRUE(sound_->IsOpen()) << "no OpenAL device (ALSOFT_DRIVERS=null?)";
    }
    void TearDown() override { sound_.reset(); }

    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::SampleKit> sound_;
};

TEST_F(VideoSoundTrackPlaying, RunsDryPlaysAgainWhenSoundArrivesAndFinishesOnceEnded) {
    OpenALAudioInterface track(nullptr, 1, 22050);
    // 11025 samples at 22050 Hz make half a second of sound at quarter scale.
    std::vector<float> half(11025, 0.25f);
    auto alState = [&] {
        ALint state = AL_INITIAL;
        alGetSourcei(track.GetSample()->GetALSource(), AL_SOURCE_STATE, &state);
        return state;
    };
    auto updateUntil = [&](ALint wanted) {
        return testsupport::WaitUntil([&] {
            track.update(0.01f);
            // The source id is checked first, since the sample may not have an OpenAL source until
            // an update creates one.
            return track.GetSample()->GetALSource() != 0 && alState() == wanted;
        });
    };

    track.insertData(half.data(), static_cast<int>(half.size()));
    track.play();
    ASSERT_TRUE(updateUntil(AL_PLAYING));
    // The decoder is behind: the half second plays out and nothing follows.
    ASSERT_TRUE(updateUntil(AL_STOPPED));
    // OpenAL has stopped, but the sample still counts as playing and the sound is not finished,
    // because no end was announced.
    track.update(0.01f);
    EXPECT_TRUE(track.GetSample()->IsPlaying());
    EXPECT_FALSE(track.IsSoundFinished());

    // New sound after running dry must make the source play again.
    track.insertData(half.data(), static_cast<int>(half.size()));
    EXPECT_TRUE(updateUntil(AL_PLAYING));

    // With the end announced, the track finishes only after the remaining sound has played out.
    track.SetSoundEnded(true);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        track.update(0.01f);
        return track.IsSoundFinished();
    }));
    EXPECT_EQ(alState(), AL_STOPPED);
}

}  // namespace
