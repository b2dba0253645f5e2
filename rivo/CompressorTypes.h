// The records the PVRTC block compressor works on: the parameters of one level and
// its pass, the block modes, and the per-block record with its statistics sets, mode
// entries and candidate representations. The working image is a ByteImage.
//
// Depends on: ByteImage.h, ColourMath.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rivo/ByteImage.h"
#include "rivo/ColourMath.h"

// ---- Level parameters ----

// The settings of one optimisation pass.
struct PassSettings {
    int iterations;         // refinement iterations
    int keep;               // representations kept per mode
    bool extendedList;      // the hard modes of the variant take part
    bool neighbourTrials;   // toggle the hard flags of three neighbours
    bool clamp;             // clamp fitted colours into the statistics box
    bool regionEvaluation;  // smooth blocks are evaluated region by region
    bool changed;           // the settings differ from the previous pass's
};

struct LevelParams {
    int channels;      // 4; 1 and 2 select the one- and two-channel layouts
    int bpp;           // 4 or 2
    int bw;            // block width: 4 or 8
    int bh;            // block height: 4
    int windowWidth;   // 2 bw + 1
    int windowHeight;  // 2 bh + 1
    int variant;       // the codec's variant flag
    int blocksDown;
    int blocksAcross;
    PassSettings pass;
};

// Parameters of a width x height level (multiples of the block size). A bit rate
// of 1 writes a message and ends the process.
LevelParams MakeLevelParams(int channels, int bpp, int variant, int width, int height);

// ---- Block modes ----
//
// Bit 3 marks 2 bpp. At 4 bpp: 0 standard weights, 1 punch-through weights, 2 and 3
// the same with the variant's hard flag, 4 to 7 the same four for one- and
// two-channel images. At 2 bpp: 8 direct, 9 interpolated from four neighbours, 10
// horizontal, 11 vertical, 12 to 15 the same with the hard flag.
enum BlockMode : int {
    kModeStandard = 0,
    kModePunchThrough = 1,
    kModeHard = 2,
    kModeHardPunchThrough = 3,
    kModeDirect = 8,
    kModeFourNeighbours = 9,
    kModeHorizontal = 10,
    kModeVertical = 11,
};

inline bool IsTwoBppMode(int mode) {
    return (mode & 8) != 0;
}
inline bool IsHardMode(int mode) {
    return IsTwoBppMode(mode) ? (mode & 4) != 0 : (mode & 2) != 0;
}
// The mode with its hard flag toggled.
inline int ToggleHard(int mode) {
    return mode ^ (IsTwoBppMode(mode) ? 4 : 2);
}
// 4 bpp modes whose colour word carries the mode bit (value 2 punched through).
inline bool IsPunchThroughMode(int mode) {
    return !IsTwoBppMode(mode) && (mode & 1) != 0;
}
// 2 bpp interpolation: 0 direct, 1 four neighbours, 2 horizontal, 3 vertical.
inline int Interpolation(int mode) {
    return mode & 3;
}

// The modes a block of the level may take, in order; returns their number. A bit
// rate of 1 writes a message and ends the process.
int ModeList(const LevelParams& params, bool extended, int modes[8]);

// ---- Block records ----

// 0x3FFFFFFF: a representation whose error is not yet measured.
constexpr uint32_t kErrorUnmeasured = 0x3FFFFFFFu;

// A candidate pair of colours that the block format holds exactly (alpha 255 meaning
// the opaque form), its error and the neighbour-mode trial that produced it.
struct Representation {
    ByteColour a;
    ByteColour b;
    uint32_t error;
    int trial;
};

// Two representations differ when colour A or colour B differs.
inline bool RepresentationsDiffer(const Representation& x, const Representation& y) {
    return x.a != y.a || x.b != y.b;
}
// By error, ascending; equal errors keep their order.
void SortRepresentations(Representation* reps, int count);

// A summary of a set of window pixels.
struct StatisticsSet {
    ColourBounds bounds;
    ByteColour mean;  // rounded
    OrientedBox box;  // basis (principal axis first) and the projections' extents
    int degenerate;   // every channel flat: the basis is the identity
};

enum StatisticsSetIndex : int {
    kSetSmooth = 0,        // the window weighted by the smooth kernel
    kSetOpaque = 1,        // the same with fully transparent pixels treated apart
    kSetOwn = 2,           // the block's own pixels
    kSetResidual = 3,      // residuals against the neighbours' colour field
    kSetResidualAlpha = 4  // the same for pixels with alpha
};

constexpr int kMaxRepresentations = 4;

struct ModeEntry {
    uint8_t mode;
    uint8_t count;     // representations held
    int singleColour;  // started from one colour
    int set;           // the statistics set it was started from
    Representation reps[kMaxRepresentations];
};

struct BlockRecord {
    int smooth;  // the window splits into fewer regions than a quarter of its pixels
    StatisticsSet sets[5];
    int transparent;  // one of the block's own pixels is transparent
    int lastChanged;  // optimisation step of the last change
    int lastVisited;  // optimisation step of the last visit
    ModeEntry entries[8];
    int entryCount;
    int chosenMode;
};

// The entry of `mode`; the first entry when the block has none.
const ModeEntry& EntryOfMode(const BlockRecord& record, int mode);

// The records of one level, one array per block row.
struct BlockRecords {
    int across = 0;
    int down = 0;
    std::vector<BlockRecord*> rows;

    BlockRecord& At(int row, int col) const { return rows[size_t(row)][col]; }
};

// Allocates every row; false (with every row released) when memory runs out.
bool AllocateBlockRecords(BlockRecords& records, int across, int down);
void FreeBlockRecords(BlockRecords& records);

// ---- Block windows and kernels ----

// The two weight tables of the window and the mask of the block's own pixels.
struct BlockKernels {
    std::vector<float> contrast;
    std::vector<float> smooth;
    std::vector<uint8_t> mask;
};

void BuildKernels(const LevelParams& params, BlockKernels& kernels);

// Copies the window of block (row, col), (2 bw + 1) x (2 bh + 1) pixels centred on
// the block and wrapping around the image, into `window` (rows first).
void CopyBlockWindow(const ByteImage& image, const LevelParams& params, int row, int col,
                     ByteColour* window);

// Writes "PANIC!: Out of mem at <file>:<line>" to the standard error stream and
// ends the process.
[[noreturn]] void PanicOutOfMemory(int line);
