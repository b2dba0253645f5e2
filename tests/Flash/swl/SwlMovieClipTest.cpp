// Movie-clip symbols read from SWL libraries of both versions: the clip record,
// instancing with children from the library, clones, memory figures and the
// prototype's lifetime, and corrupt or truncated clips.
#include <gtest/gtest.h>

#include <algorithm>

#include "Flash/ClipData.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/swl/SwlMovieClipSymbol.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace swltest {
namespace {

using namespace cliptest;
using testsupport::LogRecorder;

// A plain symbol whose record comes from TestSymbolRecord; the walk library gives its two leaves
// widths 4 and 6. The tag is left at the spec's default, unlike ClipSymbol.
SwlSymbolSpec LeafSymbol(const std::string& name, uint32_t width) {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.record = TestSymbolRecord(width, name);
    return symbol;
}

// The tag "MS  " (two trailing spaces, four characters) marks the symbol as a clip, and
// ClipSymbolRecord serialises the clip spec into its record.
SwlSymbolSpec ClipSymbol(const std::string& name, const ClipRecordSpec& clip) {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.tag = "MS  ";
    symbol.record = ClipSymbolRecord(clip);
    return symbol;
}

// Three frames; key frame 0 shows child 0, frame 1 adds child 1 at depth 1 with
// colour (10, 20, 30, 128) and matrix (2, 0, 5, 0, 2, 6), frame 2 removes child 0;
// frame 2 to 0 is a key frame again.
Bytes WalkDens() {
    // A default-constructed matrix, used for child 0's key-frame entry in full white.
    const FlashMatrix m;
    Bytes s1;
    DensInsert(s1, {1, 10, 20, 30, 128, FlashMatrix(2, 0, 5, 0, 2, 6)}, 1);
    DensEnd(s1);
    Bytes s2;
    DensRemove(s2, 0, 0);
    DensEnd(s2);
    // Only frame 0 is a key frame; the three streams that follow step to frames 1 and 2 and then
    // from 2 back to 0.
    return DensData({{0, DensKeyList({{0, 255, 255, 255, 255, m}})}},
                    {{s1, {}}, {s2, {}}, {StreamEnd(), {}}});
}

// The same three-frame timeline as WalkDens, laid out by hand for the "andr" decoder.
Bytes WalkAndr() {
    const FlashMatrix m;
    Bytes s1;
    AndrInsert(s1, {1, 10, 20, 30, 128, FlashMatrix(2, 0, 5, 0, 2, 6)}, 1);
    AndrEnd(s1);
    Bytes s2;
    AndrRemove(s2, 0, 0);
    AndrEnd(s2);
    Bytes data;
    PutU32(data, 1);  // one divisor pair
    PutF32(data, 1.0f);
    PutF32(data, 1.0f);
    // With the pair count and the two floats before it, these are the sixteen leading bytes that
    // the memory figure in the first test leaves out of the decoder block.
    PutU32(data, 1);
    PutU32(data, 0);
    PutBlock(data, AndrKeyList({{0, 255, 255, 255, 255, m}}));
    // Unlike the dens data, no separate end stream is written; the two frame streams follow the
    // key list as blocks.
    PutBlock(data, s1);
    PutBlock(data, s2);
    return data;
}

// Labels are listed out of frame order and "mid" names both frames 1 and 2. The third child names
// "missing", which no library here holds, so its timeline slot stays null.
ClipRecordSpec WalkClip(const std::string& word, Bytes data) {
    ClipRecordSpec clip;
    clip.word = word;
    clip.frames = 3;
    clip.labels = {{2, "end"}, {1, "mid"}, {2, "mid"}};
    clip.children = {{"leafA", "a"}, {"leafB", "b"}, {"missing", "m"}};
    clip.decoderData = std::move(data);
    return clip;
}

// Null-safe: a null object gives a null clip instead of a call through null.
IFlashMovieClip* AsClip(IFlashDisplayObject* object) {
    return object != nullptr ? object->asMovieClip() : nullptr;
}

// Gives null for null input or for any object that is not a FlashMovieClip, such as a leaf.
FlashMovieClip* AsFlashClip(IFlashDisplayObject* object) {
    return dynamic_cast<FlashMovieClip*>(object);
}

// Joins the names of the display-list children in index order with single spaces; a clip showing
// nothing gives "".
std::string DisplayNames(IFlashMovieClip* clip) {
    std::string out;
    for (int i = 0; i < clip->getChildrenCount(); ++i) {
        out += (out.empty() ? "" : " ") + clip->getChildAt(i)->getName();
    }
    return out;
}

// Fixture that writes SWL files through the SwlTest helpers and opens them as libraries.
class SwlMovieClipTest : public SwlTest {
protected:
    // A library of the version holding the walk clip and its two leaves.
    boost::intrusive_ptr<ISwlLibrary> WalkLibrary(uint32_t version) {
        // Version 2 gets the word "xxxx" with dens bytes and any other version gets "andr" with
        // andr bytes. The file name carries the version so both files can exist side by side.
        SwlFileSpec spec;
        spec.version = version;
        spec.symbols = {LeafSymbol("leafA", 4), LeafSymbol("leafB", 6),
                        ClipSymbol("walk", version == 2 ? WalkClip("xxxx", WalkDens())
                                                        : WalkClip("andr", WalkAndr()))};
        const std::string path = "walk" + std::to_string(version) + ".swl";
        Write(path, spec);
        return Open(path);
    }
};

TEST_F(SwlMovieClipTest, ClipsOfBothVersionsPlayTheirFramesWithChildrenFromTheLibrary) {
    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        boost::intrusive_ptr<ISwlLibrary> library = WalkLibrary(version);
        ASSERT_NE(library, nullptr);
        IFlashDisplayObject* object = library->createObject("walk");
        IFlashMovieClip* clip = AsClip(object);
        ASSERT_NE(clip, nullptr);
        // The reference keeps the instance alive until the end of the iteration, so collection
        // cannot free it mid-test.
        boost::intrusive_ptr<IGCRef> hold(object);
        EXPECT_EQ(3, clip->countFrames());
        EXPECT_EQ(0, clip->getCurrentFrame());
        EXPECT_EQ("a", DisplayNames(clip));
        // The table has one slot per child in the record, including the missing one, even though
        // frame 0 displays only "a".
        const auto& table = AsFlashClip(object)->getTimelineChildren();
        ASSERT_EQ(3u, table.size());
        EXPECT_EQ(nullptr, table[2]);  // its symbol is missing
        // Child b is already made and parented to the clip at frame 0, before any frame displays
        // it.
        EXPECT_EQ(static_cast<IFlashSprite*>(clip), table[1]->getParent());
        clip->nextFrame();
        EXPECT_EQ("a b", DisplayNames(clip));
        EXPECT_EQ(Color(10, 20, 30, 128), table[1]->getColor());
        EXPECT_EQ(FlashMatrix(2, 0, 5, 0, 2, 6), table[1]->getMatrix());
        clip->nextFrame();
        EXPECT_EQ("b", DisplayNames(clip));
        // Stepping past the last frame wraps to 0, and the key frame brings back the list of frame
        // 0.
        EXPECT_EQ(0, clip->nextFrame());
        EXPECT_EQ("a", DisplayNames(clip));
        EXPECT_EQ(1, clip->resolveLabelFrame("mid"));  // the first of two counts
        EXPECT_EQ(2, clip->gotoLabel("end"));
        // An unknown label resolves to frame 0.
        EXPECT_EQ(0, clip->resolveLabelFrame("none"));

        // Memory: the decoder block (after the key-frame count, and for "andr"
        // the divisors) plus the decoder's own share, plus 188.
        const Bytes data = version == 2 ? WalkDens() : WalkAndr();
        // For version 2 only the 4-byte key-frame count is left out. For version 3 the 4-byte pair
        // count, the 8 bytes of divisors and the 4-byte key-frame count are left out.
        const int block = static_cast<int>(data.size()) - (version == 2 ? 4 : 4 + 8 + 4);
        // The decoder's own share is 40 bytes for version 2 and 48 for version 3, and 188 is added
        // on top of either.
        const int expected = block + (version == 2 ? 40 : 48) + 188;
        auto* swl = dynamic_cast<SwlLibrary*>(library.get());
        EXPECT_EQ(expected, swl->getDirectory().at("walk").memoryUsage);
    }
}

