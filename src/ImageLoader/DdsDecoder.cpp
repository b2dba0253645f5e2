// DDS reading: uncompressed layouts, DXT1/3/5 with their mip levels, and ETC1.
//
// Sizes, pitches and levels from the header are checked against the bytes the
// file actually holds before anything is copied.
#include <algorithm>
#include <cstring>
#include <vector>

#include "IO/Stream.h"
#include "ImageLoader/ImageDecoders.h"
#include "Utils/Checks.h"

namespace Render {
namespace Decoders {

namespace {

const uint32_t DDS_MAGIC = 0x20534444;  // "DDS "
const uint32_t kHeaderSize = 124;
const uint32_t kFourCC = 0x4;

// Reads little-endian whatever the host's byte order is.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Packs the four characters the same way Le32 reads file bytes, so the result compares directly
// with the fourCC field read from the header.
constexpr uint32_t Code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

struct PixelFormat {
    uint32_t size, flags, fourCC, bitCount, r, g, b, a;
    // Every field must match, so a file format matches a known entry only when it is identical to
    // it.
    bool operator==(const PixelFormat& o) const {
        return size == o.size && flags == o.flags && fourCC == o.fourCC && bitCount == o.bitCount &&
               r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

struct KnownFormat {
    PixelFormat format;
    uint8_t pixelType;
};

const KnownFormat kFormats[] = {
    {{32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, EnginePixelType::RGBA8888},
    {{32, 0x40, 0, 32, 0xff0000, 0xff00, 0xff, 0}, EnginePixelType::RGBA8888},
    {{32, 0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0}, EnginePixelType::RGB888},
    {{32, 0x41, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000}, EnginePixelType::RGBA5551},
    {{32, 0x41, 0, 16, 0xf00, 0xf0, 0xf, 0xf000}, EnginePixelType::RGBA4444},
    {{32, 0x40, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, EnginePixelType::RGB565},
    {{32, 0x20000, 0, 8, 0xff, 0, 0, 0}, EnginePixelType::Gray},
    {{32, 0x2, 0, 8, 0, 0, 0, 0xff}, EnginePixelType::Alpha},
    {{32, 0x20001, 0, 16, 0xff, 0, 0, 0xff00}, EnginePixelType::GrayAlpha},
    {{32, kFourCC, Code("DXT1"), 0, 0, 0, 0, 0}, EnginePixelType::DXT1},
    {{32, kFourCC, Code("DXT3"), 0, 0, 0, 0, 0}, EnginePixelType::DXT3},
    {{32, kFourCC, Code("DXT5"), 0, 0, 0, 0, 0}, EnginePixelType::DXT5},
    {{32, kFourCC, Code("ETC0"), 0, 0, 0, 0, 0}, EnginePixelType::ETC1},
};

// The file's masks put red in the high bits (bytes B, G, R, A in memory; ARGB for
// the 16-bit layouts with alpha); the engine's layouts put red first.
void ToEngineLayout(const PixelFormat& format, uint8_t* pixels, size_t count) {
    // For 32- and 24-bit pixels, swapping bytes 0 and 2 turns B, G, R into R, G, B and leaves any
    // fourth byte in place.
    if (format.r == 0xff0000 && (format.bitCount == 32 || format.bitCount == 24)) {
        const size_t step = format.bitCount / 8;
        for (size_t i = 0; i < count; ++i) {
            std::swap(pixels[i * step], pixels[i * step + 2]);
        }
        return;
    }
    if (format.bitCount != 16 || (format.r != 0x7c00 && format.r != 0xf00)) {
        return;  // 565, gray, alpha and gray-alpha already match
    }
    for (size_t i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, pixels + i * 2, 2);
        if (format.r == 0x7c00) {
            // Moves each 5-bit colour up one place and the top alpha bit to bit 0, so
            // ARRRRRGGGGGBBBBB becomes RRRRRGGGGGBBBBBA.
            v = uint16_t(((v >> 10) & 31) << 11 | ((v >> 5) & 31) << 6 | (v & 31) << 1 | v >> 15);
        } else {
            // A rotate left by 4 moves the top nibble (alpha) to the bottom: 0xF123 becomes
            // 0x123F.
            v = uint16_t(v << 4 | v >> 12);
        }
        std::memcpy(pixels + i * 2, &v, 2);
    }
}

// Always returns false, so callers can write return Truncated(name).
bool Truncated(const std::string& name) {
    Halt("ImageLoader::LoadDDS: file is truncated - " + name);
    return false;
}

}  // namespace

bool DDS(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info) {
    uint8_t magicBytes[4];
    if (in.Read(magicBytes, 4) != 4) {
        return Truncated(name);
    }
    const uint32_t magic = Le32(magicBytes);
    // The magic is only asserted; a mismatch does not end the load here.
    Assert(magic == DDS_MAGIC);

    uint8_t header[kHeaderSize];
    if (in.Read(header, kHeaderSize) != kHeaderSize) {
        return Truncated(name);
    }
    const uint32_t headerSize = Le32(header);
    Assert(headerSize == kHeaderSize);
    // These offsets count from the start of the header, which is read after the 4 magic bytes; the
    // pixel format is the 32 bytes from offset 72.
    const uint32_t height = Le32(header + 8);
    const uint32_t width = Le32(header + 12);
    const uint32_t pitch = Le32(header + 16);
    const uint32_t mipMaps = Le32(header + 24);
    PixelFormat format;
    const uint8_t* pf = header + 72;
    format = {Le32(pf),      Le32(pf + 4),  Le32(pf + 8),  Le32(pf + 12),
              Le32(pf + 16), Le32(pf + 20), Le32(pf + 24), Le32(pf + 28)};

    uint8_t pixelType = EnginePixelType::Default;
    for (const KnownFormat& k : kFormats) {
        if (k.format == format) {
            pixelType = k.pixelType;
            break;
        }
    }
    // Default is left only when no entry in kFormats matched.
    if (pixelType == EnginePixelType::Default) {
        Halt("Unsupported pixel format!");
        return false;
    }
    // The limit 0xFFFF exists because width and height are stored as uint16_t below.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) {
        Halt("ImageLoader::LoadDDS: bad image size - " + name);
        return false;
    }
    if (!CheckSize(width, height, "ImageLoader::LoadDDS", name)) {
        return false;
    }
    const bool compressed = format.flags == kFourCC;
    const bool blockAlpha =
        pixelType == EnginePixelType::DXT3 || pixelType == EnginePixelType::DXT5;
    // With info given, only the header is used and no pixel data is read.
    if (info != nullptr) {
        info->width = uint16_t(width);
        info->height = uint16_t(height);
        info->hasAlpha = compressed ? blockAlpha : (format.flags & 1) != 0;
        return true;
    }
    if (image == nullptr) {
        return false;
    }

    std::vector<uint8_t> rest;
    IO::ReadAllBytes(in, rest);

    if (compressed) {
        const size_t blockSize =
            (pixelType == EnginePixelType::DXT1 || pixelType == EnginePixelType::ETC1) ? 8 : 16;
        // possible counts the levels down to 1 pixel. For 256 it ends at 9, for 256 down to 1.
        uint32_t levels = mipMaps > 1 ? mipMaps : 1;
        uint32_t possible = 1;
        while ((std::max(width, height) >> possible) > 0) {
            ++possible;
        }
        if (levels > possible) {
            Halt("ImageLoader::LoadDDS: bad mip-map count - " + name);
            return false;
        }
        if (pixelType == EnginePixelType::ETC1) {
            levels = 1;  // only the first level is decoded
        }
        // Each level needs ceil(h/4) * ceil(w/4) blocks. 8x8 DXT1 with 4 levels needs 32 + 8 + 8 +
        // 8 = 56 bytes.
        size_t required = 0;
        for (uint32_t i = 0; i < levels; ++i) {
            required += size_t(((height >> i) + 3) / 4) * (((width >> i) + 3) / 4) * blockSize;
        }
        // The upper bound keeps rest.size() within the uint32_t dataSize.
        if (rest.size() < required || rest.size() > 0xFFFFFFFFu) {
            return Truncated(name);
        }
        if (pixelType == EnginePixelType::ETC1) {
            // ETC1 is decoded to 4-byte RGBA pixels, so dataSize stays 0 and components is 4.
            Image::Data rgba = Image::Allocate(size_t(width) * height * 4);
            DecodeETC1(rest.data(), int(width), int(height), rgba.get());
            image->data = rgba;
            image->components = 4;
            image->pixelType = EnginePixelType::RGBA8888;
            image->dataSize = 0;
            image->hasAlpha = false;
            image->levels = 1;
        } else {
            Image::Data bytes = Image::Allocate(rest.size());
            std::memcpy(bytes.get(), rest.data(), rest.size());
            image->data = bytes;
            image->components = 0;
            image->pixelType = pixelType;
            image->dataSize = uint32_t(rest.size());
            image->hasAlpha = blockAlpha;
            image->levels = uint8_t(levels);
        }
        image->width = uint16_t(width);
        image->height = uint16_t(height);
        if (pixelType != EnginePixelType::ETC1) {
            // Compressed DXT data is turned upside down by Flip; ETC1 output is not flipped, and
            // uncompressed rows are flipped in the copy below.
            image->Flip();
        }
        return true;
    }

    const uint32_t components = format.bitCount / 8;
    const size_t rowBytes = size_t(width) * components;
    // The pitch may exceed a row (padding), but must not be shorter than one.
    if (pitch < rowBytes) {
        Halt("ImageLoader::LoadDDS: bad pitch - " + name);
        return false;
    }
    // The last row needs no padding. With width 3 RGB888 (9-byte rows), pitch 12 and height 2,
    // this is 12 + 9 = 21 bytes.
    if (rest.size() < size_t(pitch) * (height - 1) + rowBytes) {
        return Truncated(name);
    }
    Image::Data data = Image::Allocate(rowBytes * height);
    for (uint32_t i = 0; i < height; ++i) {
        // File row i goes to row height - 1 - i, so the rows come out in reverse order.
        std::memcpy(data.get() + rowBytes * (height - 1 - i), rest.data() + size_t(pitch) * i,
                    rowBytes);
    }
    ToEngineLayout(format, data.get(), size_t(width) * height);
    image->width = uint16_t(width);
    image->height = uint16_t(height);
    image->components = uint8_t(components);
    image->pixelType = pixelType;
    image->hasAlpha = (format.flags & 1) != 0;
    image->data = data;
    image->dataSize = 0;
    image->levels = 1;
    return true;
}

}  // namespace Decoders
}  // namespace Render
