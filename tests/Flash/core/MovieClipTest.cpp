// Movie clips and their decoders: the frame commands, the opcodes of both formats,
// the seek plans, checks of hostile decoder data, playback, and the updatable
// counts of copies and of a clip whose child leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Flash/ClipData.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Flash/swl/ClipDecoders.h"

namespace cliptest {
namespace {

using namespace flashtest;

using LiveClip = CPrototype<FlashMovieClip>;

IFlashDisplayObject* ClipObject(LiveClip* clip) {
    return static_cast<IFlashMovieClip*>(clip);
}

// A clip registered with the collector alone, whose child table holds the leaves
// (attached, off the display list), driven by decoder (may be null).
LiveClip* NewClip(const std::vector<LiveLeaf*>& leaves, IMovieClipDecoder* decoder) {
    LiveClip* clip = new LiveClip();
    FlashMarkSweep::registerObject(GCRefOf(clip));
    for (LiveLeaf* leaf : leaves) {
        clip->appendTimelineChild(leaf);
        if (leaf != nullptr) {
            leaf->setParent(clip);
        }
    }
    clip->setDecoder(decoder);
    return clip;
}

std::vector<LiveLeaf*> NewLeaves(int count) {
    std::vector<LiveLeaf*> leaves;
    for (int i = 0; i < count; ++i) {
        leaves.push_back(NewLeaf("c" + std::to_string(i)));
    }
    return leaves;
}

std::string ListOf(LiveClip* clip) {
    std::string out;
    for (int i = 0; i < clip->getChildrenCount(); ++i) {
        IFlashDisplayObject* child = clip->getChildAt(i);
        out += (out.empty() ? "" : " ") + (child != nullptr ? child->getName() : std::string("-"));
    }
    return out;
}

// Splits decoder data into the key-frame count and the block after it.
CDensClipDecoder* NewDens(const Bytes& data, uint32_t frames, ClipLabelTable labels = {}) {
    uint32_t keys = data.size() >= 4 ? data[0] | (data[1] << 8) | (data[2] << 16) |
                                           (static_cast<uint32_t>(data[3]) << 24)
                                     : 0;
    Bytes block(data.begin() + std::min<size_t>(4, data.size()), data.end());
    return new CGCRef<CDensClipDecoder>(labels, frames, keys, block);
}

CAndrClipDecoder* NewAndr(const std::vector<std::pair<float, float>>& divisors, uint32_t keyCount,
                          const Bytes& block, uint32_t frames) {
    return new CGCRef<CAndrClipDecoder>(ClipLabelTable{}, frames, divisors, keyCount, block);
}

// A valid "dens" decoder of n frames with one empty key frame at 0 and empty
// streams: a clip of n frames whose display list frame commands leave alone.
IMovieClipDecoder* PlainDecoder(uint32_t n, ClipLabelTable labels = {}) {
    std::vector<DensFrame> frames(n, DensFrame{StreamEnd(), {}});
    IMovieClipDecoder* decoder = NewDens(DensData({{0, DensKeyList({})}}, frames), n, labels);
    return decoder;
}

class MovieClipTimeline : public FlashTest {};

TEST_F(MovieClipTimeline, InsertRemoveCompactMove) {
    auto leaves = NewLeaves(5);
    LiveClip* clip = NewClip(leaves, nullptr);
    const FlashMatrix m;
    clip->timelinePlace(0, 1, 2, 3, 0.5f, m);  // c0
    clip->timelinePlace(1, 1, 2, 3, 1.0f, m);  // c1
    clip->timelinePlace(2, 1, 2, 3, 1.0f, m);  // c2
    EXPECT_EQ(Color(1, 2, 3, 127), leaves[0]->getColor());
    clip->timelineRemove(1, 7);  // depth cut to the end, found one step back
    EXPECT_EQ("c0 - c2", ListOf(clip));
    clip->timelineInsert(3, 1, 9, 9, 9, 1.0f, m);
    EXPECT_EQ("c0 c3 c2", ListOf(clip));
    clip->timelineInsert(4, 0, 9, 9, 9, 1.0f, m);  // displaces every entry
    EXPECT_EQ("c4 c0 c3 c2", ListOf(clip));
    clip->timelineRemove(0, 0);
    clip->timelineRemove(99, 0);  // no such child number: nothing
    clip->timelineCompact();
    EXPECT_EQ("c4 c3 c2", ListOf(clip));
    clip->timelineMove(0, 2);
    EXPECT_EQ("c3 c2 c4", ListOf(clip));
    clip->timelineMove(2, 0);
    EXPECT_EQ("c4 c3 c2", ListOf(clip));
    clip->timelineMove(1, 50);  // the upper depth is cut
    EXPECT_EQ("c4 c2 c3", ListOf(clip));
    clip->timelineMove(50, 60);  // the lower depth lies outside: nothing
    clip->timelineMove(60, 3);
    EXPECT_EQ("c4 c2 c3", ListOf(clip));
    clip->timelineSetAlpha(3, 17);
    clip->timelineSetRgb(3, 4, 5, 6);
    EXPECT_EQ(Color(4, 5, 6, 17), leaves[3]->getColor());
    clip->timelineSetMatrix(3, FlashMatrix(2, 0, 5, 0, 2, 6));
    EXPECT_EQ(FlashMatrix(2, 0, 5, 0, 2, 6), clip->timelineGetMatrix(3));
    clip->timelineClear();
    EXPECT_EQ("", ListOf(clip));
    clip->timelineRemove(0, 0);  // on an empty list: nothing
}

TEST(ClipHalfFloat, Values) {
    const struct {
        uint16_t half;
        float value;
    } cases[] = {
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x7BFF, 65504.0f},
        {0x0001, 5.9604645e-8f},
        {0x0000, 0.0f},
        {0x8000, -0.0f},
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
        {0x3555, 0.33325195f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        const float got = HalfToFloat(c.half);
        EXPECT_EQ(c.value, got);
        EXPECT_EQ(std::signbit(c.value), std::signbit(got));
    }
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0xFC01)));
}

