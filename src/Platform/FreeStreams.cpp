// The streams are walked as the C library's own fflush(NULL) walks them: glibc keeps
// every open stream in one list, chained through the public `_chain` field and
// guarded by the list's lock, and exports both (its ABI since 2.2.5).
// Holding the list's lock keeps each stream from being closed while it is looked at;
// it is let go between two walks, never held while waiting for a stream's lock.
#include "Platform/FreeStreams.h"

#include <dlfcn.h>
#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#ifndef __GLIBC__
#error "the streams are walked through glibc's list of open streams"
#endif

extern "C" {
// Declared by no installed header.
void _IO_list_lock(void) noexcept;
void _IO_list_unlock(void) noexcept;
}

namespace Platform {

namespace {

// The list's head (a `struct _IO_FILE_plus*`, whose first member is the FILE). Looked
// up rather than linked: a program's own reference to a library's variable gets a
// copy of it, which the library's own code, which changes the list, never sees.
FILE** ListHead() {
    static FILE** const head = static_cast<FILE**>(dlsym(RTLD_DEFAULT, "_IO_list_all"));
    return head;
}

// Looked up while the program starts, not at its end, when another thread might hold
// the dynamic loader's lock.
[[maybe_unused]] const bool listHeadFound = ListHead() != nullptr;

// How long a stream's lock may stay held by a call that runs before the stream is
// taken as held by a blocked one.
constexpr std::chrono::milliseconds kHeldStreamPatience{100};

bool InSet(FILE* stream, StreamSet set) {
    const int descriptor = fileno_unlocked(stream);
    bool neverBlocks = true;
    if (descriptor >= 0) {
        struct stat status {};
        neverBlocks = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    }
    return neverBlocks == (set == StreamSet::Files);
}

// One walk of the list: flushes what it can, and answers whether a stream of the set
// was held by another thread.
bool FlushOnce(StreamSet set) {
    FILE** const head = ListHead();
    if (head == nullptr) {
        return false;
    }
    bool held = false;
    _IO_list_lock();
    for (FILE* stream = *head; stream != nullptr; stream = stream->_chain) {
        if (ftrylockfile(stream) != 0) {
            held = held || InSet(stream, set);
            continue;
        }
        if (__fpending(stream) > 0 && InSet(stream, set)) {
            fflush_unlocked(stream);
        }
        funlockfile(stream);
    }
    _IO_list_unlock();
    return held;
}

}  // namespace

void FlushFreeStreams(StreamSet set, std::chrono::steady_clock::time_point deadline) {
    const auto giveUp = std::min(deadline, std::chrono::steady_clock::now() + kHeldStreamPatience);
    // A stream flushed in an earlier walk has nothing pending in a later one.
    while (FlushOnce(set) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace Platform
