// Worker threads of the PVRTC block compressor. A level's compression starts its
// workers once (the calling thread is one of them) and hands them, phase by phase,
// the block rows of each analysis phase and each optimisation sweep: a free worker
// takes the next row, and the phase returns once every row is done. Within a phase
// each record is written only by the worker analysing that block; within a sweep
// the blocks visited are two apart in both directions, and a block's neighbourhood
// wraps around the picture's edges. So with an odd number of block rows the first
// and the last row of the even sweep are neighbours: one worker takes both, the
// last after the first, as a single worker would. No block one worker visits is
// then a neighbour of a block another visits in the same sweep. Rows are handed out
// through an atomic counter; the start and the end of a phase are the only
// synchronisation. Which worker takes which row changes nothing in the result. The
// engine never starts these threads.
//
// Depends on: CompressorTypes.h, OptimiseRegion.h; BlockAnalysis.h in its source.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rivo/CompressorTypes.h"
#include "rivo/OptimiseRegion.h"

// Starts a thread running entry(argument) at once. When no thread can be had,
// writes "Create thread at "rivo/threadsupport":85" to the standard error stream and
// aborts.
std::thread StartThread(void (*entry)(void*), void* argument);
// Waits until every one of the `count` threads has ended.
void JoinThreads(std::thread* handles, int count);

// A mutex created the first time it is asked for.
struct MutexOnce {
    std::atomic<int> initialised{0};
    std::unique_ptr<std::mutex> mutex;
};
// Creates the record's mutex on the first call for that record (under one
// process-wide mutex, so that racing callers create one).
void InitMutexOnce(MutexOnce& record);

// The workers of one level, each with its own optimisation scratch.
class CompressorWorkers {
public:
    // `count` workers (at least 1): the calling thread and count - 1 started threads.
    CompressorWorkers(int count, const LevelParams& params);
    // Ends and joins the started threads.
    ~CompressorWorkers();
    CompressorWorkers(const CompressorWorkers&) = delete;
    CompressorWorkers& operator=(const CompressorWorkers&) = delete;

    int Count() const { return int(scratch_.size()); }
    OptimiseScratch& Scratch(int worker) { return *scratch_[size_t(worker)]; }

    // Runs task(context, item, worker) once for every item from 0 to items - 1,
    // spread over the workers; returns when all have run.
    using Task = void (*)(void* context, int item, int worker);
    void Run(int items, Task task, void* context);

private:
    static void Loop(void* argument);
    void Work(int worker);

    std::vector<std::unique_ptr<OptimiseScratch>> scratch_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t generation_ = 0;  // phases handed out so far
    int running_ = 0;          // started threads still working on the phase
    bool stopping_ = false;
    Task task_ = nullptr;
    void* context_ = nullptr;
    int items_ = 0;
    std::atomic<int> next_{0};
    struct Start {
        CompressorWorkers* workers;
        int worker;
    };
    std::vector<Start> starts_;
};

// The workers of a level of `blocksDown` block rows: one per two block rows, 1 to
// 32, and no more than the processors this process may use (or the testing cap).
int CompressorWorkerCount(int blocksDown);

// Block analysis phase `phase` of every block, a block row at a time; returns the
// number of workers that took part (at most one per row).
int RunAnalysisPhase(const BlockKernels& kernels, int phase, const ByteImage& image,
                     const LevelParams& params, CompressorWorkers& workers, BlockRecords& records);

// One optimisation sweep over the blocks of one parity class: the block rows
// rowParity, rowParity + 2, ... and in each the columns colParity, colParity + 2,
// ... in that order; each worker with its own scratch, every row visited whole by
// one worker, and with an odd number of rows the last row of the even sweep by the
// worker of the first, after it. The result is that of one worker visiting the rows
// in order. Returns the number of workers that took part (0 for a level of one block
// row, which sweeps nothing).
int RunOptimisationSweep(const LevelParams& params, int colParity, const ByteImage& image,
                         int rowParity, int step, CompressorWorkers& workers,
                         BlockRecords& records);

// Replaces the number of processors as the compressor's thread limit (0: the
// processors this process may use); for tests.
void SetCompressorThreadCapForTesting(int cap);
int CompressorThreadCapForTesting();
