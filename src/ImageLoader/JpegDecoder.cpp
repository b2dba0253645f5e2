// JPEG pictures and JPEG pairs (a colour picture and a separate alpha picture).
#include "IO/Stream.h"
#include "ImageLoader/ImageDecoders.h"
#include "ImageLoader/JpegReader.h"
#include "Utils/Checks.h"

namespace Render {
namespace Decoders {

// With info set only the header is read and size and alpha recorded; otherwise pixels are decoded
// into new data, and image stays untouched on any failure.
bool JPG(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info) {
    JpegReader reader(in, name);
    if (!reader.IsValid()) {
        Halt("ImageLoader::LoadJPG: error while decoding - " + name);
        return false;
    }
    // The size limit is applied before the info branch, so an oversize picture fails even when
    // only its header is wanted.
    if (!CheckSize(uint64_t(reader.GetWidth()), uint64_t(reader.GetHeight()),
                   "ImageLoader::LoadJPG", name)) {
        return false;
    }
    if (info != nullptr) {
        info->width = uint16_t(reader.GetWidth());
        info->height = uint16_t(reader.GetHeight());
        info->hasAlpha = false;
        return true;
    }
    if (image == nullptr) {
        return false;
    }
    Image::Data data =
        Image::Allocate(size_t(reader.GetWidth()) * reader.GetHeight() * reader.GetComponents());
    // false asks for a plain copy of width x height x components bytes, with rows stored
    // bottom-up.
    if (!reader.ReadImage(data.get(), false)) {
        Halt("ImageLoader::LoadJPG: error while decoding - " + name);
        return false;
    }
    image->width = uint16_t(reader.GetWidth());
    image->height = uint16_t(reader.GetHeight());
    image->hasAlpha = false;
    image->components = uint8_t(reader.GetComponents());
    image->pixelType = reader.GetPixelType();
    image->data = data;
    image->dataSize = 0;
    image->levels = 1;
    return true;
}

// Decodes the colour picture with an extra channel of 255, then writes the alpha picture's first
// channel into that last channel; a gray colour picture gives GrayAlpha with 2 components, an RGB
// one RGBA8888 with 4.
bool JPGPair(IO::InputStream& color, const std::string& colorName, IO::InputStream& alpha,
             const std::string& alphaName, Image* target) {
    JpegReader colorReader(color, colorName);
    if (!colorReader.IsValid()) {
        Halt("ImageLoader::LoadJPGWithMask: error while decoding - " + colorName);
        return false;
    }
    // Only the colour picture is checked against the size limit; the alpha picture must then match
    // it exactly.
    if (!CheckSize(uint64_t(colorReader.GetWidth()), uint64_t(colorReader.GetHeight()),
                   "ImageLoader::LoadJPGWithMask", colorName)) {
        return false;
    }
    // Built aside and handed to the target only when both pictures decoded.
    Image decoded(uint16_t(colorReader.GetWidth()), uint16_t(colorReader.GetHeight()));
    Image* image = &decoded;
    image->hasAlpha = true;
    image->components = uint8_t(colorReader.GetComponents() + 1);
    image->pixelType = colorReader.GetPixelType() == EnginePixelType::Gray
                           ? EnginePixelType::GrayAlpha
                           : EnginePixelType::RGBA8888;
    image->data = Image::Allocate(image->PixelBytes());
    if (!colorReader.ReadImage(image->data.get(), true)) {
        Halt("ImageLoader::LoadJPGWithMask: error while decoding - " + colorName);
        return false;
    }

    // The alpha picture's own channel count does not matter: ReadAlpha takes only its first
    // channel.
    JpegReader reader(alpha, alphaName);
    if (!reader.IsValid()) {
        Halt("ImageLoader::LoadJPGWithMask: error while decoding - " + alphaName);
        return false;
    }
    Assert(reader.GetWidth() == image->width);
    Assert(reader.GetHeight() == image->height);
    // An alpha picture of another size would be written past the colour buffer.
    if (reader.GetWidth() != image->width || reader.GetHeight() != image->height) {
        return false;
    }
    if (!reader.ReadAlpha(image->data.get(), image->pixelType)) {
        Halt("ImageLoader::LoadJPGWithMask: error while decoding - " + alphaName);
        return false;
    }
    // A null target still decodes both pictures and reports success.
    if (target != nullptr) {
        *target = decoded;
    }
    return true;
}

}  // namespace Decoders
}  // namespace Render
