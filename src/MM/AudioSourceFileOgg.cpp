// Ogg Vorbis decoding through vorbisfile's callbacks over an engine stream.
#include "MM/AudioSourceFileOgg.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "IO/MemoryStream.h"
#include "IO/Stream.h"
#include "IO/StreamCallbacks.h"
#include "Utils/Checks.h"

namespace MM {

namespace {

size_t ReadCallback(void* ptr, size_t size, size_t count, void* datasource) {
    if (size == 0 || count == 0) {
        return 0;
    }
    const size_t wanted = std::min<size_t>(size * count, UINT32_MAX);
    IO::InputStream* stream = static_cast<IO::InputStream*>(datasource);
    const uint32_t got = stream->Read(ptr, static_cast<uint32_t>(wanted));
    return got / size;
}

int SeekCallback(void* datasource, ogg_int64_t offset, int whence) {
    IO::InputStream* stream = static_cast<IO::InputStream*>(datasource);
    int origin = IO::SeekBegin;
    if (whence == SEEK_CUR) {
        origin = IO::SeekCurrent;
    } else if (whence == SEEK_END) {
        origin = IO::SeekEnd;
    }
    stream->Seek(static_cast<int32_t>(static_cast<uint32_t>(offset & 0xffffffff)), origin);
    // A seek that did not land where asked must not pass for a good one, or the
    // decoder would go on reading from the wrong place.
    if (origin == IO::SeekBegin && stream->Tell() != static_cast<int32_t>(offset)) {
        return -1;
    }
    return 0;
}

long TellCallback(void* datasource) {
    return IO::TellCallback(static_cast<IO::InputStream*>(datasource), nullptr);
}

IO::InputStreamPtr OpenStream(const std::string& path) {
    IO::StreamPtr stream = File::OpenFile(path, true, true);
    return IO::InputStreamPtr(stream.get());
}

IO::InputStreamPtr MemoryStreamOver(const SharedBytes& bytes) {
    if (!bytes || bytes->empty()) {
        // An empty cache decodes as a failed file; the memory stream refuses length 0.
        return IO::InputStreamPtr();
    }
    return IO::InputStreamPtr(
        new IO::MemoryStream(bytes->data(), static_cast<uint32_t>(bytes->size())));
}

}  // namespace

AudioSourceFileOgg::AudioSourceFileOgg(const std::string& path)
    : _stream(OpenStream(path)),
      _opened(false),
      _valid(false),
      _end(false),
      _broken(false),
      _channels(0),
      _rate(0),
      _size(0),
      _skip(0) {
    std::memset(&_vf, 0, sizeof(_vf));
}

AudioSourceFileOgg::AudioSourceFileOgg(const SharedBytes& bytes)
    : _bytes(bytes),
      _stream(MemoryStreamOver(bytes)),
      _opened(false),
      _valid(false),
      _end(false),
      _broken(false),
      _channels(0),
      _rate(0),
      _size(0),
      _skip(0) {
    std::memset(&_vf, 0, sizeof(_vf));
}

AudioSourceFileOgg::~AudioSourceFileOgg() {
    if (_valid) {
        ov_clear(&_vf);
    }
}

bool AudioSourceFileOgg::EnsureOpen() {
    if (_opened) {
        return _valid;
    }
    _opened = true;
    if (_stream) {
        ov_callbacks callbacks;
        callbacks.read_func = &ReadCallback;
        callbacks.seek_func = &SeekCallback;
        callbacks.close_func = nullptr;
        callbacks.tell_func = &TellCallback;
        if (ov_open_callbacks(_stream.get(), &_vf, nullptr, 0, callbacks) == 0) {
            _valid = true;
        }
    }
    if (_valid) {
        vorbis_info* info = ov_info(&_vf, -1);
        const ogg_int64_t frames = ov_pcm_total(&_vf, -1);
        // Sizes and offsets are 32-bit signed byte counts: a stream claiming more (its
        // granule positions say how long it is) is treated as a damaged file rather
        // than wrapped round. The frame count is checked before it is multiplied.
        const int64_t frameBytes = info && info->channels > 0 ? int64_t{info->channels} * 2 : 0;
        const int64_t size = frameBytes > 0 && frames >= 0 && frames <= INT32_MAX / frameBytes
                                 ? frames * frameBytes
                                 : -1;
        if (!info || info->channels <= 0 || !IsPlayableRate(info->rate) || size < 0) {
            ov_clear(&_vf);
            _valid = false;
        } else {
            _channels = info->channels;
            _rate = static_cast<int>(std::min<long>(info->rate, INT_MAX));
            _size = static_cast<uint32_t>(size);
        }
    }
    if (!_valid) {
        _end = true;
        Halt("failed to open ogg file");
    }
    return _valid;
}

uint32_t AudioSourceFileOgg::FrameBytes() const {
    return static_cast<uint32_t>(_channels) * 2;
}

bool AudioSourceFileOgg::IsValid() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return EnsureOpen();
}