class ClipDecoders : public FlashTest {
protected:
    // Forward stream i (frame i to i + 1) marks child 10 + i with alpha 7, backward
    // stream i marks it with alpha 9; key frame k places child k alone.
    Bytes MarkStream(uint32_t child, uint8_t alpha) {
        Bytes s;
        DensSetAlpha(s, child, alpha);
        DensEnd(s);
        return s;
    }
    IMovieClipDecoder* MarkedDens(bool backward) {
        std::vector<DensFrame> frames;
        for (uint32_t i = 0; i < 10; ++i) {
            frames.push_back({MarkStream(10 + i, 7), backward ? MarkStream(10 + i, 9) : Bytes{}});
        }
        const FlashMatrix m;
        auto* d = NewDens(DensData({{0, DensKeyList({{0, 1, 1, 1, 255, m}})},
                                    {5, DensKeyList({{5, 1, 1, 1, 255, m}})}},
                                   frames),
                          10);
        EXPECT_TRUE(d->isValid());
        EXPECT_EQ(backward, d->hasBackwardStreams());
        return d;
    }
    // The leaves marked since the last reset, as "child:alpha".
    std::string Marks(const std::vector<LiveLeaf*>& leaves) {
        std::string out;
        for (LiveLeaf* leaf : leaves) {
            if (leaf->getColor().alpha != 255) {
                out += (out.empty() ? "" : " ") + leaf->getName() + ":" +
                       std::to_string(leaf->getColor().alpha);
            }
        }
        return out;
    }
    void Reset(const std::vector<LiveLeaf*>& leaves) {
        for (LiveLeaf* leaf : leaves) {
            leaf->setColor(Color());
        }
    }
};

TEST_F(ClipDecoders, DensSeekPlans) {
    auto leaves = NewLeaves(20);
    {
        boost::intrusive_ptr<IMovieClipDecoder> d(MarkedDens(false));
        LiveClip* clip = NewClip(leaves, d.get());
        EXPECT_EQ("c0", ListOf(clip));
        int current = 1;
        Reset(leaves);
        ASSERT_TRUE(d->seekFrame(current, 8, *clip));
        EXPECT_EQ(8, current);
        EXPECT_EQ("c5", ListOf(clip));
        EXPECT_EQ("c15:7 c16:7 c17:7", Marks(leaves));
        Reset(leaves);
        d->seekFrame(current = 9, 0, *clip);
        EXPECT_EQ("c0", ListOf(clip));
        EXPECT_EQ("", Marks(leaves));
        Reset(leaves);
        d->seekFrame(current = 8, 1, *clip);  // 3 steps forward, wrapping
        EXPECT_EQ("c10:7 c18:7 c19:7", Marks(leaves));
        // Out of range: refused, nothing changes.
        EXPECT_FALSE(d->seekFrame(current = 2, 10, *clip));
        EXPECT_FALSE(d->seekFrame(current, -1, *clip));
        EXPECT_EQ(2, current);
    }
    {
        boost::intrusive_ptr<IMovieClipDecoder> d(MarkedDens(true));
        LiveClip* clip = NewClip(leaves, d.get());
        int current = 6;
        Reset(leaves);
        d->seekFrame(current, 4, *clip);
        EXPECT_EQ("c14:9 c15:9", Marks(leaves));
        Reset(leaves);
        d->seekFrame(current = 1, 9, *clip);  // 2 back, wrapping below 0
        EXPECT_EQ("c10:9 c19:9", Marks(leaves));
        Reset(leaves);
        d->seekFrame(current = 1, 7, *clip);  // 4 back, or key frame 5 and 2 forward
        EXPECT_EQ("c5", ListOf(clip));
        EXPECT_EQ("c15:7 c16:7", Marks(leaves));
        EXPECT_EQ(5u, static_cast<CDensClipDecoder*>(d.get())->nearestKeyFrame(6));
        EXPECT_EQ(0u, static_cast<CDensClipDecoder*>(d.get())->nearestKeyFrame(9));
    }
}

