/*
 * Builds decoders that move a FlashMovieClip's timeline to any frame from one block of "dens" or
 * "andr" clip data. Building walks the whole block once with the checking ClipDataCursor and
 * records, for each frame, the span of its key frame (a full list of placements) or of its step
 * stream (removes, inserts, moves and per-child changes); it rejects the block if any of them is
 * malformed, and CreateClipDecoder then returns null. seekFrame applies the target's key frame if
 * it has one. Otherwise it replays step streams from the current frame with ClipTrustedCursor,
 * first jumping to a nearer key frame when that takes fewer steps. Dens data can also carry
 * backward streams, which are used only when every frame has one.
 */
#include "Flash/swl/ClipDecoders.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "Core/Log.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/swl/CByteSequence.h"

namespace {

// A dens record is 36 bytes: a u32 child, an f32 alpha, three colour bytes and a pad byte, then
// six matrix floats.
constexpr uint32_t kDensKeyRecordSize = 36;
// An andr record is 30 bytes: a u16 child, an alpha byte and three colour bytes, then six matrix
// floats.
constexpr uint32_t kAndrKeyRecordSize = 30;
constexpr uint32_t kDensKeyListEnd = 0x7FFFFFFF;
// A recorded span follows a 4-byte length, so it never ends at 0; an end of 0 marks a frame with
// no key frame or stream.
constexpr uint32_t kNoStream = 0;

// The values both cursors below build from their own u16 and u32 reads.
template <class Cursor>
class ClipCursorValues {
public:
    // The bits of the u16 are kept, so 0x8000 becomes −32768; f32 below likewise copies the u32's
    // bits unchanged.
    int16_t s16() { return static_cast<int16_t>(cursor().u16()); }
    float f32() {
        const uint32_t bits = cursor().u32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

protected:
    // Reads the six floats one at a time in stored order. The checking cursor needs this so that
    // each read is checked, and a big-endian build of the trusted cursor uses it as well.
    FlashMatrix matrixByValues() {
        FlashMatrix m;
        for (float& value : m.m) {
            value = f32();
        }
        return m;
    }

private:
    // Cursor is the class deriving from this one, and it supplies u16 and u32.
    Cursor& cursor() { return static_cast<Cursor&>(*this); }
};

// Little-endian loads: the bytes 0x34, 0x12 give 0x1234.
uint16_t LoadClipU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
uint32_t LoadClipU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Little-endian reads within one span of a decoder block. A read past the span's
// end sets failed and yields zeros, so that a check after each command suffices.
// This is the reader of the checks made while a decoder is built.
class ClipDataCursor : public ClipCursorValues<ClipDataCursor> {
public:
    // Positions are offsets into the block, and reads stay between span.begin and span.end.
    ClipDataCursor(const std::vector<uint8_t>& block, ClipStreamSpan span)
        : _data(block.data()), _position(span.begin), _end(span.end) {}

    bool failed() const { return _failed; }
    uint32_t position() const { return _position; }
    // Once failed, nothing is left, so every later read fails too and yields zeros.
    uint32_t left() const { return _failed ? 0 : _end - _position; }

    uint8_t u8() {
        uint8_t value = 0;
        take(&value, 1);
        return value;
    }
    uint16_t u16() {
        uint8_t bytes[2] = {};
        take(bytes, 2);
        return LoadClipU16(bytes);
    }
    uint32_t u32() {
        uint8_t bytes[4] = {};
        take(bytes, 4);
        return LoadClipU32(bytes);
    }
    void skip(uint32_t n) {
        if (left() < n) {
            _failed = true;
            return;
        }
        _position += n;
    }
    FlashMatrix matrix() { return matrixByValues(); }

private:
    // Takes either all n bytes or none. On failure out keeps the zeros its caller set.
    void take(uint8_t* out, uint32_t n) {
        if (left() < n) {
            _failed = true;
            return;
        }
        std::memcpy(out, _data + _position, n);
        _position += n;
    }

