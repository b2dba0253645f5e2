// Playing samples on an OpenAL Soft loopback device, which plays only as far as the
// test renders: requests, streaming, underruns, and the level and pan heard.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>

#include "MM/AudioManager.h"
#include "MM/AudioSample.h"
#include "MM/AudioSource.h"
#include "SoundTestSupport.h"
#include "Support/ReportRecorder.h"

using namespace soundtest;

namespace {

const int kRate = 22050;

// Made at kRate; the source claims the given rate.
MM::AudioSourcePtr MonoTone(float seconds, float amplitude = 0.5f, int rate = kRate) {
    auto pcm = Tone(1, kRate, static_cast<int>(seconds * kRate), 441.0f, {amplitude});
    auto bytes = std::make_shared<std::vector<uint8_t>>(pcm.size() * 2);
    std::memcpy(bytes->data(), pcm.data(), bytes->size());
    return MM::AudioSource::CreateFromMemory(bytes, 1, rate, 16);
}

ALint SourceState(const MM::AudioSample& sample) {
    ALint state = 0;
    alGetSourcei(sample.GetALSource(), AL_SOURCE_STATE, &state);
    return state;
}

// PCM that arrives while it plays, as a decoder running behind would deliver it.
class ArrivingSource : public MM::AudioSource {
public:
    void Add(float seconds) {
        auto pcm = Tone(1, kRate, static_cast<int>(seconds * kRate), 441.0f, {0.5f});
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm.data());
        _data.insert(_data.end(), p, p + pcm.size() * 2);
        _size += static_cast<uint32_t>(pcm.size() * 2);
    }
    void Close() { _closed = true; }

    uint32_t Read(void* buffer, uint32_t count) override {
        const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(_data.size()));
        std::copy(_data.begin(), _data.begin() + n, static_cast<uint8_t*>(buffer));
        _data.erase(_data.begin(), _data.begin() + n);
        _position += n;
        return n;
    }
    int GetChannels() override { return 1; }
    int GetRate() override { return kRate; }
    int GetBits() override { return 16; }
    uint32_t GetSize() override { return _size; }
    bool IsEnd() override { return _closed && _data.empty(); }
    void Seek(int32_t, int) override {}
    int32_t Tell() override { return static_cast<int32_t>(_position); }

private:
    std::deque<uint8_t> _data;
    uint32_t _size = 0;
    uint32_t _position = 0;
    bool _closed = false;
};

class AudioSampleTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loopback.IsOpen()); }

    Loopback loopback{kRate};
    // Never initialised: the loopback context is the current one.
    MM::AudioManager manager;
};

}  // namespace

TEST_F(AudioSampleTest, PauseThenPlayInOneUpdate) {
    MM::AudioSamplePtr sample(new MM::AudioSample(&manager, MonoTone(2.0f), nullptr, false, false));
    sample->Play();
    EXPECT_TRUE(sample->IsPlaying());
    sample->Update();
    EXPECT_EQ(sample->GetState(), MM::AudioSample::Playing);
    loopback.Render(kRate / 10);

    sample->Pause();
    EXPECT_FALSE(sample->IsPlaying());
    sample->Play();
    EXPECT_TRUE(sample->IsPlaying());
    sample->Update();
    EXPECT_EQ(sample->GetState(), MM::AudioSample::Playing);
    EXPECT_EQ(SourceState(*sample), AL_PLAYING);
    // Resumed, not restarted: one buffer was ever made.
    EXPECT_EQ(sample->GetBufferCount(), 1u);
}

TEST_F(AudioSampleTest, FinishedAsSoonAsAStopIsQueued) {
    MM::AudioSamplePtr sample(new MM::AudioSample(&manager, MonoTone(2.0f), nullptr, false, false));
    sample->Play();
    sample->Update();
    EXPECT_FALSE(sample->IsFinished());
    sample->Stop();
    EXPECT_TRUE(sample->IsFinished());
    EXPECT_EQ(SourceState(*sample), AL_PLAYING);
    sample->Update();
    EXPECT_EQ(sample->GetState(), MM::AudioSample::Stopped);
    EXPECT_EQ(SourceState(*sample), AL_STOPPED);

    // A static sound that plays out stops by itself.
    MM::AudioSamplePtr shortOne(
        new MM::AudioSample(&manager, MonoTone(0.1f), nullptr, false, false));
    shortOne->Play();
    shortOne->Update();
    loopback.Render(kRate / 5);
    shortOne->Update();
    EXPECT_TRUE(shortOne->IsFinished());
}

