// PCM sources: decoded sound handed to a playing sample as a byte stream of 16-bit
// signed little-endian samples, interleaved by channel.
//
// Offsets, sizes and positions are in bytes of decoded PCM. Sources are reference
// counted; the factories pick the kind (an Ogg Vorbis decoder or PCM in memory).
// Depends on the stream interfaces, the virtual file system and the checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "IO/Stream.h"

namespace MM {

class AudioSource;
typedef boost::intrusive_ptr<AudioSource> AudioSourcePtr;
typedef std::shared_ptr<const std::vector<uint8_t>> SharedBytes;

class AudioSource : public IO::InputStream {
public:
    // Read (buffer, count) answers the bytes delivered; Seek and Tell come from the
    // stream interfaces.
    virtual int GetChannels() = 0;
    // Samples per second.
    virtual int GetRate() = 0;
    // Bits per sample (always 16 for what the engine plays).
    virtual int GetBits() = 0;
    // Total decoded bytes.
    virtual uint32_t GetSize() = 0;
    virtual bool IsEnd() = 0;

    // A decoder for a sound file chosen by its extension (".ogg", any letter case);
    // any other extension halts and gives null. A missing file throws the file
    // system's "File not found: " error.
    static AudioSourcePtr CreateFromFile(const std::string& path);
    // PCM in memory when channels is not 0; otherwise the bytes are a compressed
    // file (rate and bits must then be 0) decoded from memory.
    static AudioSourcePtr CreateFromMemory(const SharedBytes& bytes, int channels, int rate,
                                           int bits);

    // Appends at least count decoded bytes unless the source ends first; reads in
    // blocks of 4096 bytes, so the total can pass count by less than a block.
    void ReadInto(std::vector<uint8_t>& bytes, uint32_t count);

    // The sample rates the engine plays: from 1 Hz (OpenAL refuses less) to 192 kHz,
    // the highest rate sound devices and Vorbis encoders use. A streamed sample
    // queues a second of sound per buffer, so the rate sizes its buffers: a stereo
    // second at 192 kHz is 768 KB, where a rate from a hostile file (up to 2^32 - 1)
    // would ask for gigabytes and overflow the size.
    static constexpr long kHighestRate = 192000;
    static bool IsPlayableRate(long rate) { return rate >= 1 && rate <= kHighestRate; }
};

}  // namespace MM
