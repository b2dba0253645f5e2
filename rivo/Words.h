// Little-endian 16- and 32-bit words in byte buffers: the one layout of every word
// the codec stores, whatever the host's order (the two words of a PVRTC block, BMP
// header fields, the words of WriteU32 and ReadU32).
//
// Depends on: nothing (plain C++).
#pragma once

#include <cstdint>

// The word at `p`, lowest byte first.
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Stores the word's four bytes at `p`, lowest first.
inline void StoreU32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

inline uint16_t LoadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

inline void StoreU16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}
