// The per-level pipeline: analysis, optimisation passes and packing.
#include <algorithm>
#include <cstdio>

#include "rivo/Compressor.h"
#include "rivo/Decompress.h"
#include "rivo/OptimiseRegion.h"
#include "rivo/PackBlock.h"
#include "rivo/threadsupport.h"

// Returns 1 on success and 0 on failure, the reverse of CompressLevel, which turns this result
// into its own 0-or-1 code.
int CompressBlocks(const ByteImage& image, int channels, int bpp, int variant, uint8_t* output,
                   int linear, uint32_t options, PVRTCProgress* progress) {
    (void)progress;
    LevelParams params = MakeLevelParams(channels, bpp, variant, image.width, image.height);
    BlockRecords records;
    if (!AllocateBlockRecords(records, params.blocksAcross, params.blocksDown)) {
        // The line number in the message is the fixed value 3854, not the current line. The
        // routine returns 0 here, before any kernels or workers exist.
        std::fprintf(stderr, "PANIC. Out of memory!? (L:%d) Compression failed\n\n", 3854);
        std::fflush(stderr);
        return 0;
    }
    BlockKernels kernels;
    BuildKernels(params, kernels);
    CompressorWorkers workers(CompressorWorkerCount(params.blocksDown), params);

    // The effort is the options word's low byte, capped at 4. PassCount turns it into the number
    // of passes.
    const int effort = std::min(int(options & 0xFFu), 4);
    const int passes = PassCount(effort);
    // Parity classes in sweep order: (column, row).
    static const int kSweeps[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    int step = 1;
    for (int pass = 0; pass < passes; ++pass) {
        params.pass =
            MakePassSettings(effort, pass, variant, params.blocksAcross, params.blocksDown);
        // Both analysis phases run only once, phase 0 and then phase 1, before the first pass's
        // sweeps. Later passes only refine the records already filled.
        if (pass == 0) {
            RunAnalysisPhase(kernels, 0, image, params, workers, records);
            RunAnalysisPhase(kernels, 1, image, params, workers, records);
        }
        // Each pass runs four parity sweeps, and step keeps counting across passes. With two
        // passes, step takes the values 1 to 8.
        for (const auto& sweep : kSweeps) {
            RunOptimisationSweep(params, sweep[0], image, sweep[1], step, workers, records);
            ++step;
        }
    }

    // Packing runs on one thread after all sweeps, so worker 0's scratch is free to reuse.
    OptimiseScratch& scratch = workers.Scratch(0);
    const uint32_t across = uint32_t(params.blocksAcross);
    const uint32_t down = uint32_t(params.blocksDown);
    for (int row = 0; row < params.blocksDown; ++row) {
        for (int col = 0; col < params.blocksAcross; ++col) {
            // Every block takes 8 bytes at its index times 8. For example, with linear order, 4
            // blocks across, row 1 and column 2 give index 6 and byte offset 48.
            const uint32_t index =
                linear ? uint32_t(col) + across * uint32_t(row)
                       : PVRTCTwiddledIndex(uint32_t(col), uint32_t(row), across, down);
            PackLocalBlock(scratch, output + size_t(index) * 8, image, records, params, row, col);
        }
    }
    FreeBlockRecords(records);
    return 1;
}