TEST_F(ClipDecoders, AndrSeekPlanAndDeltas) {
    auto leaves = NewLeaves(20);
    const FlashMatrix m;
    Bytes block;
    std::vector<uint32_t> keyFrames = {0, 3};
    for (uint32_t k : keyFrames) {
        PutU32(block, k);
        PutBlock(block, AndrKeyList({{k, 1, 1, 1, 255, m}}));
    }
    for (uint32_t f = 0; f < 10; ++f) {
        if (f == 0 || f == 3) {
            continue;
        }
        Bytes s;
        AndrSetAlpha(s, 10 + f, 7);
        AndrEnd(s);
        PutBlock(block, s);
    }
    boost::intrusive_ptr<IMovieClipDecoder> d(NewAndr({}, 2, block, 10));
    ASSERT_TRUE(static_cast<CAndrClipDecoder*>(d.get())->isValid());
    LiveClip* clip = NewClip(leaves, d.get());
    int current = 2;
    Reset(leaves);
    d->seekFrame(current, 4, *clip);
    EXPECT_EQ("c3", ListOf(clip));
    EXPECT_EQ("c14:7", Marks(leaves));
    Reset(leaves);
    d->seekFrame(current = 1, 9, *clip);  // 8 steps: from key frame 3
    EXPECT_EQ("c3", ListOf(clip));
    EXPECT_EQ("c14:7 c15:7 c16:7 c17:7 c18:7 c19:7", Marks(leaves));

    // Deltas: codes 1, 2, 3, 0, 3, 1 for values 0 … 5 (word 0x739), child 0 with
    // divisors 2 and 4; a code 3 before any delta adds 0.
    Bytes deltas = {0x30, 0x00, 0x00, 0x03, 0x37, 0x00, 0x00, 0x39, 20, 0xD8, 0xFF, 5, 0x00};
    Bytes keys;
    PutU32(keys, 0);
    PutBlock(keys, AndrKeyList({{0, 1, 1, 1, 255, m}}));
    PutBlock(keys, deltas);
    boost::intrusive_ptr<IMovieClipDecoder> dd(NewAndr({{2.0f, 4.0f}}, 1, keys, 2));
    ASSERT_TRUE(static_cast<CAndrClipDecoder*>(dd.get())->isValid());
    LiveClip* other = NewClip(NewLeaves(1), dd.get());
    current = 0;
    dd->seekFrame(current, 1, *other);
    EXPECT_EQ(FlashMatrix(2, -1, -4, 0, 0, 0.5f), other->timelineGetMatrix(0));
}

TEST_F(ClipDecoders, DensMatrixCodeWord) {
    // 0x0B with low bits 0xFF: word 0x1FF; values 0 … 3 unchanged, value 4 a
    // signed 16-bit / 256, value 5 a half; then an alpha command.
    Bytes stream = {0x0B, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x3C};
    DensSetAlpha(stream, 0, 33);
    DensEnd(stream);
    const FlashMatrix start(3, 4, 5, 6, 7, 8);
    boost::intrusive_ptr<IMovieClipDecoder> d(NewDens(
        DensData({{0, DensKeyList({{0, 1, 1, 1, 255, start}})}}, {{stream, {}}, {StreamEnd(), {}}}),
        2));
    auto leaves = NewLeaves(1);
    LiveClip* clip = NewClip(leaves, d.get());
    int current = 0;
    d->seekFrame(current, 1, *clip);
    EXPECT_EQ(FlashMatrix(3, 4, 5, 6, 2, 1), clip->timelineGetMatrix(0));
    EXPECT_EQ(33, leaves[0]->getColor().alpha);
}