    const uint8_t* _data;
    uint32_t _position;
    uint32_t _end;
    bool _failed = false;
};

// The same reads without the checks, for replaying a span that ClipDataCursor has
// walked whole when the decoder was built: the replay parses exactly as the check
// did (the same code, instantiated for this reader), so every read stays inside the
// span. Debug builds still assert it.
class ClipTrustedCursor : public ClipCursorValues<ClipTrustedCursor> {
public:
    ClipTrustedCursor(const std::vector<uint8_t>& block, ClipStreamSpan span)
        : _at(block.data() + span.begin), _end(block.data() + span.end) {}

    // failed is constant false, so the checks of it in the shared parsing code fold away during
    // replay.
    static constexpr bool failed() { return false; }

    uint8_t u8() {
        assert(_end - _at >= 1);
        return *_at++;
    }
    uint16_t u16() {
        assert(_end - _at >= 2);
        const uint16_t value = LoadClipU16(_at);
        _at += 2;
        return value;
    }
    uint32_t u32() {
        assert(_end - _at >= 4);
        const uint32_t value = LoadClipU32(_at);
        _at += 4;
        return value;
    }
    void skip(uint32_t n) {
        assert(static_cast<uint32_t>(_end - _at) >= n);
        _at += n;
    }
    FlashMatrix matrix() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The stored floats are the matrix's own bytes: one copy, and whole-matrix
        // stores that a following whole-matrix load can take straight from.
        FlashMatrix m;
        static_assert(sizeof(m.m) == 24, "six packed floats");
        assert(_end - _at >= 24);
        std::memcpy(m.m, _at, sizeof(m.m));
        _at += sizeof(m.m);
        return m;
#else
        return matrixByValues();
#endif
    }

private:
    const uint8_t* _at;
    const uint8_t* _end;
};

// Reads a u32 length and that many bytes at offset within the block; false when
// either runs past the end.
bool TakeClipSpan(const std::vector<uint8_t>& block, uint32_t& offset, ClipStreamSpan& span) {
    // The length word is read at offset, and the span starts after it. Example: at offset 10 a
    // length of 6 gives the span 14 to 20 and moves offset to 20; the check against left() keeps
    // the span inside the block.
    ClipDataCursor cursor(block, {offset, static_cast<uint32_t>(block.size())});
    const uint32_t length = cursor.u32();
    if (cursor.failed() || cursor.left() < length) {
        return false;
    }
    span = {offset + 4, offset + 4 + length};
    offset = span.end;
    return true;
}

// Replays one "dens" stream into the clip (none: only checks it). False when the
// stream's end marker or an operand lies outside the span. Cursor is
// ClipDataCursor for the check, ClipTrustedCursor for replaying checked streams.
template <class Cursor>
bool RunDensStream(const std::vector<uint8_t>& block, ClipStreamSpan span, FlashMovieClip* clip) {
    // Commands come in a fixed order: removes (0x01), inserts (0x02), moves (0x07), then changes
    // until an op of 0x00. Each loop stops at the first op of another kind, which the next loop
    // picks up. A stream that ends before its 0x00 op fails on the read of the next op.
    Cursor in(block, span);
    uint8_t op = in.u8();
    // Only removes leave empty entries for the compaction to take out.
    bool removed = false;
    while (!in.failed() && op == 0x01) {
        removed = true;
        const uint8_t depth = in.u8();
        const uint16_t child = in.u16();
        if (!in.failed() && clip != nullptr) {
            clip->timelineRemove(child, depth);
        }
        op = in.u8();
    }
    while (!in.failed() && op == 0x02) {
        const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
        const uint16_t child = in.u16();
        const uint16_t depth = in.u16();
        const float alpha = in.f32();
        const FlashMatrix m = in.matrix();
        if (!in.failed() && clip != nullptr) {
            clip->timelineInsert(child, depth, r, g, b, alpha, m);
        }
        op = in.u8();
    }
    // Returns before compacting when the removes or inserts did not parse, so a broken stream
    // never triggers a compaction.
    if (in.failed()) {
        return false;
    }
    if (clip != nullptr && removed) {
        clip->timelineCompact();
    }
    while (!in.failed() && op == 0x07) {
        in.skip(3);
        const uint16_t a = in.u16();
        const uint16_t b = in.u16();
        if (!in.failed() && clip != nullptr) {
            clip->timelineMove(a, b);
        }
        op = in.u8();
    }
    while (!in.failed() && op != 0x00) {
        // These two are tested before the low-bit cases because 0xFE's low three bits are 6, and
        // it would otherwise be read as a colour-and-alpha change.
        if (op == 0xEF || op == 0xFE) {
            in.skip(1);
        } else if (op == 0x03) {
            // Bits 0 to 5 of flags say which of the six matrix values follow; the other values
            // keep the child's current matrix.
            const uint8_t flags = in.u8();
            const uint16_t child = in.u16();
            // With all six values given the old matrix is not needed.
            if ((flags & 0x3F) == 0x3F) {
                // All six given: the old matrix is not needed.
                const FlashMatrix m = in.matrix();
                if (!in.failed() && clip != nullptr) {
                    clip->timelineSetMatrix(child, m);
                }
            } else {
                // With no clip, during a check, a default matrix stands in for the old one, since
                // only the reads matter then.
                FlashMatrix m = clip != nullptr ? clip->timelineGetMatrix(child) : FlashMatrix();
                for (int i = 0; i < 6; ++i) {
                    if (flags & (1u << i)) {
                        m.m[i] = in.f32();
                    }
                }
                if (!in.failed() && clip != nullptr) {
                    clip->timelineSetMatrix(child, m);
                }
            }
        } else if ((op & 7) == 3) {
            // Bits 3 to 6 of op, shifted up to bits 8 to 11, join the next byte to form 12 bits,
            // two per matrix value: 0 means a half float, 1 a s16 in 1/256 units, 2 a full float
            // and 3 keep the value. Example: op 0x0B with byte 0x00 gives 0x100, so value 4 is a
            // s16 (a raw 384 gives 1.5) and the other five values are half floats.
            const uint32_t word = ((op & 0x78u) << 5) | in.u8();
            const uint16_t child = in.u16();
            FlashMatrix m = clip != nullptr ? clip->timelineGetMatrix(child) : FlashMatrix();
            for (int i = 0; i < 6; ++i) {
                switch ((word >> (2 * i)) & 3) {
                    case 0:
                        m.m[i] = HalfToFloat(in.u16());
                        break;
                    case 1:
                        m.m[i] = static_cast<float>(in.s16()) / 256.0f;
                        break;
                    case 2:
                        m.m[i] = in.f32();
                        break;
                    default:
                        break;
                }
            }
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetMatrix(child, m);
            }
        } else if ((op & 7) == 4) {
            // The alpha byte is passed to timelineSetAlpha exactly as it was read.
            const uint8_t alpha = in.u8();
            const uint16_t child = in.u16();
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetAlpha(child, alpha);
            }
        } else if ((op & 7) == 5) {
            const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
            const uint16_t child = in.u16();
            in.skip(2);
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetRgb(child, r, g, b);
            }
        } else if ((op & 7) == 6) {
            const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
            const uint16_t child = in.u16();
            const uint8_t alpha = in.u8();
            in.skip(1);
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetRgb(child, r, g, b);
                clip->timelineSetAlpha(child, alpha);
            }
        }
        // Any other op takes no operands, so the byte after it is read as the next op.
        op = in.u8();
    }
    return !in.failed();
}

