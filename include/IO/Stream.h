// The byte-stream interfaces every file and memory buffer is read and written through,
// and the two stream utilities built on them.
//
// All streams are reference counted (RefCounter) and held through boost::intrusive_ptr.
// Seekable is a virtual base, so a stream that is both input and output has one count.
#pragma once

#include <cstdint>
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

}  // namespace IO
