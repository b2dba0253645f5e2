// CByteSequence: the buffered little-endian reader over one SWL library file.
//
// Small fields are served from a 1024-byte buffer that holds the file bytes from
// offset base on; blocks larger than the buffer are read straight from the stream.
// Every read is checked against the bytes the file really has: a read that cannot
// be completed fails (false, or fewer bytes delivered by readBytes) and leaves the
// reader at a valid place, so a truncated or hostile file is never read past its
// end. fileSize and remaining let record readers check counts before they
// allocate or loop.
//
// Main thread only; each library keeps its own reader. Depends on the file helpers
// (File::OpenFile) and the stream interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "IO/Stream.h"

class CByteSequence {
public:
    static constexpr uint32_t kBufferSize = 1024;

    // Opens the file by its path as given (no localised variant); a missing file
    // throws std::runtime_error("File not found: " + path).
    explicit CByteSequence(const std::string& path);

    CByteSequence(const CByteSequence&) = delete;
    CByteSequence& operator=(const CByteSequence&) = delete;

    // A second reader at the same place, over a stream of its own (the file is
    // opened again, with the same failure as construction).
    std::unique_ptr<CByteSequence> clone() const;

    // Moves to a file offset; false (nothing moved) beyond the end of the file.
    bool seek(uint32_t offset);

    // Fixed-size reads; false, with the reader unmoved, when the file ends first.
    bool readU16(uint16_t& value);
    bool readU32(uint32_t& value);
    bool readS16(int16_t& value);
    bool readS32(int32_t& value);
    bool readF32(float& value);
    // A record of n bytes (n at most kBufferSize) copied to destination as stored.
    bool readRecord(void* destination, size_t n);

    // Copies up to n bytes and answers how many were delivered (fewer only at the
    // end of the file); the reader stands right after them.
    uint32_t readBytes(void* destination, uint32_t n);

    // The bytes up to a 0 byte, which is consumed and not stored. False when the
    // file ends first (out then holds the bytes before the end).
    bool readString(std::string& out);

    // Skips to the next offset that is a multiple of 4 (nothing when it is one).
    bool skipPadding();

    // The file offset of the next byte to read.
    uint32_t tell() const { return _base + _position; }
    uint32_t fileSize() const { return _fileSize; }
    // The bytes between the read position and the end of the file.
    uint32_t remaining() const { return _fileSize - tell(); }
    const std::string& path() const { return _path; }

private:
    struct CloneTag {};
    CByteSequence(const CByteSequence& source, CloneTag);

    // Opens the stream of _path and measures the file.
    void openStream();
    // Makes at least n bytes (n <= kBufferSize) available from the position,
    // moving the unread bytes to the front and reading behind them; false when the
    // file has fewer.
    bool fill(size_t n);
    // Replaces the buffer by the bytes from the stream's position on.
    void refillAt(uint32_t offset);

    IO::StreamPtr _stream;
    std::string _path;
    uint8_t _buffer[kBufferSize] = {};
    // The stream always stands at _base + _count.
    uint32_t _base = 0;
    uint16_t _position = 0;
    uint16_t _count = 0;
    uint32_t _fileSize = 0;
};
