// Block analysis of the PVRTC compressor: every block of a level is summarised once,
// before its optimisation, in two phases. Phase 0 gathers the statistics of the
// block's window (weighted by the smooth kernel, with transparent pixels treated
// apart, and of the block's own pixels); phase 1, which needs phase 0 of the
// neighbours, measures the residual against the colour field the neighbours' means
// blend into, judges the block's smoothness and makes the starting representations
// of every mode the level allows.
//
// Depends on: CompressorTypes.h, Regions.h.
#pragma once

#include "rivo/CompressorTypes.h"

// One phase (0 or 1) of block (row, col). Phase 1 of any block needs phase 0 of all
// blocks. Writes only the block's own record.
void AnalyseBlock(const BlockKernels& kernels, int phase, const ByteImage& image,
                  const LevelParams& params, int row, int col, BlockRecords& records);

// Starting representations of every mode the level may take (the hard modes too
// when the variant flag is set, so that every mode a neighbour can show has an
// entry), and the block's chosen mode. `weights` are the window pixels' weights
// (the smooth kernel). Returns the number of mode entries.
int SetUpStandardRepStarts(const float* weights, BlockRecord& record, const LevelParams& params,
                           const ByteColour* window);

// The smooth-kernel mean alpha of the window pixels with alpha above 0, rounded (0
// when there is none). Transparent pixels take it in the statistics of set 1.
int MeanOpaqueAlpha(const float* weights, const ByteColour* window, int count);
