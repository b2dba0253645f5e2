// Movie-clip playback.
//
// BM_ClipFramesVsLoop: 1,000 clips of one 100-frame "dens" symbol, each with 20
//   children whose matrices every frame's stream rewrites, each advanced one frame
//   (nextFrame); beside a minimal loop that decodes the same streams straight into
//   an array of 20 matrices per clip. Prints both in nanoseconds per clip per frame
//   and their ratio (bench/SideBySide.h); "objects_ns" times the same loop writing
//   into the clips' own children through their matrix setter instead of the array,
//   and "engine/objects" compares the engine with that.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/swl/ClipDecoders.h"
#include "SideBySide.h"

namespace {

constexpr int kClips = 1000;
constexpr int kChildren = 20;
constexpr uint32_t kFrames = 100;

void PutBenchU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void PutBenchF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBenchU32(out, bits);
}

// Frame f's stream: every child's six matrix values replaced.
std::vector<uint8_t> BenchStream(uint32_t frame) {
    std::vector<uint8_t> s;
    for (int c = 0; c < kChildren; ++c) {
        s.push_back(0x03);
        s.push_back(0x3F);
        s.push_back(static_cast<uint8_t>(c));
        s.push_back(0);
        for (int v = 0; v < 6; ++v) {
            PutBenchF32(s, static_cast<float>(frame * 7 + c + v));
        }
    }
    s.push_back(0x00);
    return s;
}

// The data after the key-frame count: key frame 0 placing every child, then the
// streams.
std::vector<uint8_t> BenchBlock(std::vector<std::vector<uint8_t>>& streams) {
    std::vector<uint8_t> block;
    std::vector<uint8_t> key;
    for (int c = 0; c < kChildren; ++c) {
        PutBenchU32(key, static_cast<uint32_t>(c));
        PutBenchF32(key, 1.0f);
        for (int i = 0; i < 4; ++i) {
            key.push_back(255);
        }
        for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
            PutBenchF32(key, v);
        }
    }
    PutBenchU32(key, 0x7FFFFFFF);
    PutBenchU32(block, 0);
    PutBenchU32(block, static_cast<uint32_t>(key.size()));
    block.insert(block.end(), key.begin(), key.end());
    for (uint32_t f = 0; f < kFrames; ++f) {
        streams.push_back(BenchStream(f));
        PutBenchU32(block, static_cast<uint32_t>(streams.back().size()));
        block.insert(block.end(), streams.back().begin(), streams.back().end());
    }
    return block;
}

// The reference: the matrix commands of one stream decoded into the matrices.
void DecodeBenchStream(const std::vector<uint8_t>& s, FlashMatrix* matrices) {
    size_t p = 0;
    while (s[p] == 0x03) {
        const uint8_t flags = s[p + 1];
        const uint16_t child = static_cast<uint16_t>(s[p + 2] | (s[p + 3] << 8));
        p += 4;
        FlashMatrix& m = matrices[child];
        for (int i = 0; i < 6; ++i) {
            if (flags & (1u << i)) {
                std::memcpy(&m.m[i], &s[p], 4);
                p += 4;
            }
        }
    }
}

// The same commands written into the clips' own children through their public
// matrix setter: the loop's work on the display objects instead of one array.
void DecodeBenchStreamIntoChildren(const std::vector<uint8_t>& s,
                                   const std::vector<IFlashDisplayObject*>& children) {
    size_t p = 0;
    while (s[p] == 0x03) {
        const uint8_t flags = s[p + 1];
        const uint16_t child = static_cast<uint16_t>(s[p + 2] | (s[p + 3] << 8));
        p += 4;
        IFlashDisplayObject* object = children[child];
        FlashMatrix m;
        if (flags == 0x3F) {
            // One copy, so the setter's whole-matrix load takes it from the store.
            std::memcpy(m.m, &s[p], sizeof(m.m));
            p += sizeof(m.m);
        } else {
            m = object->getMatrix();
            for (int i = 0; i < 6; ++i) {
                if (flags & (1u << i)) {
                    std::memcpy(&m.m[i], &s[p], 4);
                    p += 4;
                }
            }
        }
        object->setMatrix(m);
    }
}

void BM_ClipFramesVsLoop(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> streams;
    auto* decoder =
        new CGCRef<CDensClipDecoder>(ClipLabelTable{}, kFrames, 1u, BenchBlock(streams));
    boost::intrusive_ptr<IMovieClipDecoder> hold(decoder);
    if (!decoder->isValid()) {
        state.SkipWithError("bench clip data refused");
        return;
    }
    std::vector<CPrototype<FlashMovieClip>*> clips;
    for (int i = 0; i < kClips; ++i) {
        auto* clip = new CPrototype<FlashMovieClip>();
        FlashMarkSweep::registerObject(GCRefOf(clip));
        GCRefOf(clip)->addRef();
        for (int c = 0; c < kChildren; ++c) {
            auto* child = new CPrototype<FlashSprite>();
            FlashMarkSweep::registerObject(GCRefOf(child));
            clip->appendTimelineChild(static_cast<IFlashSprite*>(child));
            static_cast<IFlashSprite*>(child)->setParent(clip);
        }
        clip->setDecoder(decoder);
        clips.push_back(clip);
    }
    std::vector<FlashMatrix> matrices(static_cast<size_t>(kClips) * kChildren);
    std::vector<uint32_t> frames(kClips, 0);

    std::vector<uint32_t> objectFrames(kClips, 0);
    std::vector<double> objects;
    benchside::SideBySide side(state, kClips);
    for (auto _ : state) {
        side.Engine([&] {
            for (auto* clip : clips) {
                clip->nextFrame();
            }
        });
        side.Reference([&] {
            for (int i = 0; i < kClips; ++i) {
                frames[i] = (frames[i] + 1) % kFrames;
                DecodeBenchStream(streams[(frames[i] + kFrames - 1) % kFrames],
                                  &matrices[static_cast<size_t>(i) * kChildren]);
            }
            benchmark::DoNotOptimize(matrices.data());
        });
        objects.push_back(side.Measure([&] {
            for (int i = 0; i < kClips; ++i) {
                objectFrames[i] = (objectFrames[i] + 1) % kFrames;
                DecodeBenchStreamIntoChildren(streams[(objectFrames[i] + kFrames - 1) % kFrames],
                                              clips[static_cast<size_t>(i)]->getTimelineChildren());
            }
        }));
    }
    side.Report();
    const double objectsNs = benchside::SideBySide::Median(objects) / kClips;
    state.counters["objects_ns"] = objectsNs;
    state.counters["engine/objects"] = state.counters["engine_ns"] / objectsNs;
    for (auto* clip : clips) {
        GCRefOf(clip)->release();
    }
    FlashMarkSweep::collect();
}

BENCHMARK(BM_ClipFramesVsLoop)->UseManualTime();

}  // namespace
