// Encoders of movie-clip decoder data for the clip tests: key-frame lists and
// command streams of both formats, written byte by byte from small tables, and the
// decoder data blocks that join them.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Flash/core/FlashMatrix.h"

namespace cliptest {

using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
}
inline void PutU16(Bytes& out, uint32_t v) {
    PutU8(out, v);
    PutU8(out, v >> 8);
}
inline void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, v);
    PutU16(out, v >> 16);
}
inline void PutF32(Bytes& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}
inline void PutMatrix(Bytes& out, const FlashMatrix& m) {
    for (float v : m.m) {
        PutF32(out, v);
    }
}
inline void PutBlock(Bytes& out, const Bytes& block) {
    PutU32(out, static_cast<uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

struct KeyPlacement {
    uint32_t child;
    uint8_t red, green, blue;
    uint8_t alpha;  // byte; "dens" stores it as byte / 255
    FlashMatrix matrix;
};

inline Bytes DensKeyList(const std::vector<KeyPlacement>& places) {
    Bytes out;
    for (const KeyPlacement& p : places) {
        PutU32(out, p.child);
        PutF32(out, static_cast<float>(p.alpha) / 255.0f);
        PutU8(out, p.red);
        PutU8(out, p.green);
        PutU8(out, p.blue);
        PutU8(out, 0);
        PutMatrix(out, p.matrix);
    }
    PutU32(out, 0x7FFFFFFF);
    return out;
}

inline Bytes AndrKeyList(const std::vector<KeyPlacement>& places) {
    Bytes out;
    for (const KeyPlacement& p : places) {
        PutU16(out, p.child);
        PutU8(out, p.alpha);
        PutU8(out, p.red);
        PutU8(out, p.green);
        PutU8(out, p.blue);
        PutMatrix(out, p.matrix);
    }
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0x7F}) {
        PutU8(out, b);
    }
    return out;
}

// One "dens" frame: forward stream, and the backward one when not empty (the
// forward stream then gains the FE 00 00 FE marker).
struct DensFrame {
    Bytes forward;
    Bytes backward;
};

// "dens" decoder data after the clip record: key-frame count, key frames, frames.
inline Bytes DensData(const std::vector<std::pair<uint32_t, Bytes>>& keys,
                      const std::vector<DensFrame>& frames) {
    Bytes out;
    PutU32(out, static_cast<uint32_t>(keys.size()));
    for (const auto& key : keys) {
        PutU32(out, key.first);
        PutBlock(out, key.second);
    }
    for (const DensFrame& frame : frames) {
        if (frame.backward.empty()) {
            PutBlock(out, frame.forward);
            continue;
        }
        Bytes forward = frame.forward;
        // The stream's own end marker stays; the marker follows it.
        for (uint8_t b : {0xFE, 0x00, 0x00, 0xFE}) {
            forward.push_back(b);
        }
        PutBlock(out, forward);
        PutBlock(out, frame.backward);
    }
    return out;
}

// "andr" decoder data: divisors, key-frame count, key frames, then the streams of
// the frames without a key frame, in frame order.
inline Bytes AndrData(const std::vector<std::pair<float, float>>& divisors,
                      const std::vector<std::pair<uint32_t, Bytes>>& keys,
                      const std::vector<Bytes>& streams) {
    Bytes out;
    PutU32(out, static_cast<uint32_t>(divisors.size()));
    for (const auto& d : divisors) {
        PutF32(out, d.first);
        PutF32(out, d.second);
    }
    PutU32(out, static_cast<uint32_t>(keys.size()));
    for (const auto& key : keys) {
        PutU32(out, key.first);
        PutBlock(out, key.second);
    }
    for (const Bytes& stream : streams) {
        PutBlock(out, stream);
    }
    return out;
}

// A stream of the end marker alone.
inline Bytes StreamEnd() {
    return Bytes{0x00};
}

// "dens" commands.
inline void DensSetAlpha(Bytes& out, uint32_t child, uint8_t alpha) {
    PutU8(out, 0x04);
    PutU8(out, alpha);
    PutU16(out, child);
}
inline void DensSetRgb(Bytes& out, uint32_t child, uint8_t r, uint8_t g, uint8_t b) {
    PutU8(out, 0x05);
    PutU8(out, r);
    PutU8(out, g);
    PutU8(out, b);
    PutU16(out, child);
    PutU16(out, 0);
}
inline void DensSetMatrix(Bytes& out, uint32_t child, const FlashMatrix& m) {
    PutU8(out, 0x03);
    PutU8(out, 0x3F);
    PutU16(out, child);
    PutMatrix(out, m);
}
inline void DensRemove(Bytes& out, uint32_t child, uint32_t depth) {
    PutU8(out, 0x01);
    PutU8(out, depth);
    PutU16(out, child);
}
inline void DensInsert(Bytes& out, const KeyPlacement& p, uint32_t depth) {
    PutU8(out, 0x02);
    PutU8(out, p.red);
    PutU8(out, p.green);
    PutU8(out, p.blue);
    PutU16(out, p.child);
    PutU16(out, depth);
    PutF32(out, static_cast<float>(p.alpha) / 255.0f);
    PutMatrix(out, p.matrix);
}
inline void DensEnd(Bytes& out) {
    PutU8(out, 0x00);
}

// "andr" commands.
inline void AndrSetAlpha(Bytes& out, uint32_t child, uint8_t alpha) {
    PutU8(out, 0x52);
    PutU16(out, child);
    PutU8(out, alpha);
}
inline void AndrRemove(Bytes& out, uint32_t child, uint32_t depth) {
    PutU8(out, 0x10);
    PutU16(out, child);
    PutU16(out, depth);
}
inline void AndrInsert(Bytes& out, const KeyPlacement& p, uint32_t depth) {
    PutU8(out, 0x20);
    PutU16(out, p.child);
    PutU16(out, depth);
    PutU8(out, p.alpha);
    PutU8(out, p.red);
    PutU8(out, p.green);
    PutU8(out, p.blue);
    PutMatrix(out, p.matrix);
}
inline void AndrSetMatrix(Bytes& out, uint32_t child, const FlashMatrix& m) {
    PutU8(out, 0x40);
    PutU16(out, child);
    PutU8(out, 0x3F);
    PutMatrix(out, m);
}
inline void AndrEnd(Bytes& out) {
    PutU8(out, 0x00);
}

}  // namespace cliptest
