// PVRTC textures in the legacy 52-byte PVR container, decoded to RGBA8888.
//
// Header fields (little-endian 32-bit): 0 header size, 4 height, 8 width,
// 12 mip-map count, 16 pixel format and flags, 20 data size, 24 bit count,
// 28-36 colour masks, 40 alpha mask, 44 tag "PVR!", 48 surface count.
#include <vector>

#include "Core/Log.h"
#include "IO/Stream.h"
#include "ImageLoader/ImageDecoders.h"
#include "Utils/Checks.h"
#include "rivo/PVRTCDecompressChecked.h"

namespace Render {
namespace Decoders {

namespace {

const uint32_t kPvrtcHeaderSize = 52;
const uint32_t kTag = 0x21525650;  // "PVR!"

uint32_t PvrtcLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool PVRTC(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info) {
    uint8_t header[kPvrtcHeaderSize];
    if (in.Read(header, kPvrtcHeaderSize) != kPvrtcHeaderSize) {
        WriteError("Can't read header from file " + name);
        return false;
    }
    if (PvrtcLe32(header + 44) != kTag) {
        WriteError("Wrong header in file " + name);
        return false;
    }
    const uint32_t height = PvrtcLe32(header + 4);
    const uint32_t width = PvrtcLe32(header + 8);
    const uint32_t format = PvrtcLe32(header + 16) & 0xFF;
    const uint32_t dataSize = PvrtcLe32(header + 20);
    const bool alpha = PvrtcLe32(header + 40) != 0;
    if (!CheckSize(width, height, "ImageLoader::LoadPVRTC", name)) {
        return false;
    }
    if (info != nullptr) {
        info->width = uint16_t(width);
        info->height = uint16_t(height);
        info->hasAlpha = true;
        return true;
    }
    if (image == nullptr) {
        return false;
    }

    int mode = 0;
    uint8_t pixelType = 0;
    if (format == 0x0C || format == 0x18) {
        mode = 1;  // 2 bits per pixel
        pixelType = alpha ? EnginePixelType::RGBA_PVRTC_2BPP : EnginePixelType::RGB_PVRTC_2BPP;
    } else if (format == 0x0D || format == 0x19) {
        mode = 0;  // 4 bits per pixel
        pixelType = alpha ? EnginePixelType::RGBA_PVRTC_4BPP : EnginePixelType::RGB_PVRTC_4BPP;
    } else {
        Assert(false);
        return false;
    }

    std::vector<uint8_t> bytes;
    IO::ReadAllBytes(in, bytes);
    if (bytes.empty()) {
        // A container without data keeps its compressed type and holds no pixels.
        image->data.reset();
        image->width = uint16_t(width);
        image->height = uint16_t(height);
        image->hasAlpha = alpha;
        image->components = 0;
        image->pixelType = pixelType;
        image->dataSize = dataSize;
        image->levels = 1;
        return true;
    }
    // The checked decoder refuses (and reports) sides that are not powers of two up to
    // 4096 and data shorter than the level needs. Sides beyond that range get no
    // buffer, so a hostile header cannot ask for a huge allocation first.
    const int w = width > 0x10000 ? -1 : int(width);
    const int h = height > 0x10000 ? -1 : int(height);
    Image::Data rgba;
    if (w >= 1 && h >= 1 && w <= 4096 && h <= 4096) {
        rgba = Image::Allocate(size_t(w) * h * 4);
    }
    if (!PVRTCDecompressChecked(rgba.get(), bytes.data(), bytes.size(), w, h, 0, mode)) {
        return false;
    }
    image->data = rgba;
    image->width = uint16_t(width);
    image->height = uint16_t(height);
    image->hasAlpha = alpha;
    image->components = 4;
    image->pixelType = EnginePixelType::RGBA8888;
    image->dataSize = dataSize;
    image->levels = 1;
    return true;
}

}  // namespace Decoders
}  // namespace Render
