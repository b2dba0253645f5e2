// Little-endian typed reads.
#include "IO/BinaryReader.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "IO/IOError.h"

namespace IO {

namespace {

uint32_t LittleEndian32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Strings are read in pieces, so a hostile count cannot make us reserve memory for
// bytes the stream does not hold.
const uint32_t kStringChunk = 64 * 1024;

}  // namespace

bool BinaryReader::ReadBytes(void* buffer, uint32_t size) {
    const uint32_t count = stream_->Read(buffer, size);
    if (count < size) {
        // On a short read the rest is zero-filled, so the buffer never holds stale bytes.
        std::memset(static_cast<uint8_t*>(buffer) + count, 0, size - count);
        return false;
    }
    return true;
}

void BinaryReader::ReadOrThrow(void* buffer, uint32_t size) {
    if (!ReadBytes(buffer, size)) {
        // Any short read ends the typed reads below with std::system_error.
        throw std::system_error(MakeStdErrorCode(IOError::ReadFailed));
    }
}

uint8_t BinaryReader::ReadUInt8() {
    uint8_t b;
    ReadOrThrow(&b, 1);
    return b;
}

uint16_t BinaryReader::ReadUInt16() {
    uint8_t b[2];
    ReadOrThrow(b, 2);
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t BinaryReader::ReadUInt32() {
    uint8_t b[4];
    ReadOrThrow(b, 4);
    return LittleEndian32(b);
}

float BinaryReader::ReadFloat() {
    const uint32_t bits = ReadUInt32();
    float value;
    // The 32 bits are reinterpreted as a float, without numeric conversion.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t BinaryReader::ReadUInt32(boost::system::error_code& ec) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) {
        // The value from the zero-filled bytes is still returned, so callers must check ec.
        ec = MakeErrorCode(IOError::ReadFailed);
    }
    return LittleEndian32(b);
}

std::string BinaryReader::ReadString(boost::system::error_code& ec) {
    // A string is a 32-bit byte count followed by that many bytes.
    const uint32_t count = ReadUInt32(ec);
    if (ec || count == 0) {
        return std::string();
    }
    std::string result;
    uint32_t left = count;
    while (left > 0) {
        // Pieces are at most 64 KiB: a count of 100000 reads 65536 bytes, then 34464.
        const uint32_t piece = std::min(left, kStringChunk);
        const size_t at = result.size();
        result.resize(at + piece);
        if (stream_->Read(&result[at], piece) < piece) {
            ec = MakeErrorCode(IOError::ReadFailed);
            // A short read anywhere gives an empty string, not the part already read.
            return std::string();
        }
        left -= piece;
    }
    return result;
}

std::string BinaryReader::ReadString() {
    boost::system::error_code ec;
    std::string result = ReadString(ec);
    if (ec) {
        // The throwing form reports any failure as ReadFailed.
        throw std::system_error(MakeStdErrorCode(IOError::ReadFailed));
    }
    return result;
}

}  // namespace IO