TEST_F(AudioSampleTest, LoopingStreamWrapsInsideOneBuffer) {
    // 0.3 s of sound and one-second buffers: the first buffer holds the sound and its
    // start again right after it, with no gap at the wrap.
    MM::AudioSamplePtr sample(new MM::AudioSample(&manager, MonoTone(0.3f), nullptr, true, false));
    sample->SetLooping(true);
    sample->Play();
    sample->Update();
    ALint queued = 0;
    alGetSourcei(sample->GetALSource(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(sample->GetBufferCount(), 1u);

    auto out = loopback.Render(kRate / 2);
    for (int window = 0; window < 10; ++window) {
        EXPECT_GT(ChannelRms(out, 0, window * kRate / 20, kRate / 20), 0.05) << window;
    }
    // Kept going by later updates.
    for (int i = 0; i < 20; ++i) {
        sample->Update();
        out = loopback.Render(kRate / 10);
        EXPECT_GT(ChannelRms(out, 0), 0.05) << i;
    }
    EXPECT_LE(sample->GetBufferCount(), 4u);
}

TEST_F(AudioSampleTest, StreamStaysUnfinishedThroughAnUnderrun) {
    boost::intrusive_ptr<ArrivingSource> source(new ArrivingSource());
    source->Add(0.25f);
    MM::AudioSamplePtr sample(new MM::AudioSample(&manager, source, nullptr, true, false));
    sample->Play();
    sample->Update();
    EXPECT_EQ(SourceState(*sample), AL_PLAYING);

    // The buffers run dry: OpenAL stops the source, but sound is still to come.
    loopback.Render(kRate / 2);
    EXPECT_EQ(SourceState(*sample), AL_STOPPED);
    sample->Update();
    EXPECT_FALSE(sample->IsFinished());

    source->Add(0.25f);
    sample->Update();
    EXPECT_EQ(SourceState(*sample), AL_PLAYING);
    auto out = loopback.Render(kRate / 10);
    EXPECT_GT(ChannelRms(out, 0), 0.05);

    // Once the source has ended and the last buffer played out, the sample finishes.
    source->Close();
    loopback.Render(kRate / 2);
    sample->Update();
    sample->Update();
    EXPECT_TRUE(sample->IsFinished());
}

// Each streamed buffer holds a second of sound, sized by the rate: a source at a rate
// the engine does not play queues nothing rather than overflow that size.
TEST_F(AudioSampleTest, StreamAtARateNotPlayedQueuesNothing) {
    struct Case {
        int rate;
        size_t buffers;
    };
    for (const Case& c : {Case{kRate, 1}, Case{192001, 0}, Case{INT_MAX, 0}}) {
        SCOPED_TRACE(c.rate);
        MM::AudioSamplePtr sample(
            new MM::AudioSample(&manager, MonoTone(0.5f, 0.5f, c.rate), nullptr, true, false));
        sample->Play();
        sample->Update();
        EXPECT_EQ(c.buffers, sample->GetBufferCount());
    }
}

TEST_F(AudioSampleTest, LevelAndPanAsHeard) {
    struct Case {
        float gain;
        float pan;
    };
    double centre = 0.0;
    for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, 0.0f}, Case{1.0f, 1.0f}, Case{1.0f, -1.0f},
                          Case{1.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " pan " << c.pan);
        MM::AudioSamplePtr sample(
            new MM::AudioSample(&manager, MonoTone(1.0f, 0.5f), nullptr, false, false));
        sample->SetGain(c.gain);
        sample->SetPan(c.pan);
        sample->Play();
        sample->Update();
        auto out = loopback.Render(kRate / 2);
        const double left = ChannelRms(out, 0, kRate / 10);
        const double right = ChannelRms(out, 1, kRate / 10);
        if (c.pan == 0.0f) {
            EXPECT_NEAR(left, right, 0.01 * (left + right));
            if (c.gain == 1.0f) {
                centre = left;
                // In front of the listener the centred tone keeps its loudness within
                // 3 dB of the whole tone (RMS 0.354) heard on one side: the power of
                // both channels together is at least half of it. (From behind the
                // listener each channel has only 0.4 of the level.)
                EXPECT_GE(left * left + right * right, 0.5 * 0.354 * 0.354);
            } else {
                EXPECT_NEAR(left, centre * 0.5, 0.1 * centre);
            }
        } else if (c.pan == 1.0f) {
            // Fully to one side the whole tone (amplitude 0.5, RMS 0.354) is heard there.
            EXPECT_LT(left, right * 0.1);
            EXPECT_NEAR(right, 0.354, 0.04);
        } else if (c.pan == -1.0f) {
            EXPECT_LT(right, left * 0.1);
        } else {
            EXPECT_GT(right, left * 1.5);
        }
        sample->Stop();
        sample->Update();
    }
}

TEST_F(AudioSampleTest, PanOfAStereoSoundIsLoggedAndPositionIsChecked) {
    auto pcm = Tone(2, kRate, kRate, 441.0f, {0.5f});
    auto bytes = std::make_shared<std::vector<uint8_t>>(pcm.size() * 2);
    std::memcpy(bytes->data(), pcm.data(), bytes->size());
    MM::AudioSamplePtr sample(new MM::AudioSample(
        &manager, MM::AudioSource::CreateFromMemory(bytes, 2, kRate, 16), nullptr, false, false));
    LogCapture log;
    sample->SetPan(0.3f);
    EXPECT_TRUE(log.Has(Log::ERROR, "Cannot set pan to stereo sample: "));

    testsupport::ReportRecorder rec;
    sample->SetPosition(1.5f);
    EXPECT_TRUE(rec.HasMessage("Invalid argument"));
}

TEST_F(AudioSampleTest, PositionStartsAStaticSoundFromTheMiddle) {
    // Silence, then a tone: started from the middle it is heard at once.
    auto pcm = Tone(1, kRate, kRate, 441.0f, {0.0f});
    auto loud = Tone(1, kRate, kRate, 441.0f, {0.5f});
    pcm.insert(pcm.end(), loud.begin(), loud.end());
    auto bytes = std::make_shared<std::vector<uint8_t>>(pcm.size() * 2);
    std::memcpy(bytes->data(), pcm.data(), bytes->size());
    MM::AudioSamplePtr sample(new MM::AudioSample(
        &manager, MM::AudioSource::CreateFromMemory(bytes, 1, kRate, 16), nullptr, false, false));
    sample->Play();
    sample->SetPosition(0.5f);
    sample->Update();
    auto out = loopback.Render(kRate / 5);
    EXPECT_GT(ChannelRms(out, 0, 0, kRate / 20), 0.1);
}