// Checks that instances share no state, that clones copy state, and that a collected prototype is
// read again on the next request.
TEST_F(SwlMovieClipTest,
       InstancesAreIndependentClonesKeepTheirStateAndCollectedSymbolsAreReadAgain) {
    boost::intrusive_ptr<ISwlLibrary> library = WalkLibrary(3);
    ASSERT_NE(library, nullptr);
    auto* swl = dynamic_cast<SwlLibrary*>(library.get());
    {
        IFlashDisplayObject* first = library->createObject("walk");
        IFlashDisplayObject* second = library->createObject("walk");
        ASSERT_NE(AsClip(first), nullptr);
        ASSERT_NE(AsClip(second), nullptr);
        boost::intrusive_ptr<IGCRef> one(first);
        boost::intrusive_ptr<IGCRef> two(second);
        // Only the first instance is moved, tinted and sent to frame 2; the second must keep its
        // defaults.
        first->setPosition(7, 8);
        first->setColor(Color(1, 2, 3, 4));
        AsClip(first)->gotoFrame(2);
        float x, y;
        second->getPosition(x, y);
        EXPECT_EQ(0, x);
        EXPECT_EQ(0, AsClip(second)->getCurrentFrame());
        EXPECT_EQ("a", DisplayNames(AsClip(second)));

        // A clone made through the instance's prototype interface copies its position, colour,
        // current frame and display list, which is "b" at frame 2.
        IFlashDisplayObject* clone = first->asPrototype()->createInstance()->asDisplayObject();
        boost::intrusive_ptr<IGCRef> three(clone);
        clone->getPosition(x, y);
        EXPECT_EQ(7, x);
        EXPECT_EQ(Color(1, 2, 3, 4), clone->getColor());
        EXPECT_EQ(2, AsClip(clone)->getCurrentFrame());
        EXPECT_EQ("b", DisplayNames(AsClip(clone)));
        EXPECT_GT(library->getMemoryUsage(), 0);
    }
    // With every reference dropped at the end of the block, collection frees the instances. The
    // library's memory falls to 0 and the directory entry loses its prototype.
    FlashMarkSweep::collect();
    EXPECT_EQ(0, library->getMemoryUsage());
    EXPECT_EQ(nullptr, swl->getDirectory().at("walk").prototype);
    // Creating the symbol again reads it anew and sets the prototype once more.
    boost::intrusive_ptr<IGCRef> again(library->createObject("walk"));
    EXPECT_NE(nullptr, again);
    EXPECT_NE(nullptr, swl->getDirectory().at("walk").prototype);
}