// Replays one "andr" stream (none: only checks it, including that every delta's
// child has divisors). Cursor as for RunDensStream.
template <class Cursor>
bool RunAndrStream(const std::vector<uint8_t>& block, ClipStreamSpan span,
                   const CAndrClipDecoder::Divisors& divisors, FlashMovieClip* clip) {
    // The order is the same as in the dens stream, but the kind sits in the high nibble of op: 1
    // removes, 2 inserts and 7 moves, then changes of kinds 3, 4 and 5 until an op of 0x00.
    Cursor in(block, span);
    uint8_t op = in.u8();
    // Only removes leave empty entries for the compaction to take out.
    bool removed = false;
    while (!in.failed() && (op >> 4) == 1) {
        removed = true;
        const uint16_t child = in.u16();
        const uint16_t depth = in.u16();
        if (!in.failed() && clip != nullptr) {
            clip->timelineRemove(child, depth);
        }
        op = in.u8();
    }
    while (!in.failed() && (op >> 4) == 2) {
        const uint16_t child = in.u16();
        const uint16_t depth = in.u16();
        const uint8_t alpha = in.u8();
        const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
        const FlashMatrix m = in.matrix();
        if (!in.failed() && clip != nullptr) {
            // The alpha byte is scaled to the range 0 to 1: 255 gives 1.0 and 51 gives 0.2.
            clip->timelineInsert(child, depth, r, g, b, static_cast<float>(alpha) / 255.0f, m);
        }
        op = in.u8();
    }
    if (in.failed()) {
        return false;
    }
    if (clip != nullptr && removed) {
        clip->timelineCompact();
    }
    while (!in.failed() && (op >> 4) == 7) {
        const uint16_t a = in.u16();
        const uint16_t b = in.u16();
        if (!in.failed() && clip != nullptr) {
            clip->timelineMove(a, b);
        }
        op = in.u8();
    }
    // Code 3 below reads nothing and repeats the last delta that was read. That delta carries over
    // between commands within one stream and starts at 0.
    float lastDelta = 0.0f;
    while (!in.failed() && op != 0x00) {
        const uint8_t kind = op >> 4;
        if (kind == 3) {
            const uint16_t child = in.u16();
            // The low nibble of op above the next byte gives 12 bits, two per matrix value: 0
            // leaves the value, 1 is a signed byte and 2 a s16, both in tenths, and 3 repeats the
            // last delta.
            const uint32_t word = ((op & 0x0Fu) << 8) | in.u8();
            // Divisors are kept per child, and a child without divisors makes the stream invalid.
            // This is checked while building, so a replay never reaches this return.
            if (in.failed() || child >= divisors.size()) {
                return false;
            }
            FlashMatrix m = clip != nullptr ? clip->timelineGetMatrix(child) : FlashMatrix();
            const std::pair<float, float>& divisor = divisors[child];
            for (int i = 0; i < 6; ++i) {
                const uint32_t code = (word >> (2 * i)) & 3;
                if (code == 0) {
                    continue;
                }
                if (code == 1) {
                    lastDelta = static_cast<float>(static_cast<int8_t>(in.u8())) / 10.0f;
                } else if (code == 2) {
                    lastDelta = static_cast<float>(in.s16()) / 10.0f;
                }
                // Values 0 and 3 are divided by the child's first divisor, 1 and 4 by its second,
                // and 2 and 5 are added as they are. Example: code 1 with the byte 0xEC is −20, a
                // delta of −2.0; on value 0 with a first divisor of 4, the value drops by 0.5.
                if (i == 0 || i == 3) {
                    m.m[i] += lastDelta / divisor.first;
                } else if (i == 1 || i == 4) {
                    m.m[i] += lastDelta / divisor.second;
                } else {
                    m.m[i] += lastDelta;
                }
            }
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetMatrix(child, m);
            }
        } else if (kind == 4) {
            const uint16_t child = in.u16();
            const uint8_t mask = in.u8();
            FlashMatrix m;
            // With all six bits set the matrix is read whole. Otherwise the set bits choose which
            // values replace those of the child's current matrix, or of a default matrix when only
            // checking.
            if ((mask & 0x3F) == 0x3F) {
                m = in.matrix();
            } else {
                if (clip != nullptr) {
                    m = clip->timelineGetMatrix(child);
                }
                for (int i = 0; i < 6; ++i) {
                    if (mask & (1u << i)) {
                        m.m[i] = in.f32();
                    }
                }
            }
            if (!in.failed() && clip != nullptr) {
                clip->timelineSetMatrix(child, m);
            }
        } else if (kind == 5) {
            const uint16_t child = in.u16();
            // Bit 1 of op brings an alpha byte and then bit 0 brings three colour bytes; either
            // may be absent. Kinds other than 3, 4 and 5 read nothing.
            if (op & 2) {
                const uint8_t alpha = in.u8();
                if (!in.failed() && clip != nullptr) {
                    clip->timelineSetAlpha(child, alpha);
                }
            }
            if (op & 1) {
                const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
                if (!in.failed() && clip != nullptr) {
                    clip->timelineSetRgb(child, r, g, b);
                }
            }
        }
        op = in.u8();
    }
    return !in.failed();
}

