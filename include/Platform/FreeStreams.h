// Writing out the C library's streams (stdio: Lua's io library writes through them)
// at an end that must not wait on another thread.
//
// std::fflush(nullptr) takes each stream's lock in turn, and a call blocked on a
// stream holds its lock for as long as it blocks: Lua's io.read on a terminal or a
// pipe, a write into a pipe that nobody reads. FlushFreeStreams writes out only the
// streams whose lock it gets, and waits a short while for a lock that is held, as a
// call that runs (not one that is blocked) lets it go at once. Flushing itself may
// block too, on a pipe or terminal that takes nothing more, so the streams are
// flushed in two sets: first those that never block (regular files, streams without
// a descriptor), then the others.
//
// A process that ends this way ends at once afterwards (std::_Exit): the streams'
// lists and locks are the C library's, and this runs while other threads may still
// use them.
#pragma once

#include <chrono>

namespace Platform {

enum class StreamSet {
    Files,   // regular files and streams without a descriptor: a flush never blocks
    Others,  // pipes, terminals, sockets and devices: a flush may block
};

// Flushes the streams of the set that have output pending and whose lock is free, or
// frees up within a short while (at most until the deadline). A stream that another
// thread holds for longer is left as it is.
void FlushFreeStreams(StreamSet set, std::chrono::steady_clock::time_point deadline);

}  // namespace Platform
