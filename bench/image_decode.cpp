// Decoding a 1024 x 1024 PNG and JPEG through the image loader and through the
// bare libraries, in one run, so that the loader's own overhead shows.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Render/Image.h"
#include "Render/ImageLoader.h"

namespace {

// Each picture is kSide by kSide, so every MPix/s counter below credits 1024 * 1024 / 1e6 =
// 1.048576 megapixels per iteration.
const int kSide = 1024;
// A relative path, so the files are created under the working directory; nothing here removes them
// afterwards.
const char* const kDir = "bench_image_decode";

// A smooth picture with some texture, like a typical game asset.
std::vector<uint8_t> Picture() {
    // Three bytes per pixel with no padding: 1024 * 1024 * 3 = 3,145,728 bytes, rows top first.
    std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3);
    uint32_t seed = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // A linear congruential step whose overflow wraps modulo 2^32 in uint32_t; its top
            // bits add a little noise to the smooth gradients.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(size_t(y) * kSide + x) * 3];
            // x / 4 runs 0..255 across a row and seed >> 29 adds 0..7, so the sum wraps in uint8_t
            // near the right edge, e.g. 255 + 3 becomes 2.
            p[0] = uint8_t(x / 4 + (seed >> 29));
            p[1] = uint8_t(y / 4 + (seed >> 30));
            // (x + y) / 8 reaches at most 2046 / 8 = 255, so blue never wraps.
            p[2] = uint8_t((x + y) / 8);
        }
    }
    return rgb;
}

// Writes 8-bit RGB without interlacing, top row first, with no error handling of its own.
void WritePng(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) {
        png_write_row(png, &rgb[size_t(y) * kSide * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteJpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 90 on top of the library's defaults, which jpeg_set_defaults must set first.
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(cinfo.next_scanline) * kSide * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// Default member initializers run before the constructor body, so png and jpg already hold their
// paths when WritePng and WriteJpeg use them.
struct Files {
    Files() {
        std::filesystem::create_directories(kDir);
        const std::vector<uint8_t> rgb = Picture();
        WritePng(png, rgb);
        WriteJpeg(jpg, rgb);
    }
    std::string png = std::string(kDir) + "/picture.png";
    std::string jpg = std::string(kDir) + "/picture.jpg";
};

// A function-local static: the files are written once, by the first benchmark that calls this
// before its timed loop, and shared by all the others.
const Files& TheFiles() {
    static Files files;
    return files;
}

// libpng on its own: the same file, the same output (8-bit RGB, bottom row first).
// Each decode fills a new buffer, as a load fills a new image.
void BarePng(const std::string& path, std::unique_ptr<uint8_t[]>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on a decode error; the bare path stops the process instead of
    // recovering.
    if (setjmp(png_jmpbuf(png))) {
        std::abort();
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // No transforms are requested, so the output keeps the file's 8-bit RGB layout and rowBytes is
    // 1024 * 3 = 3072.
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out.reset(new uint8_t[rowBytes * h]);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 i = 0; i < h; ++i) {
        // Row i of the file goes to slot h - 1 - i, so with h = 1024 the file's top row lands at
        // offset 3072 * 1023, the last row of the buffer.
        rows[i] = out.get() + rowBytes * (h - 1 - i);
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

void BareJpeg(const std::string& path, std::unique_ptr<uint8_t[]>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The row size comes from the decoder's output dimensions, which are known only after
    // jpeg_start_decompress.
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    out.reset(new uint8_t[rowBytes * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline counts the rows read so far, so each row is placed bottom first, as in
        // BarePng.
        JSAMPROW row = out.get() + rowBytes * (cinfo.output_height - 1 - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
}

void BM_PngBareLibrary(benchmark::State& state) {
    const Files& files = TheFiles();
    // out is reused across iterations; each decode's reset frees the previous buffer, so every
    // iteration pays for one allocation and one release.
    std::unique_ptr<uint8_t[]> out;
    for (auto _ : state) {
        BarePng(files.png, out);
        benchmark::DoNotOptimize(out.get());
    }
    // kIsIterationInvariantRate multiplies the value by the iteration count and divides by the
    // elapsed time, which gives megapixels per second.
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PngLoader(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state) {
        // Declared inside the loop so that each iteration also pays for the image's construction
        // and destruction.
        Render::Image image;
        if (!Render::ImageLoader::LoadPNG(&image, files.png)) {
            state.SkipWithError("PNG load failed");
            // The break ends the loop after the skip is recorded, so a failing load is not
            // retried.
            break;
        }
        benchmark::DoNotOptimize(image.data.get());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_JpegBareLibrary(benchmark::State& state) {
    const Files& files = TheFiles();
    std::unique_ptr<uint8_t[]> out;
    for (auto _ : state) {
        BareJpeg(files.jpg, out);
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_JpegLoader(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state) {
        Render::Image image;
        if (!Render::ImageLoader::LoadJPG(&image, files.jpg)) {
            state.SkipWithError("JPEG load failed");
            break;
        }
        benchmark::DoNotOptimize(image.data.get());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The whole path a texture takes: file selection by name, then decoding.
void BM_PngLoaderByName(benchmark::State& state) {
    const Files& files = TheFiles();
    // Drops the last four characters, ".png", leaving "bench_image_decode/picture" for
    // LoadFromFile to resolve to a file.
    const std::string name = files.png.substr(0, files.png.size() - 4);
    for (auto _ : state) {
        Render::Image image;
        if (!image.LoadFromFile(name)) {
            state.SkipWithError("load by name failed");
            break;
        }
        benchmark::DoNotOptimize(image.data.get());
    }
}

}  // namespace

BENCHMARK(BM_PngBareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoaderByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoader)->Unit(benchmark::kMillisecond);