// The set-matrix commands of both formats: a mask naming all six values replaces
// the matrix, and any other mask keeps the values it leaves out (including
// through a second command on the same child in one stream).
TEST_F(ClipDecoders, MatrixMasks) {
    const FlashMatrix start(3, 4, 5, 6, 7, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> masks;  // one command per mask, values 10, 11, ...
        FlashMatrix expected;
    };
    const Case cases[] = {
        {"all six", {0x3F}, FlashMatrix(10, 11, 12, 13, 14, 15)},
        {"all six, high bits set", {0xFF}, FlashMatrix(10, 11, 12, 13, 14, 15)},
        {"translation", {0x24}, FlashMatrix(3, 4, 10, 6, 7, 11)},
        {"none", {0x00}, start},
        {"five, then one", {0x1F, 0x20}, FlashMatrix(10, 11, 12, 13, 14, 15)},
        {"all, then scale", {0x3F, 0x11}, FlashMatrix(16, 11, 12, 13, 17, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dens;
        Bytes andr;
        float next = 10.0f;
        for (uint8_t mask : c.masks) {
            PutU8(dens, 0x03);
            PutU8(dens, mask);
            PutU16(dens, 0);
            PutU8(andr, 0x40);
            PutU16(andr, 0);
            PutU8(andr, mask);
            for (int i = 0; i < 6; ++i) {
                if (mask & (1u << i)) {
                    PutF32(dens, next);
                    PutF32(andr, next);
                    next += 1.0f;
                }
            }
        }
        DensEnd(dens);
        AndrEnd(andr);
        boost::intrusive_ptr<IMovieClipDecoder> d(
            NewDens(DensData({{0, DensKeyList({{0, 1, 1, 1, 255, start}})}},
                             {{dens, {}}, {StreamEnd(), {}}}),
                    2));
        Bytes andrBlock;
        PutU32(andrBlock, 0);
        PutBlock(andrBlock, AndrKeyList({{0, 1, 1, 1, 255, start}}));
        PutBlock(andrBlock, andr);
        boost::intrusive_ptr<IMovieClipDecoder> a(NewAndr({}, 1, andrBlock, 2));
        for (IMovieClipDecoder* decoder : {d.get(), a.get()}) {
            SCOPED_TRACE(decoder == d.get() ? "dens" : "andr");
            LiveClip* clip = NewClip(NewLeaves(1), decoder);
            int current = 0;
            ASSERT_TRUE(decoder->seekFrame(current, 1, *clip));
            EXPECT_EQ(c.expected, clip->timelineGetMatrix(0));
        }
    }
}

// Data that every check must refuse, and every truncation of good data: refused
// or valid, never a read outside the data (the sanitizers watch).
TEST_F(ClipDecoders, HostileData) {
    const FlashMatrix m;
    const Bytes key0 = DensKeyList({{0, 1, 1, 1, 255, m}});
    Bytes noEnd = {0x04, 0x10, 0x00, 0x00};  // alpha command, no end marker
    Bytes shortOperand = {0x03, 0x3F, 0x00, 0x00, 0x00};
    Bytes unterminatedKey(36, 0);
    const struct {
        const char* what;
        Bytes data;
        uint32_t frames;
    } dens[] = {
        {"no frames", DensData({{0, key0}}, {}), 0},
        {"key frame past the frames",
         DensData({{0, key0}, {2, key0}}, {{StreamEnd(), {}}, {StreamEnd(), {}}}), 2},
        {"no key frame at 0", DensData({{1, key0}}, {{StreamEnd(), {}}, {StreamEnd(), {}}}), 2},
        {"stream without end", DensData({{0, key0}}, {{noEnd, {}}}), 1},
        {"operand past the stream", DensData({{0, key0}}, {{shortOperand, {}}}), 1},
        {"key list without end", DensData({{0, unterminatedKey}}, {{StreamEnd(), {}}}), 1},
        {"a frame missing", DensData({{0, key0}}, {{StreamEnd(), {}}}), 2},
        {"huge frame count", DensData({{0, key0}}, {{StreamEnd(), {}}}), 0xFFFFFFFFu},
        {"huge key count", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 1},
    };
    for (const auto& c : dens) {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<IMovieClipDecoder> d(NewDens(c.data, c.frames));
        EXPECT_FALSE(static_cast<CDensClipDecoder*>(d.get())->isValid());
    }
    // A stream whose length runs past the data.
    Bytes longer = DensData({{0, key0}}, {{StreamEnd(), {}}});
    longer[longer.size() - 5] = 9;
    boost::intrusive_ptr<IMovieClipDecoder> d(NewDens(longer, 1));
    EXPECT_FALSE(static_cast<CDensClipDecoder*>(d.get())->isValid());

    // "andr": a delta for a child without divisors.
    Bytes block;
    PutU32(block, 0);
    PutBlock(block, AndrKeyList({{0, 1, 1, 1, 255, m}}));
    PutBlock(block, Bytes{0x30, 0x01, 0x00, 0x00, 0x00});
    boost::intrusive_ptr<IMovieClipDecoder> a(NewAndr({{1.0f, 1.0f}}, 1, block, 2));
    EXPECT_FALSE(static_cast<CAndrClipDecoder*>(a.get())->isValid());
    block[block.size() - 4] = 0x00;  // child 0 has its pair
    a.reset(NewAndr({{1.0f, 1.0f}}, 1, block, 2));
    EXPECT_TRUE(static_cast<CAndrClipDecoder*>(a.get())->isValid());

    // Every truncation of good data of both formats, with backward streams.
    Bytes s;
    DensRemove(s, 0, 1);
    DensInsert(s, {1, 1, 2, 3, 128, m}, 0);
    DensSetMatrix(s, 1, m);
    DensEnd(s);
    const Bytes good = DensData({{0, key0}}, {{s, s}, {s, s}, {StreamEnd(), StreamEnd()}});
    for (size_t n = 0; n < good.size(); ++n) {
        boost::intrusive_ptr<IMovieClipDecoder> t(
            NewDens(Bytes(good.begin(), good.begin() + n), 3));
        EXPECT_FALSE(static_cast<CDensClipDecoder*>(t.get())->isValid()) << n;
    }
    Bytes as;
    AndrRemove(as, 0, 1);
    AndrInsert(as, {1, 1, 2, 3, 128, m}, 0);
    AndrSetMatrix(as, 1, m);
    AndrEnd(as);
    Bytes ab;
    PutU32(ab, 0);
    PutBlock(ab, AndrKeyList({{0, 1, 1, 1, 255, m}}));
    PutBlock(ab, as);
    PutBlock(ab, as);
    for (size_t n = 0; n < ab.size(); ++n) {
        boost::intrusive_ptr<IMovieClipDecoder> t(
            NewAndr({}, 1, Bytes(ab.begin(), ab.begin() + n), 3));
        EXPECT_FALSE(static_cast<CAndrClipDecoder*>(t.get())->isValid()) << n;
    }
    boost::intrusive_ptr<IMovieClipDecoder> whole(NewAndr({}, 1, ab, 3));
    EXPECT_TRUE(static_cast<CAndrClipDecoder*>(whole.get())->isValid());
}

class RecordingOperation : public IPlaybackOperation {
public:
    void frameChanged(IFlashMovieClip*, int frame) override {
        calls.push_back("frame " + std::to_string(frame));
    }
    bool onWrap(IFlashMovieClip*) override {
        calls.push_back("wrap?");
        return allowWrap;
    }
    void afterWrap(IFlashMovieClip*) override { calls.push_back("wrapped"); }
    std::vector<std::string> calls;
    bool allowWrap = true;
};

class MovieClipPlayback : public FlashTest {};

TEST_F(MovieClipPlayback, TimeAccumulationCutsAtFrames) {
    auto leaves = NewLeaves(1);
    leaves[0]->setNeedsUpdate(true);
    const FlashMatrix m;
    std::vector<DensFrame> frames(10, DensFrame{StreamEnd(), {}});
    boost::intrusive_ptr<IMovieClipDecoder> d(
        NewDens(DensData({{0, DensKeyList({{0, 1, 1, 1, 255, m}})}}, frames), 10));
    LiveClip* clip = NewClip(leaves, d.get());
    EXPECT_TRUE(clip->isActive());
    EXPECT_EQ(0, clip->getCurrentFrame());
    FlashUpdateQueue queue;
    clip->collectUpdates(queue, 0.1f);
    EXPECT_EQ(3, clip->getCurrentFrame());
    EXPECT_NEAR(0.1f - 3.0f / 35.0f, clip->getAccumulatedTime(), 1e-6);
    ASSERT_EQ(4u, queue.size());
    float total = 0.0f;
    for (size_t i = 0; i < queue.size(); ++i) {
        total += queue[i].dt;
        if (i < 3) {
            EXPECT_NEAR(1.0f / 35.0f, queue[i].dt, 1e-6);
        }
    }
    EXPECT_NEAR(0.1f, total, 1e-6);
    queue.run();

    // A nested clip below receives the same cut steps and advances with them.
    auto inner = NewLeaves(1);
    inner[0]->setNeedsUpdate(true);
    boost::intrusive_ptr<IMovieClipDecoder> innerDecoder(
        NewDens(DensData({{0, DensKeyList({{0, 1, 1, 1, 255, m}})}}, frames), 10));
    LiveClip* nested = NewClip(inner, innerDecoder.get());
    LiveClip* outer = NewClip({}, d.get());
    outer->appendTimelineChild(ClipObject(nested));
    ClipObject(nested)->setParent(outer);
    outer->timelinePlace(0, 1, 1, 1, 1.0f, m);
    FlashUpdateQueue second;
    outer->collectUpdates(second, 0.1f);
    EXPECT_EQ(3, nested->getCurrentFrame());
    EXPECT_EQ(3, outer->getCurrentFrame());
    second.run();
}

TEST_F(MovieClipPlayback, StepsLoopsAndOperation) {
    // One frame: never active; nextFrame wraps to 0 with no decoder work.
    LiveClip* single = NewClip({}, PlainDecoder(1));
    EXPECT_FALSE(single->isActive());
    EXPECT_EQ(0, single->nextFrame());

    LiveClip* clip = NewClip({}, PlainDecoder(30, {{"go", 7}}));
    RecordingOperation op;
    clip->setPlaybackOperation(&op);
    clip->setLoop(0, 3);
    clip->gotoFrame(3);
    op.allowWrap = false;
    EXPECT_EQ(3, clip->nextFrame());
    op.allowWrap = true;
    EXPECT_EQ(0, clip->nextFrame());
    EXPECT_EQ((std::vector<std::string>{"frame 3", "wrap?", "wrap?", "frame 0", "wrapped"}),
              op.calls);

    clip->gotoFrame(5);  // outside the loop: looping off
    EXPECT_FALSE(clip->isLooping());
    clip->gotoFrame(99);  // clamped
    EXPECT_EQ(29, clip->getCurrentFrame());
    op.calls.clear();
    EXPECT_EQ(29, clip->nextFrame());
    EXPECT_EQ(29, clip->nextFrame());
    EXPECT_EQ((std::vector<std::string>{"wrap?", "wrap?"}), op.calls);

    clip->gotoFrame(3);
    ClipObject(clip)->setUpdateRate(-1.0f);
    clip->setLoop(10, 20);
    EXPECT_EQ(20, clip->getCurrentFrame());
    EXPECT_EQ(7, clip->gotoLabel("go"));
    EXPECT_EQ(7, clip->resolveLabelFrame("go"));
    EXPECT_EQ(0, clip->resolveLabelFrame("nowhere"));
    clip->setPlayback(false);
    EXPECT_FALSE(clip->isActive());
    clip->setPlaybackOperation(nullptr);
}

TEST_F(MovieClipPlayback, RewindReachesEveryNestedClipShownOrNot) {
    // outer's child table: a shown clip, an empty entry, a clip off the display list
    // that holds a clip of its own, and a leaf.
    LiveClip* shown = NewClip({}, PlainDecoder(10));
    LiveClip* grandchild = NewClip({}, PlainDecoder(10));
    LiveClip* hidden = NewClip({}, PlainDecoder(10));
    hidden->appendTimelineChild(ClipObject(grandchild));
    ClipObject(grandchild)->setParent(hidden);
    LiveClip* outer = NewClip({}, PlainDecoder(10));
    for (IFlashDisplayObject* child :
         {ClipObject(shown), static_cast<IFlashDisplayObject*>(nullptr), ClipObject(hidden),
          static_cast<IFlashDisplayObject*>(NewLeaf("leaf"))}) {
        outer->appendTimelineChild(child);
        if (child != nullptr) {
            child->setParent(outer);
        }
    }
    outer->timelinePlace(0, 1, 1, 1, 1.0f, FlashMatrix());
    ASSERT_EQ(1, outer->getChildrenCount());
    LiveSprite* root = NewSprite("root");
    S(root)->addChild(ClipObject(outer));
    boost::intrusive_ptr<IGCRef> hold(D(root));

    hidden->setLoop(3, 6);  // a loop without frame 0: the rewind ends it
    const std::vector<LiveClip*> clips{outer, shown, hidden, grandchild};
    for (LiveClip* clip : clips) {
        FlashUpdateQueue queue;
        clip->collectUpdates(queue, 0.02f);  // less than a frame: kept as time
        queue.run();
        clip->gotoFrame(4);
        ASSERT_GT(clip->getAccumulatedTime(), 0.0f);
    }
    outer->rewind();
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, clips[i]->getCurrentFrame());
        EXPECT_EQ(0.0f, clips[i]->getAccumulatedTime());
    }
    EXPECT_FALSE(hidden->isLooping());
    EXPECT_TRUE(outer->isLooping());
}

