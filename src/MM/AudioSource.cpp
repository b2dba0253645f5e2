// The PCM source factories and the block reader shared by all source kinds.
#include "MM/AudioSource.h"

#include <algorithm>
#include <cctype>

#include "MM/AudioSourceBuffer.h"
#include "MM/AudioSourceFileOgg.h"
#include "Utils/Checks.h"

namespace MM {

namespace {

const uint32_t kBlockSize = 4096;

// Compares the last four characters case-insensitively, so "Theme.OGG" matches and "ogg" alone
// does not.
bool HasOggExtension(const std::string& path) {
    static const char kExt[] = ".ogg";
    const size_t n = sizeof(kExt) - 1;
    if (path.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[path.size() - n + i]);
        if (std::tolower(c) != kExt[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Ogg is the only file kind. Any other extension is reported and gives a null source, which
// LoadData turns into an exception.
AudioSourcePtr AudioSource::CreateFromFile(const std::string& path) {
    if (HasOggExtension(path)) {
        return AudioSourcePtr(new AudioSourceFileOgg(path));
    }
    Halt("Unknown audio file extension: " + path);
    return AudioSourcePtr();
}

AudioSourcePtr AudioSource::CreateFromMemory(const SharedBytes& bytes, int channels, int rate,
                                             int bits) {
    // A nonzero channel count marks the bytes as raw PCM in that format. Zero marks them as an
    // encoded Ogg file, whose format the decoder finds itself.
    if (channels != 0) {
        return AudioSourcePtr(new AudioSourceBuffer(bytes, channels, rate, bits));
    }
    Assert(rate == 0);
    Assert(bits == 0);
    return AudioSourcePtr(new AudioSourceFileOgg(bytes));
}

// Appends to bytes rather than replacing them. The first read asks for min(count, 4096) bytes, and
// later reads ask for whole 4096-byte blocks while fewer than count have been appended and the
// source has not ended. With count 5000, this means a second 4096-byte read. A short read trims
// the vector, and a read of zero bytes ends the loop.
void AudioSource::ReadInto(std::vector<uint8_t>& bytes, uint32_t count) {
    const size_t start = bytes.size();
    bytes.reserve(start + kBlockSize);
    uint32_t block = std::min(count, kBlockSize);
    bytes.resize(start + block);
    uint32_t got = Read(bytes.data() + start, block);
    bytes.resize(start + got);
    size_t appended = got;
    while (appended < count && !IsEnd()) {
        const size_t at = bytes.size();
        bytes.resize(at + kBlockSize);
        got = Read(bytes.data() + at, kBlockSize);
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
        appended += got;
    }
}

}  // namespace MM
