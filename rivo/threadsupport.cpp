// Thread start, join and the compressor's phase and sweep dispatch.
#include "rivo/threadsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "rivo/BlockAnalysis.h"
#include "rivo/OptimiseRegion.h"

namespace {

std::atomic<int> g_threadCap{0};

// What the threads of one phase or sweep share.
struct Dispatch {
    const BlockKernels* kernels;
    int phase;
    const ByteImage* image;
    const LevelParams* params;
    int colParity;
    int rowParity;
    int step;
    BlockRecords* records;
    int threadCount;
};

struct ThreadRecord {
    const Dispatch* shared;
    int index;
};

void AnalysisThread(void* argument) {
    const ThreadRecord& t = *static_cast<const ThreadRecord*>(argument);
    const Dispatch& d = *t.shared;
    for (int row = t.index; row < d.params->blocksDown; row += d.threadCount) {
        for (int col = 0; col < d.params->blocksAcross; ++col) {
            AnalyseBlock(*d.kernels, d.phase, *d.image, *d.params, row, col, *d.records);
        }
    }
}

void SweepThread(void* argument) {
    const ThreadRecord& t = *static_cast<const ThreadRecord*>(argument);
    const Dispatch& d = *t.shared;
    OptimiseScratch scratch(*d.params);
    for (int row = d.rowParity + 2 * t.index; row < d.params->blocksDown;
         row += 2 * d.threadCount) {
        for (int col = d.colParity; col < d.params->blocksAcross; col += 2) {
            OptimiseRegion(row, scratch, *d.image, *d.params, col, d.step, *d.records);
        }
    }
}

// Starts the n threads in index order and joins them all. A single share runs on
// the calling thread, which would only wait for it.
void RunThreads(void (*entry)(void*), const Dispatch& dispatch) {
    if (dispatch.threadCount == 1) {
        ThreadRecord only{&dispatch, 0};
        entry(&only);
        return;
    }
    std::vector<std::thread> handles;
    std::vector<ThreadRecord> records(size_t(dispatch.threadCount));
    for (int t = 0; t < dispatch.threadCount; ++t) {
        records[size_t(t)] = ThreadRecord{&dispatch, t};
        handles.push_back(StartThread(entry, &records[size_t(t)]));
    }
    JoinThreads(handles.data(), int(handles.size()));
}

}  // namespace

std::thread StartThread(void (*entry)(void*), void* argument) {
    try {
        return std::thread(entry, argument);
    } catch (const std::system_error&) {
        std::fprintf(stderr, "%s at \"%s\":%d\n", "Create thread", "rivo/threadsupport", 85);
        std::fflush(stderr);
        std::abort();
    }
}

void JoinThreads(std::thread* handles, int count) {
    for (int i = 0; i < count; ++i) {
        if (handles[i].joinable()) {
            handles[i].join();
        }
    }
}

void InitMutexOnce(MutexOnce& record) {
    if (record.initialised.load(std::memory_order_acquire)) {
        return;
    }
    static std::mutex shared;
    std::lock_guard<std::mutex> lock(shared);
    if (!record.initialised.load(std::memory_order_relaxed)) {
        record.mutex = std::make_unique<std::mutex>();
        record.initialised.store(1, std::memory_order_release);
    }
}

int RunAnalysisPhase(const BlockKernels& kernels, int phase, const ByteImage& image,
                     const LevelParams& params, int threadLimit, BlockRecords& records) {
    const int n = std::min(threadLimit, params.blocksDown);
    const Dispatch dispatch{&kernels, phase, &image, &params, 0, 0, 0, &records, n};
    RunThreads(AnalysisThread, dispatch);
    return n;
}

int RunOptimisationSweep(const LevelParams& params, int colParity, const ByteImage& image,
                         int rowParity, int step, int threadLimit, BlockRecords& records) {
    const int n = std::min(threadLimit, params.blocksDown / 2);
    const Dispatch dispatch{nullptr, 0, &image, &params, colParity, rowParity, step, &records, n};
    RunThreads(SweepThread, dispatch);
    return n;
}

void SetCompressorThreadCapForTesting(int cap) {
    g_threadCap.store(cap);
}

int CompressorThreadCapForTesting() {
    return g_threadCap.load();
}