// Walks a key-frame list of fixed-size records up to its end marker, placing each
// record's child (none: only checks that the marker and every record fit).
bool RunDensKeyFrame(const std::vector<uint8_t>& block, ClipStreamSpan span, FlashMovieClip* clip) {
    ClipDataCursor in(block, span);
    // The timeline is cleared first because a key frame places every child anew. Key frames are
    // walked with the checking cursor both when built and each time they are applied.
    if (clip != nullptr) {
        clip->timelineClear();
    }
    for (;;) {
        const uint32_t child = in.u32();
        if (in.failed()) {
            return false;
        }
        if (child == kDensKeyListEnd) {
            return true;
        }
        // The whole rest of the record must be present before it is read. Reads after a failure
        // yield zeros, and the placement below does not look at failed.
        if (in.left() < kDensKeyRecordSize - 4) {
            return false;
        }
        const float alpha = in.f32();
        const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
        in.skip(1);
        const FlashMatrix m = in.matrix();
        if (clip != nullptr) {
            clip->timelinePlace(child, r, g, b, alpha, m);
        }
    }
}

bool RunAndrKeyFrame(const std::vector<uint8_t>& block, ClipStreamSpan span, FlashMovieClip* clip) {
    ClipDataCursor in(block, span);
    if (clip != nullptr) {
        clip->timelineClear();
    }
    for (;;) {
        // The end marker is peeked rather than read, because a record begins with only a u16
        // child. Four bytes must be left for the peek itself.
        if (in.left() < 4) {
            return false;
        }
        const uint32_t at = in.position();
        if (block[at] == 0xFF && block[at + 1] == 0xFF && block[at + 2] == 0xFF &&
            block[at + 3] == 0x7F) {
            return true;
        }
        if (in.left() < kAndrKeyRecordSize) {
            return false;
        }
        const uint16_t child = in.u16();
        const uint8_t alpha = in.u8();
        const uint8_t r = in.u8(), g = in.u8(), b = in.u8();
        const FlashMatrix m = in.matrix();
        if (clip != nullptr) {
            // Alpha is scaled as for andr inserts: 255 gives 1.0.
            clip->timelinePlace(child, r, g, b, static_cast<float>(alpha) / 255.0f, m);
        }
    }
}

