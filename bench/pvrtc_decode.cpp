// Speed of PVRTC decoding (4 and 2 bits per pixel) beside PNG decoding of a picture
// of the same size, in megapixels per second.
//
// BM_PVRTCAgainstPNG decodes one picture both ways, alternately, in each iteration:
// the PVRTC data of a smooth picture (gradients and bands) through the engine's
// PVRTCDecompressChecked, and the same decoded picture written as a PNG through
// libpng. Its counters give both times and "png/pvrtc", how many times faster the
// PVRTC decode is (run with --benchmark_repetitions for medians).
//
// The PNG is a gradient written with libpng into memory at start; it is decoded
// with libpng from memory, the way an image loader reads a file it has in memory.
// The PVRTC data is a fixed pseudo-random byte pattern of the right size: every
// bit pattern is a valid texture, and the decoder's work does not depend on it.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rivo/PVRTC.h"
#include "rivo/PVRTCDecompressChecked.h"
#include "Support/PngEncoder.h"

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

// A square of RGBA pixels (rows from the top) as a PNG file in memory, with the
// tests' encoder (default compression and filters).
std::vector<uint8_t> EncodeRgbaPng(std::vector<uint8_t> pixels, int side) {
    testsupport::PngPicture picture;
    picture.width = side;
    picture.height = side;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows = std::move(pixels);
    return testsupport::EncodePng(picture);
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
    return EncodeRgbaPng(std::move(pixels), kSide);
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

// A picture's PVRTC data: per block, colours from a two-way gradient (A darker, B
// lighter, both opaque), either modulation mode, and modulation values in bands.
std::vector<uint8_t> GradientPictureData(int side, int mode) {
    const int bw = mode == 0 ? 4 : 8;
    const int across = side / bw;
    const int down = side / 4;
    std::vector<uint8_t> data(size_t(PVRTCDataSize(side, side, 0, mode)));
    const std::vector<uint8_t> noise = PseudoRandomBytes(data.size());
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint32_t r = uint32_t(bx * 31 / across);
            const uint32_t g = uint32_t(by * 31 / down);
            const uint32_t b = uint32_t((bx + by) * 15 / (across + down));
            const uint32_t a = (1u << 15) | (r / 2 << 10) | (g / 2 << 5) | (b / 2 << 1) |
                               (noise[size_t(by) * across + bx] & 1u);
            const uint32_t colourB = (1u << 31) | (std::min(31u, r + 6) << 26) |
                                     (std::min(31u, g + 6) << 21) | (std::min(31u, b + 10) << 16);
            const uint32_t colour = a | colourB;
            // Blocks in row order; the picture's look does not matter to the timing.
            const size_t index = size_t(by) * across + bx;
            std::memcpy(&data[index * 8 + 4], &colour, 4);
            // Modulation in a plaid of whole-block values, so that the PNG of the
            // picture compresses well and decodes fast.
            const uint32_t modulation = 0x55555555u * uint32_t((bx / 3 + by / 5) % 4);
            std::memcpy(&data[index * 8], &modulation, 4);
        }
    }
    return data;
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

// The same picture decoded from PVRTC (the timed part) and from PNG, alternately.
void BM_PVRTCAgainstPNG(benchmark::State& state) {
    const int side = int(state.range(0));
    const int mode = int(state.range(1));
    const std::vector<uint8_t> data = GradientPictureData(side, mode);
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    PVRTCDecompressChecked(rgba.data(), data.data(), data.size(), side, side, 0, mode);
    const std::vector<uint8_t> file = EncodeRgbaPng(rgba, side);
    std::vector<uint8_t> fromPng;
    double pvrtcSeconds = 0.0;
    double pngSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int ok =
            PVRTCDecompressChecked(rgba.data(), data.data(), data.size(), side, side, 0, mode);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        if (!DecodePng(file, fromPng)) {
            state.SkipWithError("PNG decoding failed");
            break;
        }
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double pvrtc = std::chrono::duration<double>(t1 - t0).count();
        pvrtcSeconds += pvrtc;
        pngSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(pvrtc);
    }
    if (fromPng != rgba) {
        state.SkipWithError("the PNG does not hold the decoded picture");
    }
    const double n = double(state.iterations());
    state.counters["pvrtc_ms"] = pvrtcSeconds / n * 1e3;
    state.counters["png_ms"] = pngSeconds / n * 1e3;
    state.counters["png/pvrtc"] = pvrtcSeconds > 0 ? pngSeconds / pvrtcSeconds : 0.0;
    state.counters["pvrtc_ns/px"] = pvrtcSeconds / n / (double(side) * side) * 1e9;
    state.SetLabel(std::string(mode == 0 ? "4 bpp" : "2 bpp") + ", PNG " +
                   std::to_string(file.size() / 1024) + " KiB");
}
BENCHMARK(BM_PVRTCAgainstPNG)
    ->ArgsProduct({{256, 512, 1024, 2048}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
