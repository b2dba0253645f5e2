// A stream over an owned growable buffer or a fixed outside buffer.
#include "IO/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Utils/Checks.h"

namespace IO {

MemoryStream::MemoryStream(uint32_t capacity)
    : _mode(Mutable), external_(false), external_data_(nullptr), length_(0), position_(0) {
    owned_.reserve(capacity);
}

MemoryStream::MemoryStream(void* data, uint32_t length, Mode mode)
    : _mode(mode), external_(true), external_data_(nullptr), length_(0), position_(0) {
    InitExternal(static_cast<uint8_t*>(data), length);
}

MemoryStream::MemoryStream(const void* data, uint32_t length)
    : _mode(ReadOnly), external_(true), external_data_(nullptr), length_(0), position_(0) {
    // Never written through: the mode is read-only for good.
    InitExternal(static_cast<uint8_t*>(const_cast<void*>(data)), length);
}

void MemoryStream::InitExternal(uint8_t* data, uint32_t length) {
    // After a failed check the stream stays empty (size 0), so a caller that goes on
    // cannot overrun anything.
    Assert(length > 0);
    if (length == 0) {
        Halt("invalid argument: length");
        return;
    }
    Assert(data != nullptr);
    if (data == nullptr) {
        return;
    }
    external_data_ = data;
    length_ = length;
}

uint32_t MemoryStream::Size() const {
    return external_ ? length_ : static_cast<uint32_t>(owned_.size());
}

uint8_t* MemoryStream::Data() {
    return external_ ? external_data_ : owned_.data();
}

uint32_t MemoryStream::Read(void* buffer, uint32_t size) {
    const uint32_t available = Size() - position_;
    const uint32_t count = std::min(size, available);
    if (count > 0) {
        std::memcpy(buffer, Data() + position_, count);
        position_ += count;
    }
    return count;
}

uint32_t MemoryStream::Write(const void* buffer, uint32_t size) {
    Assert(_mode == Mutable);
    if (_mode != Mutable) {
        Halt("cannot write to readonly stream");
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    const uint32_t count = std::min(size, Size() - position_);
    if (count > 0) {
        std::memcpy(Data() + position_, bytes, count);
        position_ += count;
    }
    if (external_) {
        return count;
    }
    // The owned buffer grows by what did not fit, up to the largest 32-bit size.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - position_;
    const uint32_t grow = std::min(size - count, room);
    owned_.insert(owned_.end(), bytes + count, bytes + count + grow);
    position_ += grow;
    return count + grow;
}

void MemoryStream::Seek(int32_t offset, int origin) {
    if (const std::optional<SeekTarget> target =
            FindSeekTarget(offset, origin, position_, Size())) {
        if (target->outside) {
            Halt("invalid argument: offset");
        }
        position_ = static_cast<uint32_t>(target->position);
    }
}

int32_t MemoryStream::Tell() {
    return static_cast<int32_t>(position_);
}

}  // namespace IO