TEST_F(SwlMovieClipTest, CorruptClipsAreRefusedAndCyclesLeaveTheirChildOut) {
    ClipRecordSpec zeroFrames = WalkClip("dens", WalkDens());
    zeroFrames.frames = 0;
    ClipRecordSpec hugeLabels = WalkClip("dens", WalkDens());
    // labelCount overrides the count written in the record, so it no longer matches the three
    // labels that follow.
    hugeLabels.labelCount = 0x10000000;
    ClipRecordSpec hugeChildren = WalkClip("dens", WalkDens());
    // The child count is set to the largest 32-bit value.
    hugeChildren.childCount = 0xFFFFFFFF;
    // A decoder word that neither decoder uses.
    ClipRecordSpec badTag = WalkClip("wxyz", WalkDens());
    // The "andr" word over dens bytes, so the decoder reads data in the other layout.
    ClipRecordSpec badData = WalkClip("andr", WalkDens());
    ClipRecordSpec self = WalkClip("dens", WalkDens());
    // A clip whose only child is itself.
    self.children = {{"self", "me"}};
    // A and B each hold the other, which makes a cycle of two.
    ClipRecordSpec a = WalkClip("dens", WalkDens());
    a.children = {{"B", "b"}};
    ClipRecordSpec b = WalkClip("dens", WalkDens());
    b.children = {{"A", "a"}};
    SwlFileSpec spec;
    spec.symbols = {ClipSymbol("zeroFrames", zeroFrames),
                    ClipSymbol("hugeLabels", hugeLabels),
                    ClipSymbol("hugeChildren", hugeChildren),
                    ClipSymbol("badTag", badTag),
                    ClipSymbol("badData", badData),
                    ClipSymbol("self", self),
                    ClipSymbol("A", a),
                    ClipSymbol("B", b)};
    Write("bad.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("bad.swl");
    ASSERT_NE(library, nullptr);
    // Each corrupt clip must yield no object and log at least one error naming both the symbol and
    // the file.
    for (const char* name : {"zeroFrames", "hugeLabels", "hugeChildren", "badTag", "badData"}) {
        SCOPED_TRACE(name);
        // The log is cleared per symbol, so an error from an earlier symbol cannot satisfy this
        // one's check.
        LogRecorder::Instance().Clear();
        EXPECT_EQ(nullptr, library->createObject(name));
        const auto errors = LogRecorder::Instance().Take(Log::ERROR);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos &&
                   line.find("bad.swl") != std::string::npos;
        }));
    }
    LogRecorder::Instance().Clear();
    // The self-referencing clip is still made, but its one child slot is null and exactly one
    // error is logged.
    IFlashDisplayObject* selfObject = library->createObject("self");
    boost::intrusive_ptr<IGCRef> selfClip(selfObject);
    FlashMovieClip* made = AsFlashClip(selfObject);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1u, made->getTimelineChildren().size());
    EXPECT_EQ(nullptr, made->getTimelineChildren()[0]);
    EXPECT_EQ(1u, LogRecorder::Instance().Take(Log::ERROR).size());

    IFlashDisplayObject* aObject = library->createObject("A");
    boost::intrusive_ptr<IGCRef> aClip(aObject);
    FlashMovieClip* outer = AsFlashClip(aObject);
    ASSERT_NE(nullptr, outer);
    // A makes B as its child, and B's own slot for A is left null, which cuts the cycle at A's
    // second appearance.
    IFlashDisplayObject* inner = outer->getTimelineChildren()[0];
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(nullptr, AsFlashClip(inner)->getTimelineChildren()[0]);
    EXPECT_EQ(1u, LogRecorder::Instance().Take(Log::ERROR).size());
}

