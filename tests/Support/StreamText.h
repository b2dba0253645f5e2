// The whole rest of a stream as text, for tests that compare file contents.
// Depends on: IO/Stream.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO/Stream.h"

namespace testsupport {

// "<null>" for a stream that was not opened.
template <class StreamPointer>
std::string ReadText(const StreamPointer& s) {
    if (!s)
        return "<null>";
    std::vector<uint8_t> bytes;
    IO::ReadAllBytes(*s, bytes);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
