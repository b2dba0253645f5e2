// An in-memory image: size, pixel layout and shared pixel data.
//
// Every decoder fills one (Render/ImageLoader.h); textures keep and upload it;
// opacity masks are built from it. Rows are stored bottom row first and without
// padding (a row is width * components bytes) for the uncompressed layouts.
// Copies share the pixel data; the last holder frees it.
// Depends on the pixel types (PixelType.h) and the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "PixelType.h"

namespace Render {

class Image {
public:
    using Data = std::shared_ptr<uint8_t[]>;

    Image() = default;
    Image(uint16_t w, uint16_t h) : width(w), height(h) {}

    // A new uninitialised buffer of the given size (zero-filled when asked).
    static Data Allocate(size_t bytes, bool zeroed = false);

    // Decodes the file found for the path (any supported format) into this image;
    // false when nothing could be loaded (the image is then unchanged).
    bool LoadFromFile(const std::string& path);

    // Width, height and alpha flag of the image named by the path, from the image
    // information table or else from the file's header, without decoding pixels.
    static void ReadInfo(Image& image, const std::string& path);

    // Drops this image's reference to the pixels; other copies keep theirs.
    void ReleaseData() { data.reset(); }

    // Converts the pixels in place to another uncompressed layout; the 16-bit
    // targets may be dithered. Compressed images are left alone.
    void Convert(uint8_t target, bool dither = false);

    // Mirrors the rows vertically (for DXT data every mip level, block by block).
    void Flip();

    // Bytes of one level of the uncompressed layout (width * height * components).
    size_t PixelBytes() const { return size_t(width) * height * components; }

    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t dataSize = 0;  // bytes of compressed data; 0 for uncompressed layouts
    Data data;
    uint8_t levels = 1;
    uint8_t components = 0;  // bytes per pixel; 0 for compressed data
    uint8_t pixelType = EnginePixelType::Default;
    bool hasAlpha = false;

private:
    // Gives this image its own copy of the first bytes of a buffer it shares.
    void Unshare(size_t bytes);
};

}  // namespace Render