// Has no expectations: it passes if no prefix of the file makes opening, instancing or playing
// read out of bounds.
TEST_F(SwlMovieClipTest, LibrariesTruncatedAtEveryByteNeverReadPastTheirData) {
    SwlFileSpec spec;
    spec.symbols = {LeafSymbol("leafA", 4), LeafSymbol("leafB", 6),
                    ClipSymbol("dense", WalkClip("dens", WalkDens())),
                    ClipSymbol("android", WalkClip("andr", WalkAndr()))};
    const Bytes whole = WriteSwl(spec);
    // Tries every prefix length from 0 up to one byte short of the whole file.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        Write("cut.swl", Bytes(whole.begin(), whole.begin() + n));
        boost::intrusive_ptr<ISwlLibrary> library = Open("cut.swl");
        if (library == nullptr) {
            continue;
        }
        for (const char* name : {"dense", "android"}) {
            IFlashDisplayObject* object = library->createObject(name);
            boost::intrusive_ptr<IGCRef> made(object);
            if (IFlashMovieClip* clip = AsClip(object)) {
                // Four steps take the three-frame clips through the wrap back to frame 0.
                for (int frame = 0; frame < 4; ++frame) {
                    clip->nextFrame();
                }
            }
        }
    }
    // Drops the errors logged for the cut files.
    LogRecorder::Instance().Clear();
}

// A one-frame clip whose child table lists count children of the symbol.
SwlSymbolSpec FanOutClip(const std::string& name, const std::string& child, int count) {
    ClipRecordSpec clip;
    clip.frames = 1;
    clip.children.assign(count, {child, "x"});
    clip.decoderData = DensData({{0, DensKeyList({})}}, {DensFrame{StreamEnd(), {}}});
    return ClipSymbol(name, clip);
}

