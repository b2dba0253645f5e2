// A stream over bytes in memory: either a growable buffer it owns, or a fixed buffer
// of the caller's that it neither owns nor frees (and that must outlive it).
//
// Depends on the stream interfaces and the checks.
#pragma once

#include <cstdint>
#include <vector>

#include "IO/Stream.h"

namespace IO {

class MemoryStream : public Stream {
public:
    enum Mode { Mutable = 0, ReadOnly = 1 };

    // An empty growable stream with at least capacity bytes reserved.
    explicit MemoryStream(uint32_t capacity = 0);
    // A stream of fixed size over the caller's buffer of length bytes.
    MemoryStream(void* data, uint32_t length, Mode mode);
    // A read-only stream over the caller's constant buffer.
    MemoryStream(const void* data, uint32_t length);

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    void Flush() override {}
    void Seek(int32_t offset, int origin) override;
    int32_t Tell() override;

    uint32_t Size() const;

private:
    void InitExternal(uint8_t* data, uint32_t length);
    uint8_t* Data();

    Mode _mode;
    bool external_;
    std::vector<uint8_t> owned_;
    uint8_t* external_data_;
    uint32_t length_;
    uint32_t position_;
};

}  // namespace IO
