// Typed little-endian reads from an input stream, for the engine's binary formats.
//
// A stream that ends early is an error: the throwing forms throw std::system_error
// with IOError::ReadFailed ("failed to read", category "IOError"); the error-code
// forms store that code and go on. Depends on the stream interfaces and IO/IOError.h.
#pragma once

#include <cstdint>
#include <string>

#include <boost/system/error_code.hpp>

#include "IO/Stream.h"

namespace IO {

class BinaryReader {
public:
    explicit BinaryReader(const InputStreamPtr& stream) : stream_(stream) {}

    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    float ReadFloat();
    // A 32-bit byte count, then that many bytes taken as they are.
    std::string ReadString();

    // On a short read: stores the error in ec and returns the bytes that came (zeros
    // for the rest).
    uint32_t ReadUInt32(boost::system::error_code& ec);
    // Empty when ec holds an error after the count (also one stored before the call)
    // or when the bytes fall short.
    std::string ReadString(boost::system::error_code& ec);

private:
    // Reads exactly size bytes; false when fewer came (the rest of buffer is zero).
    bool ReadBytes(void* buffer, uint32_t size);
    void ReadOrThrow(void* buffer, uint32_t size);

    InputStreamPtr stream_;
};

}  // namespace IO