// The display objects of a made clip and everything in its child tables.
size_t CountMadeObjects(IFlashDisplayObject* object) {
    size_t count = 1;
    if (FlashMovieClip* clip = AsFlashClip(object)) {
        for (IFlashDisplayObject* child : clip->getTimelineChildren()) {
            if (child != nullptr) {
                count += CountMadeObjects(child);
            }
        }
    }
    return count;
}

// The clips nested below a made clip through its first child, itself included,
// and whether the deepest has children.
size_t ClipNesting(IFlashDisplayObject* object, bool& deepestHasChildren) {
    size_t depth = 0;
    for (FlashMovieClip* clip = AsFlashClip(object); clip != nullptr;) {
        ++depth;
        const auto& table = clip->getTimelineChildren();
        deepestHasChildren = !table.empty() && table[0] != nullptr;
        clip = deepestHasChildren ? AsFlashClip(table[0]) : nullptr;
    }
    return depth;
}

TEST_F(SwlMovieClipTest, OneInstanceIsBoundedInObjectsAndNesting) {
    // Ten children of ten children, five levels down to leaves: 111,111 objects.
    SwlFileSpec spec;
    spec.symbols = {LeafSymbol("leaf", 2)};
    // Each fanN holds ten of fanN+1, and fan4 holds ten leaves.
    for (int level = 4; level >= 0; --level) {
        const std::string child = level == 4 ? "leaf" : "fan" + std::to_string(level + 1);
        spec.symbols.push_back(FanOutClip("fan" + std::to_string(level), child, 10));
    }
    // A chain of clips, each holding the next, ten deeper than the bound.
    const int chain = static_cast<int>(kMaxClipNesting) + 10;
    // Each chainI holds chainI+1, and the last one, chain41 when the bound is 32, holds a leaf.
    for (int i = 0; i < chain; ++i) {
        const std::string child = i + 1 < chain ? "chain" + std::to_string(i + 1) : "leaf";
        spec.symbols.push_back(FanOutClip("chain" + std::to_string(i), child, 1));
    }
    Write("bounds.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("bounds.swl");
    ASSERT_NE(library, nullptr);
    {
        testsupport::ReportRecorder reports;
        IFlashDisplayObject* fan = library->createObject("fan0");
        boost::intrusive_ptr<IGCRef> hold(fan);
        ASSERT_NE(AsFlashClip(fan), nullptr);
        // Making stops exactly at the per-instance bound, and a single report names the file and
        // the symbol.
        EXPECT_EQ(CountMadeObjects(fan), kMaxObjectsPerClipInstance);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message,
                  "SWL library bounds.swl, symbol fan0: an instance would make more than 100000 "
                  "objects; the children beyond are left out");
    }
    // Frees the fan instance before the chain is made.
    FlashMarkSweep::collect();
    {
        testsupport::ReportRecorder reports;
        IFlashDisplayObject* deep = library->createObject("chain0");
        boost::intrusive_ptr<IGCRef> holdDeep(deep);
        bool deepestHasChildren = true;
        // chain0 through chain32 give kMaxClipNesting + 1 clips, and the last of them is made
        // without children.
        EXPECT_EQ(ClipNesting(deep, deepestHasChildren), kMaxClipNesting + 1);
        EXPECT_FALSE(deepestHasChildren);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message,
                  "SWL library bounds.swl, symbol chain0: its clips nest more than 32 deep; "
                  "deeper ones are made without children");

        // Each instance has its own bounds: within them nothing is left out.
        reports.Clear();
        IFlashDisplayObject* part = library->createObject("fan2");
        boost::intrusive_ptr<IGCRef> holdPart(part);
        // fan2 holds 1 + 10 + 100 + 1000 = 1111 objects, well under the bound.
        EXPECT_EQ(CountMadeObjects(part), 1111u);
        IFlashDisplayObject* tail = library->createObject("chain11");
        boost::intrusive_ptr<IGCRef> holdTail(tail);
        // chain11 through chain41 make 31 clips. The deepest holds its leaf, so the flag is true,
        // and no report is made.
        EXPECT_EQ(ClipNesting(tail, deepestHasChildren), 31u);
        EXPECT_TRUE(deepestHasChildren);
        EXPECT_EQ(reports.Count(), 0u);
    }
}

}  // namespace
}  // namespace swltest