// Reads the key-frame table of either format; false on a frame outside the
// frames, a length past the block or a list that fails its check.
template <class KeyCheck>
bool ReadClipKeyFrames(const std::vector<uint8_t>& block, uint32_t keyFrameCount,
                       uint32_t frameCount, uint32_t& offset, std::vector<ClipStreamSpan>& keys,
                       KeyCheck check) {
    // Each entry is a u32 frame number followed by a length-prefixed span. A later entry for the
    // same frame replaces the earlier one.
    for (uint32_t k = 0; k < keyFrameCount; ++k) {
        ClipDataCursor in(block, {offset, static_cast<uint32_t>(block.size())});
        const uint32_t frame = in.u32();
        if (in.failed() || frame >= frameCount) {
            return false;
        }
        // The frame word was read through its own cursor, so offset is moved past it here, before
        // TakeClipSpan.
        offset += 4;
        ClipStreamSpan span;
        if (!TakeClipSpan(block, offset, span) || !check(span)) {
            return false;
        }
        keys[frame] = span;
    }
    // Frame 0 must have a key frame, because nearestKeyFrame and the andr stepTo fall back to it.
    return keys[0].end != kNoStream;
}

int FindClipLabel(ClipLabelTable& labels, const std::string& label) {
    // Adds the label with frame 0 when it is absent, so an unknown label gives frame 0 and then
    // stays in the table.
    return labels.emplace(label, 0).first->second;
}

}  // namespace