TEST_F(MovieClipPlayback, RemovedChildStaysAwayAndOffListChildrenSurvive) {
    auto leaves = NewLeaves(2);
    const FlashMatrix m;
    // Every frame a key frame that places child 0 (child 1 is never shown).
    std::vector<std::pair<uint32_t, Bytes>> keys;
    std::vector<DensFrame> frames;
    for (uint32_t f = 0; f < 4; ++f) {
        keys.push_back({f, DensKeyList({{0, 1, 1, 1, 255, m}})});
        frames.push_back({StreamEnd(), {}});
    }
    boost::intrusive_ptr<IMovieClipDecoder> d(NewDens(DensData(keys, frames), 4));
    LiveClip* clip = NewClip(leaves, d.get());
    LiveSprite* root = NewSprite("root");
    S(root)->addChild(ClipObject(clip));
    boost::intrusive_ptr<IGCRef> hold(D(root));
    FlashMarkSweep::collect();
    EXPECT_EQ(leaves[1], clip->getTimelineChildren()[1]);
    EXPECT_EQ("c1", leaves[1]->getName());  // alive (the sanitizers would see otherwise)

    // A copy keeps frame and position and attaches its off-list children.
    clip->gotoFrame(2);
    ClipObject(clip)->setPosition(4, 5);
    LiveClip* copy =
        static_cast<LiveClip*>(static_cast<IPrototype*>(clip)->createInstance()->asMovieClip());
    EXPECT_EQ(2, copy->getCurrentFrame());
    float x, y;
    ClipObject(copy)->getPosition(x, y);
    EXPECT_EQ(4, x);
    EXPECT_EQ(ClipObject(copy), copy->getTimelineChildren()[1]->getParent());
    EXPECT_NE(leaves[1], copy->getTimelineChildren()[1]);
    EXPECT_EQ(copy->getChildAt(0), copy->getTimelineChildren()[0]);
    copy->gotoFrame(3);
    EXPECT_EQ(2, clip->getCurrentFrame());

    clip->removeChildAt(0);
    EXPECT_EQ(nullptr, clip->getTimelineChildren()[0]);
    clip->gotoFrame(3);
    EXPECT_EQ(0, clip->getChildrenCount());
}

