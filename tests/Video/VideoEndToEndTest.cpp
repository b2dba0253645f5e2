// A video in a layer of the real screen, with its sound on OpenAL Soft's wave
// writer: the layer's "VideoWidget" shows nothing until Lua sends "Play", then its
// pixels change from frame to frame, "VideoWidgetStopped" reaches the layer's
// handler after the end, and the written sound holds the video's tone.
//
// OpenAL reads its driver list and configuration once per process, at its first use;
// CTest runs each suite in a process of its own, so this suite chooses the wave
// writer and its file before it opens the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Support/SampleKit.h"
#include "Support/Wait.h"
#include "VideoKit.h"

namespace {

class VideoEndToEnd : public videofiles::VideoKit {
protected:
    void SetUp() override {
        VideoKit::SetUp();
        wavePath_ = Dir().Path() + "/sound.wav";
        WriteFile("alsoft.conf",
                  "[general]\ndrivers = wave\nfrequency = 22050\nchannels = mono\n"
                  "sample-type = int16\n[wave]\nfile = " +
                      wavePath_ + "\n");
        setenv("ALSOFT_CONF", (Dir().Path() + "/alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        sound_.reset(new testsupport::SampleKit(Dir(), {}));
        ASSERT_TRUE(sound_->IsOpen());
    }
    void TearDown() override {
        sound_.reset();
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ALSOFT_CONF");
        VideoKit::TearDown();
    }

    std::string wavePath_;
    std::unique_ptr<testsupport::SampleKit> sound_;
};

// The 16-bit mono samples of the wave file's data chunk.
std::vector<int16_t> ReadWaveSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    std::vector<int16_t> samples;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") {
        return samples;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const size_t size = u32(at + 4);
        const size_t start = at + 8;
        if (id == "data") {
            const size_t end = std::min(bytes.size(), start + size);
            for (size_t i = start; i + 1 < end; i += 2) {
                samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
            }
            break;
        }
        at = start + size + (size & 1);
    }
    return samples;
}

// The strength of one frequency in the samples (Goertzel), per sample.
double Strength(const std::vector<int16_t>& samples, double frequency, double rate) {
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (int16_t sample : samples) {
        const double value = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = value;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

TEST_F(VideoEndToEnd, LayerPlaysVideoWithItsToneAndAnnouncesTheEnd) {
    AddTenFrames("videos/tone.ogv", 1.0f);
    DefineRecorder("OnMain");
    ASSERT_NE(ShowLayer("<Layer name='main'><Script>OnMain</Script><Controls>"
                        "<VideoWidget name='movie'><file path='videos/tone.ogv'/>"
                        "<rectangle x='0' y='0' width='128' height='128'/></VideoWidget>"
                        "</Controls></Layer>"),
              nullptr);
    // Paused: at most the first frame shows.
    Frames(10, 0.05f);
    EXPECT_LE(ScreenFrame(), 0);

    RunLua("GUI:getLayer('main'):getWidget('movie'):AcceptMessage(Message('Play'))");
    std::vector<int> shown;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        Frame(0.025f);
        const int frame = ScreenFrame();
        if (frame >= 0 && (shown.empty() || shown.back() != frame)) {
            shown.push_back(frame);
        }
        return RecordedText("OnMain").find("VideoWidgetStopped") != std::string::npos;
    }));
    // Frame after frame, in order, and the last one stays.
    EXPECT_GE(shown.size(), 5u);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]);
    }
    EXPECT_EQ(shown.back(), 9);
    Frames(10, 0.05f);
    EXPECT_EQ(ScreenFrame(), 9);
    const std::string recorded = RecordedText("OnMain");
    const size_t first = recorded.find("VideoWidgetStopped/movie/0/");
    ASSERT_NE(first, std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("VideoWidgetStopped", first + 1), std::string::npos) << recorded;

    // The sound is written out when the device closes.
    RunLua("GUI:getLayer('main'):getWidget('movie'):AcceptMessage(Message('Clear'))");
    sound_.reset();
    const std::vector<int16_t> samples = ReadWaveSamples(wavePath_);
    ASSERT_GT(samples.size(), static_cast<size_t>(videofiles::kToneRate / 2))
        << "no sound written to " << wavePath_;
    std::vector<int16_t> loud;
    for (int16_t sample : samples) {
        if (!loud.empty() || std::abs(sample) > 1000) {
            loud.push_back(sample);
        }
    }
    ASSERT_GT(loud.size(), static_cast<size_t>(videofiles::kToneRate / 2));
    loud.resize(videofiles::kToneRate / 2);
    const double tone = Strength(loud, videofiles::kToneFrequency, videofiles::kToneRate);
    const double other = Strength(loud, 1000.0, videofiles::kToneRate);
    EXPECT_GT(tone, 2000.0);
    EXPECT_GT(tone, 10.0 * other);
}

}  // namespace