float HalfToFloat(uint16_t half) {
    // Decodes an IEEE half float. Example: 0x3C00 has exponent 15 and mantissa 0, giving 0x400 ×
    // 2^(15−25) = 1.0. Exponent 0 gives subnormals, mantissa × 2^−24, and exponent 31 gives
    // infinity or NaN.
    const int sign = (half >> 15) & 1;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 0x1F) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    }
    return sign ? -value : value;
}

CClipDecoder::CClipDecoder(ClipLabelTable labels, uint32_t frameCount, std::vector<uint8_t> block)
    : _labels(std::move(labels)), _frameCount(frameCount), _block(std::move(block)) {}

bool CClipDecoder::seekFrame(int& currentFrame, int targetFrame, FlashMovieClip& clip) {
    // currentFrame must be the frame the clip now shows, because stepping replays from it. False,
    // with nothing changed, when the decoder is invalid or the target lies outside 0 to
    // _frameCount − 1.
    if (!_valid || targetFrame < 0 || static_cast<uint32_t>(targetFrame) >= _frameCount) {
        return false;
    }
    const uint32_t target = static_cast<uint32_t>(targetFrame);
    if (_keys[target].present()) {
        applyKeyFrame(target, clip);
    } else {
        stepTo(static_cast<uint32_t>(currentFrame), target, clip);
    }
    currentFrame = targetFrame;
    return true;
}

int CClipDecoder::getLabelFrame(const std::string& label) {
    return FindClipLabel(_labels, label);
}

CDensClipDecoder::CDensClipDecoder(ClipLabelTable labels, uint32_t frameCount,
                                   uint32_t keyFrameCount, std::vector<uint8_t> block)
    : CClipDecoder(std::move(labels), frameCount, std::move(block)) {
    _valid = build(keyFrameCount);
}

bool CDensClipDecoder::build(uint32_t keyFrameCount) {
    if (_frameCount == 0 || _frameCount > _block.size()) {
        // Every frame needs at least its length word: a larger count cannot fit.
        return false;
    }
    _keys.assign(_frameCount + 1, {});
    _forward.assign(_frameCount + 1, {});
    uint32_t offset = 0;
    // Each key frame is checked whole as it is read from the table.
    const auto checkKey = [this](ClipStreamSpan span) {
        return RunDensKeyFrame(_block, span, nullptr);
    };
    if (!ReadClipKeyFrames(_block, keyFrameCount, _frameCount, offset, _keys, checkKey)) {
        return false;
    }
    // Backward streams are collected apart, so that they can be kept only when every frame has
    // one.
    std::vector<ClipStreamSpan> backward(_frameCount + 1);
    uint32_t withBackward = 0;
    for (uint32_t i = 0; i < _frameCount; ++i) {
        ClipStreamSpan span;
        if (!TakeClipSpan(_block, offset, span) ||
            !RunDensStream<ClipDataCursor>(_block, span, nullptr)) {
            return false;
        }
        // The stream read for frame i leads from frame i to i + 1, so it is filed under the frame
        // it reaches, and the last one wraps to frame 0. Example: with 10 frames, the stream read
        // at i = 9 lands in _forward[0].
        _forward[(i + 1) % _frameCount] = span;
        static const uint8_t kMarker[4] = {0xFE, 0x00, 0x00, 0xFE};
        // A forward stream whose last four bytes are this marker is followed in the block by a
        // backward stream, which leads from frame i + 1 back to i.
        if (span.end - span.begin >= 4 &&
            std::memcmp(_block.data() + span.end - 4, kMarker, 4) == 0) {
            ClipStreamSpan back;
            if (!TakeClipSpan(_block, offset, back) ||
                !RunDensStream<ClipDataCursor>(_block, back, nullptr)) {
                return false;
            }
            backward[i] = back;
            ++withBackward;
        }
    }
    // With only some frames covered, stepping back could not pass the others, so the backward
    // streams are dropped unless every frame has one.
    if (withBackward == _frameCount) {
        _backward = std::move(backward);
    } else if (withBackward != 0) {
        WriteWarning("clip data carry backward streams for only " + std::to_string(withBackward) +
                     " of " + std::to_string(_frameCount) + " frames: the clip steps forward only");
    }
    return true;
}