// A playing clip of four frames over two leaves that take updates: child 0 on its
// display list, child 1 off it (only in its child table). The clip holds its decoder.
LiveClip* NewClipOfUpdatableLeaves(const std::vector<LiveLeaf*>& leaves) {
    for (LiveLeaf* leaf : leaves) {
        leaf->setNeedsUpdate(true);
    }
    const FlashMatrix m;
    std::vector<DensFrame> frames(4, DensFrame{StreamEnd(), {}});
    boost::intrusive_ptr<IMovieClipDecoder> d(
        NewDens(DensData({{0, DensKeyList({{0, 1, 1, 1, 255, m}})}}, frames), 4));
    return NewClip(leaves, d.get());
}

TEST_F(MovieClipPlayback, ACopyCountsItselfWhileActiveAndEachUpdatableChildOnce) {
    auto leaves = NewLeaves(2);
    LiveClip* clip = NewClipOfUpdatableLeaves(leaves);
    ASSERT_TRUE(clip->isActive());
    EXPECT_EQ(3, clip->getUpdatableCount());
    auto copyOf = [](LiveClip* source) {
        return static_cast<LiveClip*>(
            static_cast<IPrototype*>(source)->createInstance()->asMovieClip());
    };
    LiveClip* copy = copyOf(clip);
    LiveClip* copyOfCopy = copyOf(copy);
    EXPECT_EQ(3, copy->getUpdatableCount());
    EXPECT_EQ(3, copyOfCopy->getUpdatableCount());

    // A stopped clip's copy counts its children alone, and itself once it plays.
    copyOfCopy->setPlayback(false);
    EXPECT_EQ(2, copyOfCopy->getUpdatableCount());
    LiveClip* stoppedCopy = copyOf(copyOfCopy);
    EXPECT_FALSE(stoppedCopy->isActive());
    EXPECT_EQ(2, stoppedCopy->getUpdatableCount());
    LiveSprite* root = NewSprite("root");
    S(root)->addChild(ClipObject(stoppedCopy));
    stoppedCopy->setPlayback(true);
    EXPECT_EQ(3, stoppedCopy->getUpdatableCount());
    EXPECT_EQ(3, root->getUpdatableCount());
    S(root)->removeChild(ClipObject(stoppedCopy));
    EXPECT_EQ(0, root->getUpdatableCount());
}

