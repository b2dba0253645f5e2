/*
 * Builds test image files in memory: JPEG and lossless WebP through libjpeg and libwebp, and DDS
 * and legacy PVR containers by writing little-endian header words into a zeroed buffer with Put32
 * and appending the payload. Pattern makes repeatable top-down pixel rows to feed the encoders,
 * and WriteFile puts any result on disk.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <webp/encode.h>

namespace fixtures {

namespace {

// Writes v least significant byte first into b[at] to b[at + 3]; the caller must keep at + 4
// within the vector.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

}  // namespace

Bytes EncodeJpeg(int width, int height, int components, const Bytes& pixels, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself; mem and size are final only after
    // jpeg_finish_compress, and the buffer is released with free below.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // pixels must hold width * components bytes for every row, top row first; row y starts at y *
    // width * components, so row 2 of an 8-wide RGB picture starts at byte 48.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<uint8_t*>(pixels.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(mem, mem + size);
    free(mem);
    return out;
}

Bytes EncodeWebp(int width, int height, int components, const Bytes& pixels) {
    uint8_t* mem = nullptr;
    size_t size = components == 4
                      ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &mem)
                      : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &mem);
    // The lossless encoders return 0 on failure; any components value other than 4 is encoded as
    // RGB with a 3-byte stride.
    if (size == 0) {
        throw std::runtime_error("webp encoding failed");
    }
    Bytes out(mem, mem + size);
    WebPFree(mem);
    return out;
}

// The first character goes in the low byte, so "ABCD" gives 0x44434241, which Put32 writes back as
// A, B, C, D.
uint32_t FourCC(const char* code) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

Bytes MakeDds(const DdsFile& file) {
    // Header fields not set here stay zero; the eight format words fill offsets 76 to 107.
    Bytes b(128, 0);
    Put32(b, 0, 0x20534444);
    Put32(b, 4, 124);
    Put32(b, 8, 0x1007);
    Put32(b, 12, file.height);
    Put32(b, 16, file.width);
    Put32(b, 20, file.pitch);
    Put32(b, 28, file.mipMaps);
    for (int i = 0; i < 8; ++i) {
        Put32(b, 76 + 4 * i, file.format[i]);
    }
    b.insert(b.end(), file.payload.begin(), file.payload.end());
    return b;
}

Bytes MakePvr(uint32_t width, uint32_t height, uint32_t formatFlags, uint32_t alphaMask,
              const Bytes& data, uint32_t tag) {
    // Height at 4 comes before width at 8, and the word at 20 is the length of data as passed,
    // whatever the sides and flags would need.
    Bytes b(52, 0);
    Put32(b, 0, 52);
    Put32(b, 4, height);
    Put32(b, 8, width);
    Put32(b, 16, formatFlags);
    Put32(b, 20, uint32_t(data.size()));
    Put32(b, 40, alphaMask);
    Put32(b, 44, tag);
    Put32(b, 48, 1);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Pattern(int width, int height, int components) {
    // Each byte is x * 16 + y * 40 + c * 60 cut to 8 bits: pixel (3, 2) channel 1 is 188, and (7,
    // 7) channel 3 is 572, stored as 60.
    Bytes b(size_t(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                b[(size_t(y) * width + x) * components + c] = uint8_t(x * 16 + y * 40 + c * 60);
            }
        }
    }
    return b;
}

}  // namespace fixtures
