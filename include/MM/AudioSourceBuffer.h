// A PCM source over decoded bytes in memory (a sound resource's cache).
//
// The bytes are shared, never copied: every play gets its own position over them.
// No lock: the shared bytes are never written once the cache is loaded.
#pragma once

#include "MM/AudioSource.h"

namespace MM {

class AudioSourceBuffer : public AudioSource {
public:
    AudioSourceBuffer(const SharedBytes& bytes, int channels, int rate, int bits);

    uint32_t Read(void* buffer, uint32_t count) override;
    int GetChannels() override { return _channels; }
    int GetRate() override { return _rate; }
    int GetBits() override { return _bits; }
    uint32_t GetSize() override { return _size; }
    bool IsEnd() override { return _position >= _size; }
    // An offset that would leave 0..size halts; the position is then clamped.
    void Seek(int32_t offset, int origin) override;
    int32_t Tell() override { return static_cast<int32_t>(_position); }

private:
    SharedBytes _bytes;
    const uint8_t* _data;
    uint32_t _size;
    uint32_t _position;
    int _channels;
    int _rate;
    int _bits;
};

}  // namespace MM
