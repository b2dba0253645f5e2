// Thread start and join, the compressor's workers and its phase and sweep dispatch.
#include "rivo/threadsupport.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "rivo/BlockAnalysis.h"

namespace {

std::atomic<int> g_threadCap{0};

// The processors this process may run on.
int Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

struct AnalysisPhase {
    const BlockKernels* kernels;
    int phase;
    const ByteImage* image;
    const LevelParams* params;
    BlockRecords* records;
};

void AnalyseRow(void* context, int row, int) {
    const AnalysisPhase& a = *static_cast<const AnalysisPhase*>(context);
    for (int col = 0; col < a.params->blocksAcross; ++col) {
        AnalyseBlock(*a.kernels, a.phase, *a.image, *a.params, row, col, *a.records);
    }
}

struct Sweep {
    const LevelParams* params;
    int colParity;
    const ByteImage* image;
    int rowParity;
    int step;
    CompressorWorkers* workers;
    BlockRecords* records;
    bool lastRowWithFirst;
};

void SweepRow(const Sweep& s, int row, OptimiseScratch& scratch) {
    for (int col = s.colParity; col < s.params->blocksAcross; col += 2) {
        OptimiseRegion(row, scratch, *s.image, *s.params, col, s.step, *s.records);
    }
}

void SweepItem(void* context, int item, int worker) {
    const Sweep& s = *static_cast<const Sweep*>(context);
    OptimiseScratch& scratch = s.workers->Scratch(worker);
    SweepRow(s, s.rowParity + 2 * item, scratch);
    if (item == 0 && s.lastRowWithFirst) {
        SweepRow(s, s.params->blocksDown - 1, scratch);
    }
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

CompressorWorkers::CompressorWorkers(int count, const LevelParams& params) {
    count = std::max(count, 1);
    for (int w = 0; w < count; ++w) {
        scratch_.push_back(std::make_unique<OptimiseScratch>(params));
    }
    starts_.resize(size_t(count));
    for (int w = 1; w < count; ++w) {
        starts_[size_t(w)] = Start{this, w};
        threads_.push_back(StartThread(Loop, &starts_[size_t(w)]));
    }
}

CompressorWorkers::~CompressorWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    JoinThreads(threads_.data(), int(threads_.size()));
}

void CompressorWorkers::Run(int items, Task task, void* context) {
    if (items <= 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        items_ = items;
        next_.store(0, std::memory_order_relaxed);
        running_ = int(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    Work(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

void CompressorWorkers::Work(int worker) {
    for (int item = next_.fetch_add(1, std::memory_order_relaxed); item < items_;
         item = next_.fetch_add(1, std::memory_order_relaxed)) {
        task_(context_, item, worker);
    }
}

void CompressorWorkers::Loop(void* argument) {
    const Start start = *static_cast<const Start*>(argument);
    CompressorWorkers& workers = *start.workers;
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(workers.mutex_);
            workers.wake_.wait(lock,
                               [&] { return workers.stopping_ || workers.generation_ != seen; });
            if (workers.stopping_) {
                return;
            }
            seen = workers.generation_;
        }
        workers.Work(start.worker);
        std::lock_guard<std::mutex> lock(workers.mutex_);
        if (--workers.running_ == 0) {
            workers.done_.notify_one();
        }
    }
}

int CompressorWorkerCount(int blocksDown) {
    const int cap = g_threadCap.load();
    const int limit = cap > 0 ? cap : Processors();
    return std::min(std::min(std::max(blocksDown / 2, 1), 32), limit);
}

int RunAnalysisPhase(const BlockKernels& kernels, int phase, const ByteImage& image,
                     const LevelParams& params, CompressorWorkers& workers, BlockRecords& records) {
    AnalysisPhase context{&kernels, phase, &image, &params, &records};
    workers.Run(params.blocksDown, AnalyseRow, &context);
    return std::min(workers.Count(), params.blocksDown);
}

int RunOptimisationSweep(const LevelParams& params, int colParity, const ByteImage& image,
                         int rowParity, int step, CompressorWorkers& workers,
                         BlockRecords& records) {
    // A level of one block row sweeps nothing: its neighbours above and below are
    // the block itself.
    if (params.blocksDown < 2) {
        return 0;
    }
    const int rows = (params.blocksDown - rowParity + 1) / 2;
    // With an odd number of block rows, the first and the last row of the even
    // sweep are neighbours through the picture's wrap: the last reads what the first
    // writes. Both go to one item, the last after the first, as one worker visits
    // them, so that no two workers meet over a block and the result is the one
    // worker's. (A row is never split between workers, so the same wrap across an
    // odd number of columns stays inside one worker's row, in order.)
    const bool lastRowWithFirst = rowParity == 0 && params.blocksDown % 2 == 1;
    const int items = lastRowWithFirst ? rows - 1 : rows;
    Sweep context{&params, colParity, &image,   rowParity,
                  step,    &workers,  &records, lastRowWithFirst};
    workers.Run(items, SweepItem, &context);
    return std::min(workers.Count(), items);
}

void SetCompressorThreadCapForTesting(int cap) {
    g_threadCap.store(cap);
}

int CompressorThreadCapForTesting() {
    return g_threadCap.load();
}
