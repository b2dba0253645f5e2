// PNG decoding through libpng with a stream read callback.
//
// libpng reports errors by calling our error function, which logs the message and
// jumps back (setjmp) into the step that called the library; the load then fails.
// The library steps run in small functions of their own that hold no C++ objects
// with destructors, so the jump skips nothing that needs cleaning up.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Core/Log.h"
#include "IO/Stream.h"
#include "ImageLoader/ImageDecoders.h"
#include "Utils/Checks.h"

namespace Render {
namespace Decoders {

namespace {

void OnPngError(png_structp png, png_const_charp message) {
    WriteError(std::string("Error while reading png: '") + (message ? message : "") + "'");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) {
    WriteWarning(std::string("Warning while reading png: '") + (message ? message : "") + "'");
}

void ReadFromStream(png_structp png, png_bytep data, png_size_t length) {
    auto* stream = static_cast<IO::InputStream*>(png_get_io_ptr(png));
    if (stream == nullptr) {
        png_error(png, "bad i/o pointer in png_struct");
    }
    uint32_t got = 0;
    // Streams count in 32 bits; libpng asks for small pieces, but stay exact.
    while (length > 0) {
        const uint32_t want = length > 0x40000000u ? 0x40000000u : uint32_t(length);
        got = stream->Read(data, want);
        if (got != want) {
            png_error(png, "failed to read png");
        }
        data += got;
        length -= got;
    }
}

// What the header says after the transformations are set up.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    size_t rowBytes = 0;
    int channels = 0;
};

// Reads the header; with decode set also installs the transformations to 8-bit
// gray, gray-alpha, RGB or RGBA and reads the header again. False after a
// library error.
bool ReadHeader(png_structp png, png_infop info, bool decode, PngLayout* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colorType = png_get_color_type(png, info);
    if (!decode) {
        return true;
    }
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (out->colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma)) {
        png_set_gamma(png, 2.2, gamma);
    } else {
        png_set_gamma(png, 2.2, 0.45455);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colorType = png_get_color_type(png, info);
    out->rowBytes = png_get_rowbytes(png, info);
    out->channels = png_get_channels(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
};

}  // namespace

bool PNG(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info) {
    PngHandles h;
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (h.png == nullptr) {
        Halt("Error while allocating memory for reading data: " + name);
        return false;
    }
    h.info = png_create_info_struct(h.png);
    if (h.info == nullptr) {
        Halt("Error while reading texture info: " + name);
        return false;
    }
    png_byte signature[8];
    if (in.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        Halt("Error while checking signature: " + name);
        return false;
    }
    png_set_read_fn(h.png, &in, ReadFromStream);
    // An image must fit the 16-bit sides of Render::Image.
    png_set_user_limits(h.png, 0xFFFF, 0xFFFF);

    PngLayout layout;
    if (!ReadHeader(h.png, h.info, info == nullptr, &layout)) {
        Halt("ImageLoader::LoadPNG: error while decoding - " + name);
        return false;
    }
    if (!CheckSize(layout.width, layout.height, "ImageLoader::LoadPNG", name)) {
        return false;
    }
    if (info != nullptr) {
        info->width = uint16_t(layout.width);
        info->height = uint16_t(layout.height);
        info->hasAlpha =
            layout.colorType != PNG_COLOR_TYPE_GRAY && layout.colorType != PNG_COLOR_TYPE_RGB;
        return true;
    }
    if (image == nullptr) {
        return false;
    }

    uint8_t pixelType = EnginePixelType::Default;
    bool alpha = false;
    switch (layout.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            pixelType = EnginePixelType::Gray;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            pixelType = EnginePixelType::GrayAlpha;
            alpha = true;
            break;
        case PNG_COLOR_TYPE_RGB:
            pixelType = EnginePixelType::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            pixelType = EnginePixelType::RGBA8888;
            alpha = true;
            break;
        default:
            Assert(false);
            return false;
    }
    // After the transformations every channel is one byte; rows are stored unpadded.
    Assert(layout.rowBytes == size_t(layout.width) * layout.channels);
    if (layout.rowBytes != size_t(layout.width) * layout.channels) {
        return false;
    }

    Image::Data data = Image::Allocate(layout.rowBytes * layout.height);
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 i = 0; i < layout.height; ++i) {
        rows[i] = data.get() + layout.rowBytes * (layout.height - 1 - i);
    }
    if (!ReadRows(h.png, rows.data())) {
        Halt("ImageLoader::LoadPNG: error while decoding - " + name);
        return false;
    }

    image->width = uint16_t(layout.width);
    image->height = uint16_t(layout.height);
    image->components = uint8_t(layout.channels);
    image->pixelType = pixelType;
    image->hasAlpha = alpha;
    image->data = data;
    image->dataSize = 0;
    image->levels = 1;
    return true;
}

}  // namespace Decoders
}  // namespace Render
