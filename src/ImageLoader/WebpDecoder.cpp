// WebP decoding through libwebp's incremental decoder, fed from the stream.
#include <webp/decode.h>

#include <cstdint>

#include "IO/Stream.h"
#include "ImageLoader/ImageDecoders.h"
#include "Utils/Checks.h"

namespace Render {
namespace Decoders {

namespace {

const uint32_t kChunk = 1024;

struct IncrementalDecoder {
    WebPIDecoder* idec = nullptr;
    ~IncrementalDecoder() {
        if (idec != nullptr) {
            WebPIDelete(idec);
        }
    }
};

}  // namespace

// The first chunk of up to kChunk bytes serves both the feature probe and the first append to the
// incremental decoder, so no byte of the stream is read twice.
bool WEBP(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info) {
    uint8_t chunk[kChunk];
    uint32_t count = in.Read(chunk, kChunk);
    WebPBitstreamFeatures features;
    // The features come from the first chunk only; the 0xFFFF bound keeps both sides within the
    // 16-bit width and height fields filled below.
    if (WebPGetFeatures(chunk, count, &features) != VP8_STATUS_OK || features.width <= 0 ||
        features.height <= 0 || features.width > 0xFFFF || features.height > 0xFFFF) {
        Halt("Failed to obtain WebP bitstream features");
        return false;
    }
    if (!CheckSize(uint64_t(features.width), uint64_t(features.height), "ImageLoader::LoadWEBP",
                   name)) {
        return false;
    }
    const bool alpha = features.has_alpha != 0;
    // With info given, only the header is examined: nothing is allocated and no pixel is decoded.
    if (info != nullptr) {
        info->width = uint16_t(features.width);
        info->height = uint16_t(features.height);
        info->hasAlpha = alpha;
        return true;
    }
    if (image == nullptr) {
        return false;
    }

    // Rows are packed with no padding; for example, 100 pixels wide with alpha gives a stride of
    // 400 bytes, and 100 rows give 40000 bytes.
    const int components = alpha ? 4 : 3;
    const size_t stride = size_t(features.width) * components;
    const size_t bytes = stride * features.height;
    Image::Data data = Image::Allocate(bytes);

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        Assert(false);
        return false;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // The decoder writes straight into data, which becomes the image's buffer on success.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = data.get();
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = bytes;
    // The decoder starts at the last row and walks up, so the picture's bottom row
    // comes first in the buffer.
    config.options.flip = 1;

    // The wrapper deletes the decoder on every return path below.
    IncrementalDecoder decoder;
    decoder.idec = WebPIDecode(nullptr, 0, &config);
    VP8StatusCode status = VP8_STATUS_OUT_OF_MEMORY;
    if (decoder.idec != nullptr) {
        status = WebPIAppend(decoder.idec, chunk, count);
        // SUSPENDED means the decoder wants more input; if the stream ends first, the status stays
        // SUSPENDED and the check below rejects the image.
        while (status == VP8_STATUS_SUSPENDED) {
            count = in.Read(chunk, kChunk);
            if (count == 0) {
                break;
            }
            status = WebPIAppend(decoder.idec, chunk, count);
        }
    }
    Assert(status == VP8_STATUS_OK);
    if (status != VP8_STATUS_OK) {
        return false;
    }

    image->width = uint16_t(features.width);
    image->height = uint16_t(features.height);
    image->components = uint8_t(components);
    image->pixelType = alpha ? EnginePixelType::RGBA8888 : EnginePixelType::RGB888;
    image->hasAlpha = alpha;
    image->data = data;
    image->dataSize = 0;
    image->levels = 1;
    return true;
}

}  // namespace Decoders
}  // namespace Render
