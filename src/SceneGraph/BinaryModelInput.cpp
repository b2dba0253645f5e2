/*
 * Reads binary model files through a stream, keeping its own byte position and the size of the
 * file. Fixed fields are little-endian u32 values, floats taken from their bits, and matrices of
 * 16 floats. Counts are checked against the bytes left, and seeks and skips stop at the end of the
 * file. Failures throw BinaryModelError naming the path and the byte position.
 */
#include "BinaryModelInput.h"

#include <algorithm>
#include <cstring>

#include "File/FileMethods.h"
#include "Utils/Checks.h"

namespace SceneGraph {

namespace {

constexpr int32_t kBinaryModelStringChunk = 254;

}  // namespace

BinaryModelInput::BinaryModelInput(const std::string& path)
    : _path(path), _stream(File::OpenFile(path, true, true)) {
    _stream->Seek(0, IO::SeekEnd);
    // The size is found by seeking to the end. A negative Tell counts as size 0, after which any
    // positive count fails Fits.
    const int32_t size = _stream->Tell();
    _size = size > 0 ? static_cast<uint64_t>(size) : 0;
    _stream->Seek(0, IO::SeekBegin);
}

uint32_t BinaryModelInput::Read(void* buffer, uint32_t size) {
    const uint32_t got = _stream->Read(buffer, size);
    _position += got;
    return got;
}

uint32_t BinaryModelInput::U32() {
    uint8_t bytes[4] = {0, 0, 0, 0};
    Read(bytes, sizeof bytes);
    // Little-endian. Bytes the file does not deliver stay 0: with only 01 02 left, the result is
    // 513.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float BinaryModelInput::F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

math::Matrix4 BinaryModelInput::Matrix() {
    math::Matrix4 matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Sixteen floats, filled row by row.
            matrix.m[row][column] = F32();
        }
    }
    return matrix;
}

std::string BinaryModelInput::String() {
    const int32_t length = static_cast<int32_t>(U32());
    std::string text;
    char chunk[kBinaryModelStringChunk];
    for (int32_t remaining = length; remaining > 0;) {
        // The string is read in chunks of at most 254 bytes: a length of 300 reads 254 bytes, then
        // 46.
        const uint32_t wanted = static_cast<uint32_t>(std::min(remaining, kBinaryModelStringChunk));
        const uint32_t got = Read(chunk, wanted);
        // Each chunk is kept only up to its first zero byte; the bytes after that zero in the same
        // chunk are dropped, and the next chunk is still appended.
        text.append(chunk, strnlen(chunk, got));
        if (got != wanted) {
            ReportError("Assersion failed", "readed == math::min(strLength, 254)", __FILE__,
                        __LINE__);
            // The bytes still missing cannot come: the file has ended.
            Fail("a string of " + std::to_string(length) + " bytes is cut short by the end");
        }
        remaining -= static_cast<int32_t>(got);
    }
    return text;
}

uint32_t BinaryModelInput::Fits(int32_t count, const char* what, uint32_t recordSize) const {
    if (count <= 0) {
        return 0;
    }
    // The product is taken in 64 bits: 2^31-1 records of 72 bytes would overflow 32 bits.
    const uint64_t needed = static_cast<uint64_t>(count) * recordSize;
    if (needed > BytesLeft()) {
        Fail(std::to_string(count) + " " + what + " cannot fit in the " +
             std::to_string(BytesLeft()) + " bytes left");
    }
    return static_cast<uint32_t>(count);
}

void BinaryModelInput::Skip(uint32_t count, uint32_t size) {
    // Clamped to the file size, so skipping past the end leaves the position at the end.
    SeekTo(static_cast<uint32_t>(std::min(_position + static_cast<uint64_t>(count) * size, _size)));
}

void BinaryModelInput::SeekTo(uint32_t position) {
    // Past the end the stream stays at the end: reads there deliver nothing.
    _position = std::min<uint64_t>(position, _size);
    _stream->Seek(static_cast<int32_t>(_position), IO::SeekBegin);
}

void BinaryModelInput::Fail(const std::string& what) const {
    throw BinaryModelError("Binary model '" + _path + "' at byte " + std::to_string(_position) +
                           ": " + what);
}

}  // namespace SceneGraph
