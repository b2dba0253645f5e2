// The compressor's thread limit set for the life of a scope: the processors are the
// limit again however the scope ends, so that a failed check leaves no cap behind.
#pragma once

#include "rivo/threadsupport.h"

struct ThreadCap {
    explicit ThreadCap(int cap) { SetCompressorThreadCapForTesting(cap); }
    ~ThreadCap() { SetCompressorThreadCapForTesting(0); }
    ThreadCap(const ThreadCap&) = delete;
    ThreadCap& operator=(const ThreadCap&) = delete;
};
