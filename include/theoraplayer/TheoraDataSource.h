// Where a video clip reads its Ogg file from: the player kit's only way to reach
// bytes, implemented by its user (a file of the engine's file systems, memory, ...).
//
// A clip owns its data source. The headers are read through it on the thread that
// creates the clip; afterwards only the decoding worker reads, seeks and asks for the
// position, one call at a time. Depends on nothing.
#pragma once

#include <cstdint>
#include <string>

class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;

    // Reads up to size bytes into buffer; returns the number read, 0 at the end.
    virtual int read(void* buffer, int size) = 0;
    // A text naming the source in log lines.
    virtual std::string repr() = 0;
    // Moves to a byte position counted from the start.
    virtual void seek(uint64_t position) = 0;
    // The length in bytes.
    virtual uint64_t size() = 0;
    // The current byte position.
    virtual uint64_t tell() = 0;
};