void CDensClipDecoder::applyKeyFrame(uint32_t frame, FlashMovieClip& clip) const {
    RunDensKeyFrame(_block, _keys[frame], &clip);
}

uint32_t CDensClipDecoder::nearestKeyFrame(uint32_t target) const {
    // Searches outward from target, trying the earlier frame first at each distance. Later frames,
    // wrapping past the end, are tried only when backward streams exist, because stepTo can
    // otherwise reach target only forward. Without them the search reaches frame 0 at distance
    // target, and frame 0 has a key frame in a valid decoder.
    const uint32_t n = _frameCount;
    if (_keys[target].present()) {
        return target;
    }
    for (uint32_t i = 1; i <= n; ++i) {
        if (i <= target && _keys[target - i].present()) {
            return target - i;
        }
        if (!_backward.empty()) {
            const uint32_t ahead = (target + i) % n;
            if (_keys[ahead].present()) {
                return ahead;
            }
        }
    }
    return 0;
}

void CDensClipDecoder::stepTo(uint32_t current, uint32_t target, FlashMovieClip& clip) const {
    const uint32_t n = _frameCount;
    // Forward distance around the loop. Example: with 10 frames, current 8 and target 2 give 4.
    const uint32_t fwd = (n - current + target) % n;
    int64_t steps = fwd;
    if (!_backward.empty()) {
        const uint32_t bwd = (n - target + current) % n;
        // The shorter direction wins, and a tie goes backward. Example: with 10 frames, current 2
        // and target 9, forward is 7 and backward 3, so the clip takes three backward steps.
        steps = fwd < bwd ? static_cast<int64_t>(fwd) : -static_cast<int64_t>(bwd);
        // Beyond 3 steps, a key frame that lies nearer to target is applied first, and the steps
        // are then counted from it.
        if (std::llabs(steps) > 3) {
            const uint32_t k = nearestKeyFrame(target);
            const uint32_t kf = (n - k + target) % n;
            const uint32_t kb = (n - target + k) % n;
            const int64_t ks = kf < kb ? static_cast<int64_t>(kf) : -static_cast<int64_t>(kb);
            if (std::llabs(ks) < std::llabs(steps)) {
                applyKeyFrame(k, clip);
                current = k;
                steps = ks;
            }
        }
    } else if (steps > 3) {
        const uint32_t k = nearestKeyFrame(target);
        const uint32_t kf = (n - k + target) % n;
        // Example: current 0, target 5 and a key frame at 4 give kf 1 < 5, so key frame 4 is
        // applied and one step runs _forward[5].
        if (kf < steps) {
            applyKeyFrame(k, clip);
            current = k;
            steps = kf;
        }
    }
    for (; steps < 0; ++steps) {
        // Each backward step moves current down first and then runs the stream filed under the
        // frame reached, which leads from current + 1 back to it.
        current = (current - 1 + n) % n;
        RunDensStream<ClipTrustedCursor>(_block, _backward[current], &clip);
    }
    for (; steps > 0; --steps) {
        current = (current + 1) % n;
        RunDensStream<ClipTrustedCursor>(_block, _forward[current], &clip);
    }
}

CAndrClipDecoder::CAndrClipDecoder(ClipLabelTable labels, uint32_t frameCount, Divisors divisors,
                                   uint32_t keyFrameCount, std::vector<uint8_t> block)
    : CClipDecoder(std::move(labels), frameCount, std::move(block)),
      _divisors(std::move(divisors)) {
    _valid = build(keyFrameCount);
}

bool CAndrClipDecoder::build(uint32_t keyFrameCount) {
    if (_frameCount == 0 || _frameCount > _block.size()) {
        return false;
    }
    // Each andr frame has either a key frame or a step stream, so streams are read only for frames
    // without a key frame.
    _keys.assign(_frameCount, {});
    _streams.assign(_frameCount, {});
    uint32_t offset = 0;
    const auto checkKey = [this](ClipStreamSpan span) {
        return RunAndrKeyFrame(_block, span, nullptr);
    };
    if (!ReadClipKeyFrames(_block, keyFrameCount, _frameCount, offset, _keys, checkKey)) {
        return false;
    }
    for (uint32_t f = 0; f < _frameCount; ++f) {
        if (_keys[f].present()) {
            continue;
        }
        ClipStreamSpan span;
        if (!TakeClipSpan(_block, offset, span) ||
            !RunAndrStream<ClipDataCursor>(_block, span, _divisors, nullptr)) {
            return false;
        }
        _streams[f] = span;
    }
    return true;
}

