// utils::OpacityMask: which points of a drawn image are opaque, kept as the runs of
// opaque columns of every row instead of the alpha channel.
//
// Built from an image's alpha with a limit, or read from a mask file ("MASK", then
// little-endian 16-bit width, row count and per row a run count with its runs) or
// from the same data without the magic kept inside other files. Rows are in the
// image's row order, bottom row first. Built and read on any thread, then only read.
// Depends on the image, the streams and binary reader, the VFS and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO/Stream.h"

namespace Render {
class Image;
}

namespace utils {

class OpacityMask {
public:
    // First and last opaque column of a stretch, both inclusive.
    struct Run {
        uint16_t start;
        uint16_t end;
    };

    OpacityMask() = default;
    // Reads a mask file through the virtual file system.
    explicit OpacityMask(const std::string& path);
    // Pixels whose alpha exceeds alphaLimit are opaque.
    OpacityMask(const Render::Image& image, int alphaLimit);
    // Mask data without the magic.
    explicit OpacityMask(const std::vector<uint8_t>& buffer);

    // Each loader clears the mask first. A short file or buffer throws the binary
    // reader's error.
    void LoadFromFile(const std::string& path);
    void LoadFromStream(const IO::InputStreamPtr& stream);
    void BuildFromImage(const Render::Image& image, int alphaLimit);

    // Whether (x, y) of the image drawn at drawnWidth x drawnHeight is opaque.
    bool HitTest(int drawnWidth, int drawnHeight, int x, int y) const;
    bool IsEmpty() const { return _rows.empty(); }

    int GetWidth() const { return _width; }
    const std::vector<std::vector<Run>>& GetRows() const { return _rows; }

private:
    void Clear();
    // Reads width, rows and runs from the stream's position on.
    void ReadBody(const IO::InputStreamPtr& stream);

    std::vector<std::vector<Run>> _rows;
    int _width = 0;
};

}  // namespace utils
