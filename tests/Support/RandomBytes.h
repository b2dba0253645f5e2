// Bytes drawn from a seeded generator: the same seed gives the same bytes on every
// run. Header only, so that areas which link no test kit (the codec's) use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

}  // namespace testsupport
