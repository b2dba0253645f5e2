// The sound track of a playing video as a PCM source: the bytes the video's audio
// interface appends (16-bit signed, low byte first, channels interleaved), taken
// from the front by the streamed sample that plays them.
//
// It only ever plays forward: asking its size, seeking or asking its position halts.
// It ends once the video has told it that no more sound will come and every queued
// byte has been read; until then an empty queue is a pause in the sound, not its end,
// and the sample waits for more. Main thread only (the video's update appends, the
// sample's update inside it reads). Depends on the PCM source interface and the
// checks.
#pragma once

#include <cstdint>
#include <deque>

#include "MM/AudioSource.h"

class TheoraAudioSource : public MM::AudioSource {
public:
    TheoraAudioSource(int channels, int rate);

    // Takes up to size bytes from the front of the queue; 0 when it is empty.
    uint32_t Read(void* buffer, uint32_t size) override;
    void Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int GetChannels() override { return _channels; }
    int GetRate() override { return _rate; }
    int GetBits() override { return 16; }
    uint32_t GetSize() override;
    bool IsEnd() override { return _ended && _bytes.empty(); }

    // Appends one sample value.
    void Append(int16_t value);
    // No sound will follow what is queued (or, false, sound comes again: a rewind).
    void SetEnded(bool ended) { _ended = ended; }
    bool IsEnded() const { return _ended; }
    // Drops the queued bytes.
    void Clear() { _bytes.clear(); }
    size_t QueuedBytes() const { return _bytes.size(); }

private:
    int _channels;
    int _rate;
    bool _ended = false;
    std::deque<uint8_t> _bytes;
};
