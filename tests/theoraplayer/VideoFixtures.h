// Fixture videos and helpers for the video player kit's tests: 16 x 16 videos of ten
// solid frames of distinct colours at 10 frames per second, a data source that can
// hold the decoding worker back, an audio interface that records what it gets, Ogg
// page tools for damaging files, and waits with a deadline.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Support/MemoryDataSource.h"
#include "Support/VideoWriter.h"
#include "Support/Wait.h"
#include "theoraplayer/TheoraVideoManager.h"

namespace videotest {

const int kSide = 16;
const int kFrames = 10;
// The sound track: a second of a 440 Hz tone at half of full scale.
const int kSoundRate = 22050;
const int kSoundFrames = kSoundRate;
const float kSoundAmplitude = 0.5f;

// The colour of each fixture frame.
const std::vector<testsupport::Rgb>& FrameColours();
testsupport::SoundTrack ToneTrack();
// The fixture: kFrames solid frames of FrameColours() at 10 frames per second.
std::vector<uint8_t> SolidVideo(th_pixel_fmt format, bool sound,
                                th_colorspace space = TH_CS_UNSPECIFIED);
std::unique_ptr<TheoraDataSource> Source(std::vector<uint8_t> bytes,
                                         const std::string& name = "fixture.ogv");

// Largest difference of one channel between the pixel and the colour.
int Distance(const unsigned char* pixel, testsupport::Rgb colour);
// The fixture frame every pixel of the frame shows (within tolerance, with a fourth
// byte of 255), or -1.
int FrameIndex(TheoraVideoFrame& frame, int tolerance = 6);

// The clip's next due frame, waiting for the worker to decode it (the manager is
// updated with 0 meanwhile); null when the deadline passes.
TheoraVideoFrame* WaitForFrame(TheoraVideoManager& manager, TheoraVideoClip* clip);

// A data source that reads at most maxRead bytes at a time and whose reads on other
// threads than its creator's (the decoding worker's) can be held at a gate.
class Gate {
public:
    // Holds reads from now on, or from the source's next seek on.
    void Close();
    void CloseAtSeek();
    void Open();
    // Waits until a read is held.
    bool WaitForHeldRead();

private:
    friend class GateSource;
    void Pass();
    void Seeked();

    std::mutex _lock;
    std::condition_variable _changed;
    bool _closed = false;
    bool _closeAtSeek = false;
    bool _held = false;
};

class GateSource : public testsupport::MemoryDataSource {
public:
    GateSource(std::vector<uint8_t> bytes, std::shared_ptr<Gate> gate, int maxRead = 64);
    int read(void* buffer, int size) override;
    void seek(uint64_t position) override;

private:
    std::shared_ptr<Gate> _gate;
    int _maxRead;
    std::thread::id _owner;
};

// Records the audio interfaces it makes and what they receive.
class RecordingAudio : public TheoraAudioInterface {
public:
    RecordingAudio(TheoraVideoClip* clip, int channels, int frequency)
        : TheoraAudioInterface(clip, channels, frequency) {}
    void insertData(float* samples, int count) override;

    std::vector<float> samples;
    std::vector<std::thread::id> threads;
};

class RecordingAudioFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* clip, int channels,
                                         int frequency) override;
    RecordingAudio* last = nullptr;
    int made = 0;
};

}  // namespace videotest
