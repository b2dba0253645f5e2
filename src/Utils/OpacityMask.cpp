// Building, reading and hit-testing opacity masks.
#include "Utils/OpacityMask.h"

#include <algorithm>

#include "IO/BinaryReader.h"
#include "IO/MemoryStream.h"
#include "IO/VirtualFileSystem.h"
#include "Render/Image.h"
#include "Utils/Checks.h"

namespace utils {

namespace {

// A four-character code as a little-endian 32-bit value.
#define MAKEFOURCC(a, b, c, d)                                                           \
    (uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | \
     (uint32_t(uint8_t(d)) << 24))

// Bytes from the stream's position to its end, the position kept.
uint32_t BytesLeft(IO::InputStream& stream) {
    // The position is saved first and restored after measuring, so the caller reads on from where
    // it was. An end at or before the position yields 0 rather than a wrapped unsigned count.
    const int32_t position = stream.Tell();
    stream.Seek(0, IO::SeekEnd);
    const int32_t end = stream.Tell();
    stream.Seek(position, IO::SeekBegin);
    return end > position ? uint32_t(end - position) : 0;
}

// Where the alpha of a pixel lies for a pixel type, and how it reaches 8 bits.
struct AlphaLayout {
    // Index of the byte inside one pixel that holds the alpha.
    int offset;
    // Bits of that byte that carry alpha; the other bits are masked off before scaling.
    int mask;
    // Left shift that moves the masked bits toward the 8-bit range that alphaLimit is compared
    // against.
    int shift;
    // Bytes per pixel this layout expects; BuildFromImage checks it against the image's
    // components.
    int components;
};

// Pixel types without alpha return false and leave layout unwritten, so the caller must not read
// it then.
bool AlphaLayoutOf(uint8_t pixelType, AlphaLayout& layout) {
    switch (pixelType) {
        case EnginePixelType::RGBA8888:
            layout = {3, 255, 0, 4};
            return true;
        case EnginePixelType::RGBA4444:
            layout = {0, 15, 4, 2};
            return true;
        case EnginePixelType::RGBA5551:
            layout = {0, 1, 7, 2};
            return true;
        case EnginePixelType::Alpha:
            layout = {0, 255, 0, 1};
            return true;
        case EnginePixelType::GrayAlpha:
            layout = {1, 255, 0, 2};
            return true;
        default:
            return false;
    }
}

}  // namespace

OpacityMask::OpacityMask(const std::string& path) {
    LoadFromFile(path);
}

OpacityMask::OpacityMask(const Render::Image& image, int alphaLimit) {
    BuildFromImage(image, alphaLimit);
}

// Unlike the path constructor, this reads the body straight away, with no magic code expected
// before it.
OpacityMask::OpacityMask(const std::vector<uint8_t>& buffer) {
    LoadFromStream(
        IO::InputStreamPtr(new IO::MemoryStream(buffer.data(), uint32_t(buffer.size()))));
}

// Each loader calls this first, so a failed or partial load never mixes old rows with new ones.
void OpacityMask::Clear() {
    _rows.clear();
    _width = 0;
}

// On an open failure or a wrong magic code, Halt is reported and the mask stays cleared.
void OpacityMask::LoadFromFile(const std::string& path) {
    Clear();
    IO::StreamPtr stream = IO::VirtualFileSystem::Instance().OpenRead(path);
    if (!stream) {
        Halt("Can't open mask file " + path);
        return;
    }
    IO::BinaryReader reader(stream);
    const uint32_t magic = reader.ReadUInt32();
    if (magic != MAKEFOURCC('M', 'A', 'S', 'K')) {
        Assert(magic == MAKEFOURCC('M', 'A', 'S', 'K'));
        Halt("Invalid mask file");
        return;
    }
    ReadBody(stream);
}

void OpacityMask::LoadFromStream(const IO::InputStreamPtr& stream) {
    Clear();
    ReadBody(stream);
}

// The body holds a 16-bit width and row count, then for each row a 16-bit run count followed by
// that many 16-bit start/end pairs.
void OpacityMask::ReadBody(const IO::InputStreamPtr& stream) {
    // Counts come from the file: reserve only what the remaining bytes can hold, so
    // a hostile count cannot make a huge allocation before the short read is found.
    uint32_t left = BytesLeft(*stream);
    IO::BinaryReader reader(stream);
    _width = reader.ReadUInt16();
    const uint16_t rowCount = reader.ReadUInt16();
    left = left >= 4 ? left - 4 : 0;
    std::vector<std::vector<Run>> rows;
    // Each row costs at least its 2-byte run count, hence left / 2. With rowCount 60000 and 10
    // bytes after the 4-byte header, only 5 rows are reserved.
    rows.reserve(std::min<uint32_t>(rowCount, left / 2));
    for (uint16_t i = 0; i < rowCount; ++i) {
        const uint16_t runCount = reader.ReadUInt16();
        left = left >= 2 ? left - 2 : 0;
        std::vector<Run> runs;
        // Each run takes 4 bytes, so at most left / 4 runs can really follow.
        runs.reserve(std::min<uint32_t>(runCount, left / 4));
        for (uint16_t j = 0; j < runCount; ++j) {
            Run run;
            run.start = reader.ReadUInt16();
            run.end = reader.ReadUInt16();
            runs.push_back(run);
        }
        // The subtraction clamps at 0, so a row claiming more runs than remain cannot wrap left
        // into a huge value.
        left = left >= 4u * runCount ? left - 4u * runCount : 0;
        rows.push_back(std::move(runs));
    }
    _rows = std::move(rows);
}

void OpacityMask::BuildFromImage(const Render::Image& image, int alphaLimit) {
    Clear();
    // A limit of zero or below leaves the mask empty, with no width and no rows.
    if (alphaLimit <= 0) {
        Assert(alphaLimit > 0);
        return;
    }
    _width = image.width;
    // Rows are sized before the pixel-type check, so an unsupported type leaves height rows that
    // have no runs.
    _rows.resize(image.height);
    AlphaLayout layout;
    if (!AlphaLayoutOf(image.pixelType, layout)) {
        Assert(false);
        return;
    }
    const int c = image.components;
    switch (layout.components) {
        case 4:
            Assert(c == 4);
            break;
        case 2:
            Assert(c == 2);
            break;
        default:
            Assert(c == 1);
            break;
    }
    // A pixel too small to hold the alpha byte has none: its alpha reads as 0.
    if (!image.data || c <= layout.offset) {
        return;
    }
    const uint8_t* pixels = image.data.get();
    // Rows are taken as tightly packed, width * components bytes each, with no padding.
    const size_t stride = size_t(image.width) * c;
    for (int i = 0; i < image.height; ++i) {
        const uint8_t* row = pixels + stride * i;
        std::vector<Run>& runs = _rows[i];
        int start = -1;
        // j runs one past the last pixel as a never-opaque sentinel, which closes a run touching
        // the right edge.
        for (int j = 0; j <= image.width; ++j) {
            bool opaque = false;
            if (j < image.width) {
                // For RGBA4444 (mask 15, shift 4), low bits of 12 give 192. RGBA5551 gives only 0
                // or 128, so an alphaLimit of 128 or more finds no opaque pixel.
                const int alpha = (row[size_t(j) * c + layout.offset] & layout.mask)
                                  << layout.shift;
                opaque = alpha > alphaLimit;
            }
            if (opaque && start < 0) {
                start = j;
            } else if (!opaque && start >= 0) {
                // Runs are inclusive at both ends: alphas 0, 255, 255, 0 with limit 10 give the
                // run {1, 2}.
                runs.push_back({uint16_t(start), uint16_t(j - 1)});
                start = -1;
            }
        }
    }
}

// Maps a point on the drawn quad to the mask by proportion. Points on the far edges, x ==
// drawnWidth or y == drawnHeight, are still tested.
bool OpacityMask::HitTest(int drawnWidth, int drawnHeight, int x, int y) const {
    if (IsEmpty()) {
        Assert(!IsEmpty());
        return false;
    }
    if (x < 0 || y < 0 || x > drawnWidth || y > drawnHeight) {
        return false;
    }
    // A quad drawn with no size has no point to scale to the mask.
    if (drawnWidth <= 0 || drawnHeight <= 0) {
        return false;
    }
    const int rowCount = int(_rows.size());
    // The 64-bit product avoids overflow: x 150 on a quad 200 wide over a mask 100 wide gives mx
    // 75. For image-built masks, x == drawnWidth gives mx == _width, which lies past every run
    // end.
    const int mx = int(int64_t(x) * _width / drawnWidth);
    // y == drawnHeight would give rowCount itself, so the row is clamped to the last one.
    const int my = std::min(int(int64_t(y) * rowCount / drawnHeight), rowCount - 1);
    for (const Run& run : _rows[my]) {
        if (run.start <= mx && mx <= run.end) {
            return true;
        }
    }
    return false;
}

}  // namespace utils
