/*
 * Encodes a PngPicture with libpng into memory: a write callback appends every chunk to the output
 * vector, and a libpng error jumps back to the setjmp point, which frees the structs and throws.
 */
#include "PngEncoder.h"

#include <csetjmp>
#include <stdexcept>

#include <png.h>

namespace testsupport {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngPicture& picture) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // This must be armed before any libpng call that can fail, since libpng's error path jumps
    // back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encoding failed");
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) {
        // The palette is flat RGB bytes, every three making one entry; a trailing partial triple
        // is dropped.
        std::vector<png_color> colors(picture.palette.size() / 3);
        for (size_t i = 0; i < colors.size(); ++i) {
            colors[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1],
                         picture.palette[i * 3 + 2]};
        }
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
    }
    if (!picture.trns.empty()) {
        png_set_tRNS(png, info, picture.trns.data(), int(picture.trns.size()), nullptr);
    }
    png_write_info(png, info);
    // The row stride comes from the buffer size: 3 rows in 30 bytes give 10 bytes per row.
    const size_t rowBytes = picture.rows.size() / picture.height;
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.rows.data() + rowBytes * y);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport
