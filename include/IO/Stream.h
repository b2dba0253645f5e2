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

// Where Seek(offset, origin) goes in a stream of size bytes that stands at position.
// From SeekEnd a positive offset counts back like a negative one. A position outside
// 0 ... size is clamped into it and marked outside: the stream then halts with
// "invalid argument: offset" itself, so that the report names the stream's own file.
struct SeekTarget {
    int64_t position;
    bool outside;
};
// None for an unknown origin: the seek then moves nothing.
std::optional<SeekTarget> FindSeekTarget(int32_t offset, int origin, int64_t position,
                                         int64_t size);

}  // namespace IO
