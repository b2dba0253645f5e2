// Worker threads of the PVRTC block compressor: each analysis phase and each
// optimisation sweep of a level starts a set of threads, gives each a share of the
// block rows and joins them all. Within a phase each record is written only by the
// thread owning its row; within a sweep the blocks visited are two apart in both
// directions, so no visited block is a neighbour of another. No lock is taken.
// The engine never starts these threads.
//
// Depends on: CompressorTypes.h, OptimiseRegion.h, BlockAnalysis.h.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "rivo/CompressorTypes.h"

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

// Block analysis phase `phase` of every block on n = min(threadLimit, blocks down)
// threads, thread t taking the block rows t, t + n, ...; returns n.
int RunAnalysisPhase(const BlockKernels& kernels, int phase, const ByteImage& image,
                     const LevelParams& params, int threadLimit, BlockRecords& records);

// One optimisation sweep over the blocks of one parity class on
// n = min(threadLimit, blocks down / 2) threads, thread t taking the block rows
// rowParity + 2t, then every 2n rows, and in each the columns colParity,
// colParity + 2, ...; each thread has its own scratch. Returns n (0 for a level of
// one block row, which sweeps nothing).
int RunOptimisationSweep(const LevelParams& params, int colParity, const ByteImage& image,
                         int rowParity, int step, int threadLimit, BlockRecords& records);

// Caps the compressor's thread count (0: no cap); for tests.
void SetCompressorThreadCapForTesting(int cap);
int CompressorThreadCapForTesting();
