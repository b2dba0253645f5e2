// The two clip decoders of SWL movie clips and CreateClipDecoder, which reads a
// decoder's data from a library.
//
// "dens": key frames (36-byte records ending in a record whose first word is
// 0x7FFFFFFF) and, per frame, the forward command stream to the next frame,
// optionally followed by the backward stream from that next frame back.
// "andr": per child number a pair of divisors for its matrix deltas, key frames
// (30-byte records ending in FF FF FF 7F), and per frame that is no key frame the
// stream that produces it from the frame before.
//
// The data come from files and are checked whole when the decoder is built: a
// frame count of 0, a key frame outside the frames, no key frame at frame 0, a
// length that runs past the data, a key-frame list or command stream whose end
// marker or operands lie outside its length, or ("andr") a delta for a child
// without divisors make the decoder refuse to build. Seeking then replays only
// checked streams. A seek to a frame outside 0 … frame count − 1 changes nothing.
// Main thread only. Depends on IMovieClipDecoder, FlashMovieClip and CByteSequence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Flash/core/IMovieClipDecoder.h"

class CByteSequence;

using ClipLabelTable = std::map<std::string, int32_t>;

// An IEEE 754 binary16 value, exactly.
float HalfToFloat(uint16_t half);

// A byte range of a decoder's block; empty (begin == end) means none.
struct ClipStreamSpan {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool present() const { return end > begin; }
};

// What both decoders share: the labels, the frame count, the data block with its
// key-frame table, and the seek's frame: a target outside the frames (or a decoder
// whose data failed the checks) changes nothing, a key frame is applied directly,
// and any other frame is reached by the format's own plan (stepTo).
class CClipDecoder : public IMovieClipDecoder {
public:
    bool isValid() const { return _valid; }
    uint32_t blockSize() const { return static_cast<uint32_t>(_block.size()); }

    int getFrameCount() override { return static_cast<int>(_frameCount); }
    bool seekFrame(int& current, int target, FlashMovieClip& clip) final;
    int getLabelFrame(const std::string& label) override;
    void markChildren() override {}

protected:
    CClipDecoder(ClipLabelTable labels, uint32_t frameCount, std::vector<uint8_t> block);
    ~CClipDecoder() = default;

    // Lays the key frame's children out on the clip.
    virtual void applyKeyFrame(uint32_t frame, FlashMovieClip& clip) const = 0;
    // Brings the clip from current to target, a frame without a key frame.
    virtual void stepTo(uint32_t current, uint32_t target, FlashMovieClip& clip) const = 0;

    ClipLabelTable _labels;
    uint32_t _frameCount;
    std::vector<uint8_t> _block;
    // Indexed by frame; a key frame's record list, none elsewhere.
    std::vector<ClipStreamSpan> _keys;
    // Set by the format's constructor once the block passed its checks.
    bool _valid = false;
};

class CDensClipDecoder : public CClipDecoder {
public:
    // Builds from the data after the key-frame count; isValid tells whether they
    // passed the checks.
    CDensClipDecoder(ClipLabelTable labels, uint32_t frameCount, uint32_t keyFrameCount,
                     std::vector<uint8_t> block);

    bool hasBackwardStreams() const { return !_backward.empty(); }

    // The target when it is a key frame; else the closest key frame, looking back
    // first (and, with backward streams, forward too, wrapping at the end).
    uint32_t nearestKeyFrame(uint32_t target) const;

private:
    bool build(uint32_t keyFrameCount);
    void applyKeyFrame(uint32_t frame, FlashMovieClip& clip) const override;
    void stepTo(uint32_t current, uint32_t target, FlashMovieClip& clip) const override;

    std::vector<ClipStreamSpan> _forward;
    std::vector<ClipStreamSpan> _backward;
};

class CAndrClipDecoder : public CClipDecoder {
public:
    using Divisors = std::vector<std::pair<float, float>>;

    CAndrClipDecoder(ClipLabelTable labels, uint32_t frameCount, Divisors divisors,
                     uint32_t keyFrameCount, std::vector<uint8_t> block);

private:
    bool build(uint32_t keyFrameCount);
    void applyKeyFrame(uint32_t frame, FlashMovieClip& clip) const override;
    void stepTo(uint32_t current, uint32_t target, FlashMovieClip& clip) const override;

    Divisors _divisors;
    std::vector<ClipStreamSpan> _streams;
};

// Reads the decoder data standing at the reader up to endOffset and builds the
// decoder of the tag ("dens" or "andr"); adds the block size plus the decoder's
// own 40 ("dens") or 48 ("andr") bytes to memory. Null (count 0 otherwise) for
// another tag or data that fail the checks.
IMovieClipDecoder* CreateClipDecoder(const std::string& tag, const ClipLabelTable& labels,
                                     uint32_t endOffset, uint32_t frameCount, CByteSequence& reader,
                                     int& memory);
