// Speed of PVRTC decoding (4 and 2 bits per pixel) beside PNG decoding of a picture
// of the same size, in megapixels per second.
//
// The PNG is a gradient written with libpng into memory at start; it is decoded
// with libpng from memory, the way an image loader reads a file it has in memory.
// The PVRTC data is a fixed pseudo-random byte pattern of the right size: every
// bit pattern is a valid texture, and the decoder's work does not depend on it.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "PVRTC.h"

namespace {

const int kSide = 1024;

std::vector<uint8_t> PseudoRandomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 0x12345678u;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return bytes;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 1024 x 1024 RGBA gradient as a PNG file in memory.
std::vector<uint8_t> MakeGradientPng() {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x / 4);
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t((x + y) / 8);
            p[3] = uint8_t(255 - y / 8);
        }
    }
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &file, AppendToVector, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) {
        png_write_row(png, &pixels[size_t(y) * kSide * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct MemoryReader {
    const std::vector<uint8_t>* file;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->offset + length > reader->file->size()) {
        png_error(png, "read past the end");
    }
    std::memcpy(data, reader->file->data() + reader->offset, length);
    reader->offset += length;
}

bool DecodePng(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemoryReader reader{&file, 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    rgba.resize(size_t(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = &rgba[size_t(y) * width * 4];
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void SetPixelRate(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(
        double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PVRTCDecode(benchmark::State& state) {
    const int mode = int(state.range(0));  // 0: 4 bpp, 1: 2 bpp
    const std::vector<uint8_t> data =
        PseudoRandomBytes(size_t(PVRTCDataSize(kSide, kSide, 0, mode)));
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        const int ok =
            PVRTCDecompressChecked(rgba.data(), data.data(), data.size(), kSide, kSide, 0, mode);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
    state.SetLabel(mode == 0 ? "4 bpp" : "2 bpp");
}
BENCHMARK(BM_PVRTCDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PNGDecode(benchmark::State& state) {
    const std::vector<uint8_t> file = MakeGradientPng();
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        if (!DecodePng(file, rgba)) {
            state.SkipWithError("PNG decoding failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
    state.SetLabel("RGBA gradient, " + std::to_string(file.size()) + " bytes");
}
BENCHMARK(BM_PNGDecode)->Unit(benchmark::kMillisecond);

}  // namespace
