// PCM in memory: reads and seeks over shared decoded bytes.
#include "MM/AudioSourceBuffer.h"

#include <algorithm>
#include <cstring>

#include "IO/Stream.h"
#include "Utils/Checks.h"

namespace MM {

// A null byte pointer gives an empty source: its size is 0, so every read returns 0.
AudioSourceBuffer::AudioSourceBuffer(const SharedBytes& bytes, int channels, int rate, int bits)
    : _bytes(bytes),
      _data(bytes ? bytes->data() : nullptr),
      _size(bytes ? static_cast<uint32_t>(bytes->size()) : 0),
      _position(0),
      _channels(channels),
      _rate(rate),
      _bits(bits) {}

uint32_t AudioSourceBuffer::Read(void* buffer, uint32_t count) {
    // The inner min keeps the subtraction from wrapping if the position ever stands past the end.
    // For example, size 100 and position 120 give min(count, 0) = 0, so nothing is copied.
    const uint32_t n = std::min(count, _size - std::min(_position, _size));
    if (n > 0) {
        std::memcpy(buffer, _data + _position, n);
        _position += n;
    }
    return n;
}

// When FindSeekTarget gives no target, the position is left as it was. A target marked outside is
// reported through Halt before the position is taken from it.
void AudioSourceBuffer::Seek(int32_t offset, int origin) {
    if (const std::optional<IO::SeekTarget> target =
            IO::FindSeekTarget(offset, origin, _position, _size)) {
        if (target->outside) {
            Halt("invalid argument: offset");
        }
        _position = static_cast<uint32_t>(target->position);
    }
}

}  // namespace MM