void CAndrClipDecoder::applyKeyFrame(uint32_t frame, FlashMovieClip& clip) const {
    RunAndrKeyFrame(_block, _keys[frame], &clip);
}

void CAndrClipDecoder::stepTo(uint32_t current, uint32_t target, FlashMovieClip& clip) const {
    const uint32_t n = _frameCount;
    // Andr data has no backward streams, so the clip only steps forward around the loop.
    uint32_t steps = (n + target - current) % n;
    if (steps > 3) {
        uint32_t k = 0;
        // Looks back from target down to frame 1 for a key frame. When none is found, k stays 0,
        // the frame that must have one.
        for (uint32_t f = target; f >= 1; --f) {
            if (_keys[f].present()) {
                k = f;
                break;
            }
        }
        const uint32_t kf = (n + target - k) % n;
        if (kf < steps) {
            applyKeyFrame(k, clip);
            current = k;
            steps = kf;
        }
    }
    for (; steps > 0; --steps) {
        current = (current + 1) % n;
        // A frame with a key frame has no stream, so stepping onto it applies the key frame.
        if (_keys[current].present()) {
            applyKeyFrame(current, clip);
        } else {
            RunAndrStream<ClipTrustedCursor>(_block, _streams[current], _divisors, &clip);
        }
    }
}

IMovieClipDecoder* CreateClipDecoder(const std::string& tag, const ClipLabelTable& labels,
                                     uint32_t endOffset, uint32_t frameCount, CByteSequence& reader,
                                     int& memory) {
    // After the tag, the header is read from reader, and the bytes from there up to endOffset
    // become the block. The result is null on an unknown tag, a short read or data the decoder
    // rejects. On success, memory grows by the block size plus a fixed amount for each format.
    const bool dens = tag == "dens";
    if (!dens && tag != "andr") {
        return nullptr;
    }
    CAndrClipDecoder::Divisors divisors;
    if (!dens) {
        uint32_t count = 0;
        // Each divisor pair takes 8 bytes, so the count is checked against the bytes left before
        // endOffset before the resize: with 20 bytes left, at most 2 pairs fit.
        if (!reader.readU32(count) || count > 65535 || reader.tell() > endOffset ||
            (endOffset - reader.tell()) / 8 < count) {
            return nullptr;
        }
        divisors.resize(count);
        for (auto& pair : divisors) {
            if (!reader.readF32(pair.first) || !reader.readF32(pair.second)) {
                return nullptr;
            }
        }
    }
    uint32_t keyFrameCount = 0;
    // endOffset is checked against the file size before the block is sized from it.
    if (!reader.readU32(keyFrameCount) || reader.tell() > endOffset ||
        endOffset > reader.fileSize()) {
        return nullptr;
    }
    std::vector<uint8_t> block(endOffset - reader.tell());
    if (reader.readBytes(block.data(), static_cast<uint32_t>(block.size())) != block.size()) {
        return nullptr;
    }
    if (dens) {
        auto* decoder =
            new CGCRef<CDensClipDecoder>(labels, frameCount, keyFrameCount, std::move(block));
        // An invalid decoder is deleted here, so only a valid one is returned.
        if (!decoder->isValid()) {
            delete decoder;
            return nullptr;
        }
        memory += static_cast<int>(decoder->blockSize()) + 40;
        return decoder;
    }
    auto* decoder = new CGCRef<CAndrClipDecoder>(labels, frameCount, std::move(divisors),
                                                 keyFrameCount, std::move(block));
    if (!decoder->isValid()) {
        delete decoder;
        return nullptr;
    }
    memory += static_cast<int>(decoder->blockSize()) + 48;
    return decoder;
}
