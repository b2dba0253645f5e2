/*
 * Reads a file by path through one buffer that holds a window of it. _base is the file offset of
 * _buffer[0], _position the next byte within the window and _count the window's valid bytes. After
 * every method the stream stands at _base + _count, and refillAt, which reads from wherever the
 * stream stands, depends on that. The typed reads are little-endian, take their bytes whole from
 * the window through fill, and return false when the file ends first. seek moves within the window
 * or refills it elsewhere, and clone opens its own stream on the same path and resumes at the same
 * window and position.
 */
#include "Flash/swl/CByteSequence.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "File/FileMethods.h"

namespace {

// Reads until size bytes came or the stream has no more.
uint32_t ReadFullyFromSwlStream(IO::InputStream& stream, uint8_t* destination, uint32_t size) {
    // A stream read may return fewer bytes than asked, so the loop gathers them until a read
    // returns zero; a short total means only that the stream has ended.
    uint32_t total = 0;
    while (total < size) {
        const uint32_t got = stream.Read(destination + total, size - total);
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

}  // namespace

CByteSequence::CByteSequence(const std::string& path) : _path(path) {
    openStream();
    refillAt(0);
}

CByteSequence::CByteSequence(const CByteSequence& source, CloneTag) : _path(source._path) {
    openStream();
    // The copied window holds the same file's bytes, so it stays valid; only the new stream has to
    // be moved, which happens below.
    std::memcpy(_buffer, source._buffer, sizeof(_buffer));
    _base = source._base;
    _position = source._position;
    _count = source._count;
    // The stream goes on where the source's stands.
    _stream->Seek(static_cast<int32_t>(_base + _count), IO::SeekBegin);
}

std::unique_ptr<CByteSequence> CByteSequence::clone() const {
    return std::unique_ptr<CByteSequence>(new CByteSequence(*this, CloneTag()));
}

void CByteSequence::openStream() {
    _stream = File::OpenFile(_path, true, true);
    // Seeking to the end and back measures the file. A negative Tell counts as an empty file, so
    // seek then rejects every offset past 0.
    _stream->Seek(0, IO::SeekEnd);
    const int32_t size = _stream->Tell();
    _fileSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    _stream->Seek(0, IO::SeekBegin);
}

void CByteSequence::refillAt(uint32_t offset) {
    // The stream must already stand at offset, because refillAt reads from there and only records
    // the offset. A short read at the end of the file leaves _count below kBufferSize, and at 0
    // past the end.
    _base = offset;
    _position = 0;
    _count = static_cast<uint16_t>(ReadFullyFromSwlStream(*_stream, _buffer, kBufferSize));
}

bool CByteSequence::fill(size_t n) {
    // Makes n unread bytes contiguous by moving the unread tail to the front and filling behind
    // it. Example: with _position 10, _count 12 and n 4, the 2 unread bytes move to index 0, _base
    // grows by 10 and up to kBufferSize − 2 more bytes are read; the result is true if at least 4
    // are then there.
    const size_t available = _count - _position;
    if (available >= n) {
        return true;
    }
    // A record larger than the buffer can never fit, so this fails at once.
    if (n > kBufferSize) {
        return false;
    }
    std::memmove(_buffer, _buffer + _position, available);
    _base += _position;
    _position = 0;
    const uint32_t got = ReadFullyFromSwlStream(*_stream, _buffer + available,
                                                static_cast<uint32_t>(kBufferSize - available));
    _count = static_cast<uint16_t>(available + got);
    return _count >= n;
}

bool CByteSequence::seek(uint32_t offset) {
    // An offset inside the window only moves _position and leaves the stream alone, which keeps
    // the invariant.
    if (offset >= _base && offset - _base < _count) {
        _position = static_cast<uint16_t>(offset - _base);
        return true;
    }
    // An offset equal to _fileSize is allowed: the refill reads nothing and the sequence stands at
    // the end, so the next read fails.
    if (offset > _fileSize) {
        return false;
    }
    _stream->Seek(static_cast<int32_t>(offset), IO::SeekBegin);
    refillAt(offset);
    return true;
}

bool CByteSequence::readRecord(void* destination, size_t n) {
    if (!fill(n)) {
        return false;
    }
    std::memcpy(destination, _buffer + _position, n);
    _position = static_cast<uint16_t>(_position + n);
    return true;
}

bool CByteSequence::readU16(uint16_t& value) {
    uint8_t bytes[2];
    if (!readRecord(bytes, sizeof(bytes))) {
        return false;
    }
    // Example: the bytes 0x34, 0x12 give 0x1234.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool CByteSequence::readU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!readRecord(bytes, sizeof(bytes))) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool CByteSequence::readS16(int16_t& value) {
    uint16_t bits = 0;
    if (!readU16(bits)) {
        return false;
    }
    // The bits are kept, so 0xFFFF becomes −1.
    value = static_cast<int16_t>(bits);
    return true;
}

bool CByteSequence::readS32(int32_t& value) {
    uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    value = static_cast<int32_t>(bits);
    return true;
}

bool CByteSequence::readF32(float& value) {
    uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    static_assert(sizeof(float) == sizeof(uint32_t), "32-bit floats");
    // The bits are copied unchanged, as the float pattern stored in the file.
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

uint32_t CByteSequence::readBytes(void* destination, uint32_t n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Whatever the window holds goes first. For more than a buffer's worth, the rest goes straight
    // from the stream into destination and the window is refilled after it; otherwise the window
    // is refilled and the rest is copied from it. Fewer than n bytes come back only when the file
    // ends.
    const uint32_t buffered = std::min<uint32_t>(n, _count - _position);
    std::memcpy(out, _buffer + _position, buffered);
    _position = static_cast<uint16_t>(_position + buffered);
    uint32_t delivered = buffered;
    const uint32_t rest = n - buffered;
    if (rest == 0) {
        return delivered;
    }
    // The buffer is used up: the stream stands at the next byte to read.
    const uint32_t next = _base + _count;
    if (rest > kBufferSize) {
        delivered += ReadFullyFromSwlStream(*_stream, out + delivered, rest);
        // The direct read leaves the stream at next plus what it delivered, so the refill starts
        // exactly there.
        refillAt(next + (delivered - buffered));
        return delivered;
    }
    refillAt(next);
    const uint32_t fromBuffer = std::min<uint32_t>(rest, _count);
    std::memcpy(out + delivered, _buffer, fromBuffer);
    _position = static_cast<uint16_t>(fromBuffer);
    return delivered + fromBuffer;
}

bool CByteSequence::readString(std::string& out) {
    // Reads up to a zero byte, which is consumed but not stored, and the string may span several
    // refills. If the file ends first the result is false and out holds the bytes read so far.
    out.clear();
    for (;;) {
        if (_position == _count) {
            refillAt(_base + _count);
            if (_count == 0) {
                return false;
            }
        }
        const uint8_t* start = _buffer + _position;
        const uint8_t* end = _buffer + _count;
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(start, 0, end - start));
        if (zero != nullptr) {
            out.append(reinterpret_cast<const char*>(start), zero - start);
            _position = static_cast<uint16_t>(zero - _buffer + 1);
            return true;
        }
        out.append(reinterpret_cast<const char*>(start), end - start);
        _position = _count;
    }
}

bool CByteSequence::skipPadding() {
    const uint32_t offset = tell();
    // Rounds up to a multiple of 4: offset 5 gives 8, and offset 8 stays 8.
    const uint32_t padded = (offset + 3u) & ~3u;
    if (padded == offset) {
        return true;
    }
    // padded < offset catches a wrap past the top of the 32-bit range.
    if (padded < offset || padded > _fileSize) {
        return false;
    }
    return seek(padded);
}
