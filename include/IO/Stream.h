// The byte-stream interfaces every file and memory buffer is read and written through,
// the stream utilities built on them, and the seek rule of the streams that keep
// their own position.
//
// All streams are reference counted (RefCounter) and held through boost::intrusive_ptr.
// Seekable is a virtual base, so a stream that is both input and output has one count.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"

namespace IO {

// Seek origins, as the int that Seek takes.
enum SeekOrigin { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

class Seekable : public RefCounter {
public:
    virtual void Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
};

class InputStream : public virtual Seekable {
public:
    // Reads up to size bytes; fewer come back at the end of the stream.
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
};

class OutputStream : public virtual Seekable {
public:
    virtual uint32_t Write(const void* buffer, uint32_t size) = 0;
    virtual void Flush() = 0;
};

class Stream : public InputStream, public OutputStream {};

typedef boost::intrusive_ptr<InputStream> InputStreamPtr;
typedef boost::intrusive_ptr<OutputStream> OutputStreamPtr;
typedef boost::intrusive_ptr<Stream> StreamPtr;

// Appends everything from the stream's position to its end to bytes (not cleared first).
void ReadAllBytes(InputStream& stream, std::vector<uint8_t>& bytes);

// Copies the input from its position to its end into the output.
void CopyStream(InputStream& input, OutputStream& output);

// The position Seek(offset, origin) asks for in a stream of size bytes that stands
// at position. From SeekEnd a positive offset counts back like a negative one. A
// position outside 0 ... size halts with "invalid argument: offset" and is clamped
// into it. None for an unknown origin: the seek then moves nothing.
std::optional<int64_t> SeekTarget(int32_t offset, int origin, int64_t position, int64_t size);

}  // namespace IO