TEST_F(MovieClipPlayback, AChildOffTheListThatAScriptRemovesLeavesTheClipAndItsCount) {
    auto leaves = NewLeaves(2);
    LiveClip* clip = NewClipOfUpdatableLeaves(leaves);
    LiveSprite* root = NewSprite("root");
    S(root)->addChild(ClipObject(clip));
    boost::intrusive_ptr<IGCRef> hold(D(root));
    EXPECT_EQ(3, root->getUpdatableCount());

    EXPECT_EQ(nullptr, clip->removeChild(leaves[1]));
    EXPECT_EQ(nullptr, leaves[1]->getParent());
    EXPECT_EQ(nullptr, clip->getTimelineChildren()[1]);
    EXPECT_EQ(2, clip->getUpdatableCount());
    EXPECT_EQ(2, root->getUpdatableCount());

    // Nothing holds it now: the collector frees it, detached.
    FlashMarkSweep::collect();
    EXPECT_EQ(std::vector<std::string>{"destroyed c1"}, TheJournal().calls);
    EXPECT_TRUE(TheJournal().destroyedAttached.empty());
}

}  // namespace
}  // namespace cliptest

namespace cliptest {
namespace {

// A frame of a table-built clip: its display list in order, each child with its
// colour and matrix.
using TableFrame = std::vector<KeyPlacement>;

std::vector<TableFrame> ClipTable() {
    std::vector<TableFrame> frames;
    for (uint32_t f = 0; f < 9; ++f) {
        TableFrame frame;
        for (uint32_t c = 0; c < 4; ++c) {
            if ((f + c) % 3 == 0) {
                continue;  // child c is off the list in this frame
            }
            const uint32_t child = (c + f) % 4;
            frame.push_back({child, static_cast<uint8_t>(10 * f), static_cast<uint8_t>(c),
                             static_cast<uint8_t>(f + c), static_cast<uint8_t>(f % 2 ? 255 : 0),
                             FlashMatrix(1.0f + f, 0.5f * c, 3.0f * f, -1.0f * c, 2.0f, 1.0f * f)});
        }
        frames.push_back(frame);
    }
    return frames;
}

// From one frame to the next: every child of the first removed, every child of
// the second inserted in order.
Bytes TableStream(const TableFrame& from, const TableFrame& to, bool andr) {
    Bytes s;
    for (uint32_t d = 0; d < from.size(); ++d) {
        andr ? AndrRemove(s, from[d].child, d) : DensRemove(s, from[d].child, d);
    }
    for (uint32_t d = 0; d < to.size(); ++d) {
        andr ? AndrInsert(s, to[d], d) : DensInsert(s, to[d], d);
    }
    andr ? AndrEnd(s) : DensEnd(s);
    return s;
}

class ClipTables : public FlashTest {};

TEST_F(ClipTables, EverySeekShowsTheTableFrame) {
    const std::vector<TableFrame> table = ClipTable();
    const uint32_t n = static_cast<uint32_t>(table.size());
    const std::vector<uint32_t> keyFrames = {0, 4, 7};
    for (int format = 0; format < 3; ++format) {
        const bool andr = format == 2;
        const bool backward = format == 1;
        SCOPED_TRACE(format);
        std::vector<std::pair<uint32_t, Bytes>> keys;
        for (uint32_t k : keyFrames) {
            keys.push_back({k, andr ? AndrKeyList(table[k]) : DensKeyList(table[k])});
        }
        IMovieClipDecoder* decoder;
        if (andr) {
            Bytes block;
            for (const auto& key : keys) {
                PutU32(block, key.first);
                PutBlock(block, key.second);
            }
            for (uint32_t f = 0; f < n; ++f) {
                if (std::find(keyFrames.begin(), keyFrames.end(), f) == keyFrames.end()) {
                    PutBlock(block, TableStream(table[(f + n - 1) % n], table[f], true));
                }
            }
            decoder = NewAndr({}, static_cast<uint32_t>(keys.size()), block, n);
        } else {
            std::vector<DensFrame> frames;
            for (uint32_t i = 0; i < n; ++i) {
                frames.push_back(
                    {TableStream(table[i], table[(i + 1) % n], false),
                     backward ? TableStream(table[(i + 1) % n], table[i], false) : Bytes{}});
            }
            decoder = NewDens(DensData(keys, frames), n);
        }
        boost::intrusive_ptr<IMovieClipDecoder> hold(decoder);
        auto leaves = NewLeaves(4);
        LiveClip* clip = NewClip(leaves, decoder);
        int current = clip->getCurrentFrame();
        for (uint32_t from = 0; from < n; ++from) {
            for (uint32_t to = 0; to < n; ++to) {
                SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
                decoder->seekFrame(current, static_cast<int>(from), *clip);
                decoder->seekFrame(current, static_cast<int>(to), *clip);
                ASSERT_EQ(static_cast<int>(to), current);
                const TableFrame& want = table[to];
                ASSERT_EQ(static_cast<int>(want.size()), clip->getChildrenCount());
                for (size_t d = 0; d < want.size(); ++d) {
                    IFlashDisplayObject* child = clip->getChildAt(static_cast<int>(d));
                    EXPECT_EQ(leaves[want[d].child], child);
                    EXPECT_EQ(Color(want[d].red, want[d].green, want[d].blue, want[d].alpha),
                              child->getColor());
                    EXPECT_EQ(want[d].matrix, child->getMatrix());
                }
            }
        }
    }
}

// Steps no clip can catch up on frame by frame: a huge one (subtracting a frame
// no longer changes it), infinite ones (a rate times a step can overflow) and one
// that is no number. The clip steps at most kMaxClipFramesPerPass frames and keeps
// less than a frame; a long step below the cap is not cut.
TEST_F(MovieClipPlayback, ACatchUpStopsAtTheCapAndATimeThatIsNoNumberIsDropped) {
    struct Case {
        const char* name;
        float dt;
        size_t frames;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"1e10 s", 1e10f, kMaxClipFramesPerPass},
        {"-3e7 s", -3e7f, kMaxClipFramesPerPass},
        {"infinity", infinity, kMaxClipFramesPerPass},
        {"-infinity", -infinity, kMaxClipFramesPerPass},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"999.5 frames", 999.5f / ClipFrameRate, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveClip* clip = NewClip({}, PlainDecoder(10));
        RecordingOperation op;
        clip->setPlaybackOperation(&op);
        FlashUpdateQueue queue;
        clip->collectUpdates(queue, c.dt);
        const auto frames =
            std::count_if(op.calls.begin(), op.calls.end(),
                          [](const std::string& call) { return call.rfind("frame ", 0) == 0; });
        EXPECT_EQ(static_cast<size_t>(frames), c.frames);
        // Less than a frame is left, so the next step plays as usual.
        EXPECT_LT(std::fabs(clip->getAccumulatedTime()), 1.0f / ClipFrameRate);
        clip->setPlaybackOperation(nullptr);
    }
}

}  // namespace
}  // namespace cliptest
