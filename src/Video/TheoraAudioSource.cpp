// The video sound track's byte queue.
#include "Video/TheoraAudioSource.h"

#include <algorithm>

#include "Utils/Checks.h"

TheoraAudioSource::TheoraAudioSource(int channels, int rate) : _channels(channels), _rate(rate) {}

// Takes at most size bytes from the front of the queue and removes them, so an empty queue gives
// 0.
uint32_t TheoraAudioSource::Read(void* buffer, uint32_t size) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size, _bytes.size()));
    uint8_t* out = static_cast<uint8_t*>(buffer);
    std::copy_n(_bytes.begin(), count, out);
    _bytes.erase(_bytes.begin(), _bytes.begin() + count);
    return count;
}

// The queue only flows forward: seeking, telling and sizing stop the program.
void TheoraAudioSource::Seek(int32_t, int) {
    Halt("TheoraAudioSource::Seek: This method must never be called");
}

int32_t TheoraAudioSource::Tell() {
    Halt("TheoraAudioSource::Tell: This method must never be called");
    return 0;
}

uint32_t TheoraAudioSource::GetSize() {
    Halt("This method should never be called!");
    return 0;
}

// Each 16-bit sample goes in as two bytes, low byte first, so -2 (0xFFFE) becomes 0xFE then 0xFF.
void TheoraAudioSource::Append(int16_t value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    _bytes.push_back(static_cast<uint8_t>(bits & 0xff));
    _bytes.push_back(static_cast<uint8_t>(bits >> 8));
}
