// PCM in memory: reads and seeks over shared decoded bytes.
#include "MM/AudioSourceBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Utils/Checks.h"

namespace MM {

AudioSourceBuffer::AudioSourceBuffer(const SharedBytes& bytes, int channels, int rate, int bits)
    : _bytes(bytes),
      _data(bytes ? bytes->data() : nullptr),
      _size(bytes ? static_cast<uint32_t>(bytes->size()) : 0),
      _position(0),
      _channels(channels),
      _rate(rate),
      _bits(bits) {}

uint32_t AudioSourceBuffer::Read(void* buffer, uint32_t count) {
    const uint32_t n = std::min(count, _size - std::min(_position, _size));
    if (n > 0) {
        std::memcpy(buffer, _data + _position, n);
        _position += n;
    }
    return n;
}

void AudioSourceBuffer::Seek(int32_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case IO::SeekBegin:
            target = offset;
            break;
        case IO::SeekCurrent:
            target = static_cast<int64_t>(_position) + offset;
            break;
        case IO::SeekEnd:
            // A positive offset counts back from the end like a negative one.
            target = static_cast<int64_t>(_size) - std::llabs(static_cast<int64_t>(offset));
            break;
        default:
            return;
    }
    if (target < 0 || target > static_cast<int64_t>(_size)) {
        Halt("invalid argument: offset");
        target = std::max<int64_t>(0, std::min<int64_t>(target, _size));
    }
    _position = static_cast<uint32_t>(target);
}

}  // namespace MM
