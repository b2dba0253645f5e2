/*
 * Builds the fixture videos and the helpers the timing and manager tests share. SolidVideo writes
 * one solid picture per FrameColours entry, with the tone track only when asked; Source wraps the
 * bytes in an in-memory data source; FrameIndex tells which fixture frame a decoded buffer shows;
 * WaitForFrame polls the manager until a frame is due. Gate and GateSource hold the decoding
 * worker: reads on any thread but the source's creator go through Pass, and a seek can arm the
 * gate so those reads block until Open or the patience deadline. RecordingAudio keeps every sample
 * and the thread that delivered it.
 */
#include "VideoFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Support/Tone.h"

namespace videotest {

using testsupport::Rgb;

const std::vector<Rgb>& FrameColours() {
    return testsupport::TenDistinctColours();
}

testsupport::SoundTrack ToneTrack() {
    testsupport::SoundTrack track;
    track.channels = 1;
    track.rate = kSoundRate;
    track.pcm = testsupport::Tone(1, kSoundRate, kSoundFrames, 440.0f, {kSoundAmplitude});
    return track;
}

std::vector<uint8_t> SolidVideo(th_pixel_fmt format, bool sound, th_colorspace space) {
    testsupport::VideoFormat f;
    f.pixelFormat = format;
    f.colorSpace = space;
    std::vector<testsupport::RgbPicture> pictures;
    for (const Rgb& colour : FrameColours()) {
        pictures.push_back(testsupport::RgbPicture::Solid(kSide, kSide, colour));
    }
    const testsupport::SoundTrack track = ToneTrack();
    return testsupport::WriteVideo(f, pictures, sound ? &track : nullptr);
}

std::unique_ptr<TheoraDataSource> Source(std::vector<uint8_t> bytes, const std::string& name) {
    return std::unique_ptr<TheoraDataSource>(
        new testsupport::MemoryDataSource(std::move(bytes), name));
}

// The bytes are promoted to int before subtracting, so nothing wraps; e.g. pixel (250, 10, 3)
// against (255, 0, 0) gives max(5, 10, 3) = 10.
int Distance(const unsigned char* pixel, Rgb colour) {
    return std::max({std::abs(pixel[0] - colour.r), std::abs(pixel[1] - colour.g),
                     std::abs(pixel[2] - colour.b)});
}

int FrameIndex(TheoraVideoFrame& frame, int tolerance) {
    const unsigned char* pixels = frame.getBuffer();
    const std::vector<Rgb>& colours = FrameColours();
    for (size_t i = 0; i < colours.size(); ++i) {
        bool all = true;
        for (int y = 0; y < frame.getHeight() && all; ++y) {
            for (int x = 0; x < frame.getWidth() && all; ++x) {
                // The stride is counted in pixels and each pixel takes 4 bytes, so both stride and
                // x are scaled by 4.
                const unsigned char* p =
                    pixels + (static_cast<size_t>(y) * frame.getStride() + x) * 4;
                all = Distance(p, colours[i]) <= tolerance && p[3] == 255;
            }
        }
        // The first colour that every pixel matches wins; one pixel off by more than the
        // tolerance, or with a fourth byte below 255, rules that colour out.
        if (all) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TheoraVideoFrame* WaitForFrame(TheoraVideoManager& manager, TheoraVideoClip* clip) {
    TheoraVideoFrame* frame = nullptr;
    // The result of WaitUntil is ignored: on timeout the last poll left frame null, and that is
    // returned.
    testsupport::WaitUntil([&] {
        manager.update(0.0f);
        frame = clip->getNextFrame();
        return frame != nullptr;
    });
    return frame;
}

void Gate::Close() {
    std::lock_guard<std::mutex> lock(_lock);
    _closed = true;
}

void Gate::CloseAtSeek() {
    std::lock_guard<std::mutex> lock(_lock);
    _closeAtSeek = true;
}

void Gate::Open() {
    {
        std::lock_guard<std::mutex> lock(_lock);
        _closed = false;
        _closeAtSeek = false;
    }
    _changed.notify_all();
}

bool Gate::WaitForHeldRead() {
    std::unique_lock<std::mutex> lock(_lock);
    return _changed.wait_for(lock, std::chrono::duration<double>(testsupport::kPatienceSeconds),
                             [this] { return _held; });
}

void Gate::Pass() {
    std::unique_lock<std::mutex> lock(_lock);
    // An open gate lets the read through at once without touching _held.
    if (!_closed) {
        return;
    }
    _held = true;
    _changed.notify_all();
    // A test that fails never leaves the worker held for good.
    _changed.wait_for(lock, std::chrono::duration<double>(testsupport::kPatienceSeconds),
                      [this] { return !_closed; });
    _held = false;
}

// A pending CloseAtSeek becomes a real close just once, so the first gated read after this seek is
// held.
void Gate::Seeked() {
    std::lock_guard<std::mutex> lock(_lock);
    if (_closeAtSeek) {
        _closed = true;
        _closeAtSeek = false;
    }
}

GateSource::GateSource(std::vector<uint8_t> bytes, std::shared_ptr<Gate> gate, int maxRead)
    : MemoryDataSource(std::move(bytes), "gated.ogv"),
      _gate(std::move(gate)),
      _maxRead(maxRead),
      _owner(std::this_thread::get_id()) {}

// Reads on the creating thread are never held; every read is cut to at most _maxRead bytes, so
// reading the data takes many reads.
int GateSource::read(void* buffer, int size) {
    if (std::this_thread::get_id() != _owner) {
        _gate->Pass();
    }
    return MemoryDataSource::read(buffer, std::min(size, _maxRead));
}

void GateSource::seek(uint64_t position) {
    // The gate is told first, so it is already closed for any read that follows this seek.
    _gate->Seeked();
    MemoryDataSource::seek(position);
}

void RecordingAudio::insertData(float* data, int count) {
    samples.insert(samples.end(), data, data + count);
    threads.push_back(std::this_thread::get_id());
}

TheoraAudioInterface* RecordingAudioFactory::createInstance(TheoraVideoClip* clip, int channels,
                                                            int frequency) {
    ++made;
    last = new RecordingAudio(clip, channels, frequency);
    return last;
}

}  // namespace videotest