int AudioSourceFileOgg::GetChannels() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!EnsureOpen()) {
        return 0;
    }
    vorbis_info* info = ov_info(&_vf, -1);
    return info ? info->channels : _channels;
}

int AudioSourceFileOgg::GetRate() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!EnsureOpen()) {
        return 0;
    }
    vorbis_info* info = ov_info(&_vf, -1);
    return info ? static_cast<int>(info->rate) : _rate;
}

uint32_t AudioSourceFileOgg::GetSize() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    EnsureOpen();
    return _size;
}

bool AudioSourceFileOgg::IsEnd() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    EnsureOpen();
    return _end;
}

uint32_t AudioSourceFileOgg::Read(void* buffer, uint32_t count) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!EnsureOpen() || _broken || count == 0) {
        return 0;
    }
    // One decoded packet at most per call; the bytes left from a seek into the middle
    // of a sample frame are decoded along and dropped.
    const uint32_t want = std::min<uint32_t>(count, 1u << 20);
    std::vector<char> scratch;
    char* target = static_cast<char*>(buffer);
    if (_skip > 0) {
        scratch.resize(want + _skip);
        target = scratch.data();
    }
    int bitstream = 0;
    const long ret = ov_read(&_vf, target, static_cast<int>(want + _skip), 0, 2, 1, &bitstream);
    if (ret == 0) {
        _end = true;
        return 0;
    }
    if (ret < 0) {
        switch (ret) {
            case OV_HOLE:
                WriteWarning("ogg data inconsistent");
                return 0;
            case OV_EBADLINK:
                Halt("failed to read ogg vorbis: OV_EBADLINK");
                break;
            case OV_EINVAL:
                Halt("failed to read ogg vorbis: OV_EINVAL");
                break;
            default:
                Halt("failed to read ogg vorbis: unknown error");
                break;
        }
        // The decoder cannot go on past such an error: callers stop at the end flag
        // instead of asking again for ever.
        _broken = true;
        _end = true;
        return 0;
    }
    uint32_t got = static_cast<uint32_t>(ret);
    if (_skip > 0) {
        const uint32_t drop = std::min(got, _skip);
        _skip -= drop;
        got -= drop;
        std::memcpy(buffer, scratch.data() + drop, got);
    }
    return got;
}

void AudioSourceFileOgg::Seek(int32_t offset, int origin) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const bool valid = EnsureOpen();
    const int64_t size = _size;
    const std::optional<IO::SeekTarget> sought = IO::FindSeekTarget(offset, origin, Tell(), size);
    if (!sought) {
        return;
    }
    if (sought->outside) {
        Halt("invalid argument: offset");
    }
    const int64_t target = sought->position;
    if (!valid || _broken) {
        _end = true;
        return;
    }
    const uint32_t frameBytes = FrameBytes();
    const int ret = ov_pcm_seek(&_vf, target / frameBytes);
    Assert(ret == 0);
    if (ret != 0) {
        // Where the decoder stands is unknown: read nothing rather than the wrong part.
        _skip = 0;
        _broken = true;
        _end = true;
        return;
    }
    _skip = static_cast<uint32_t>(target % frameBytes);
    _end = target == size;
}

int32_t AudioSourceFileOgg::Tell() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!EnsureOpen()) {
        return 0;
    }
    const ogg_int64_t frame = ov_pcm_tell(&_vf);
    if (frame < 0) {
        return 0;
    }
    // A damaged stream may stand at any granule position: the frame is limited to
    // the size before it becomes a byte count.
    const int64_t frames = std::min<int64_t>(frame, _size / FrameBytes());
    return static_cast<int32_t>(
        std::min<int64_t>(frames * FrameBytes() + _skip, static_cast<int64_t>(_size)));
}

}  // namespace MM
