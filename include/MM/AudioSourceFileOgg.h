// An Ogg Vorbis decoder reading an engine stream: a file, or a compressed file held in
// memory.
//
// The decoder opens on first use. A file that is not Ogg Vorbis, is too damaged to
// open, or has a sample rate the engine does not play (AudioSource::IsPlayableRate),
// is reported once and then behaves as an empty sound: size 0, reads give 0 with the
// end flag set. Every operation takes the decoder's own recursive lock, since the
// audio thread and loader threads read decoders the main thread made.
// Depends on the stream interfaces, vorbisfile, the log and the checks.
#pragma once

#include <mutex>
#include <string>

#include <vorbis/vorbisfile.h>

#include "MM/AudioSource.h"

namespace MM {

class AudioSourceFileOgg : public AudioSource {
public:
    // Opens the file through the virtual file system by its own path (no localised
    // variant); a missing file throws "File not found: " + path.
    explicit AudioSourceFileOgg(const std::string& path);
    // Decodes the compressed bytes, which the source keeps alive.
    explicit AudioSourceFileOgg(const SharedBytes& bytes);
    ~AudioSourceFileOgg() override;

    AudioSourceFileOgg(const AudioSourceFileOgg&) = delete;
    AudioSourceFileOgg& operator=(const AudioSourceFileOgg&) = delete;

    uint32_t Read(void* buffer, uint32_t count) override;
    int GetChannels() override;
    int GetRate() override;
    int GetBits() override { return 16; }
    uint32_t GetSize() override;
    bool IsEnd() override;
    void Seek(int32_t offset, int origin) override;
    int32_t Tell() override;

    // False when the stream could not be decoded (after the first use).
    bool IsValid();

private:
    // Opens the decoder on first use; true when it is usable.
    bool EnsureOpen();
    uint32_t FrameBytes() const;

    SharedBytes _bytes;
    IO::InputStreamPtr _stream;
    OggVorbis_File _vf;
    bool _opened;
    bool _valid;
    bool _end;
    // The library failed a seek or a read: where it stands is unknown, and reading
    // on from there can crash inside it, so the source stays at its end.
    bool _broken;
    int _channels;
    int _rate;
    uint32_t _size;
    // Bytes still to drop from the front of the next decode after a seek to a byte
    // that is not the first of a sample frame.
    uint32_t _skip;
    std::recursive_mutex _mutex;
};

}  // namespace MM
