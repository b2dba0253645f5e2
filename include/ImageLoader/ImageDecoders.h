// The image loader's decoders, each working on an open byte stream.
//
// Render::ImageLoader opens the file and calls the one its format's row names
// (Render/ImageFormats.h). With an information
// record a decoder reads only the header and fills the record's width, height and
// alpha flag; otherwise it decodes into the image. A decoder that fails reports,
// returns false and leaves the image as it was. Every size and offset read from
// the stream is checked against the bytes the stream actually gave.
// The name is used in messages only. Safe to call on any thread.
// Depends on the streams (IO), the log, the checks and the libraries libpng,
// libjpeg, libwebp and the PVRTC codec.
#pragma once

#include <string>

#include "Render/Image.h"
#include "Render/ImageInfoTable.h"

namespace IO {
class InputStream;
}

namespace Render {
namespace Decoders {

// PNG: bottom row first; 16-bit channels stripped, palettes and grey of 1, 2 or
// 4 bits widened to 8 bits, transparency chunks turned into alpha.
bool PNG(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info);

// JPEG: gray or RGB888 without alpha; bottom row first.
bool JPG(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info);

// A JPEG pair: the colour picture with the first channel of the alpha picture as
// its alpha (GrayAlpha or RGBA8888). Pictures of different sizes fail.
bool JPGPair(IO::InputStream& color, const std::string& colorName, IO::InputStream& alpha,
             const std::string& alphaName, Image* image);

// WebP: RGBA8888 with alpha, RGB888 without; bottom row first.
bool WEBP(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info);

// PVRTC in the 52-byte legacy PVR container, decoded to RGBA8888 (top row first).
bool PVRTC(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info);

// DDS: uncompressed layouts (bottom row first), DXT1/3/5 (flipped to bottom row
// first, all mip levels kept) and ETC1 (first level decoded to RGBA8888, top row
// first).
bool DDS(IO::InputStream& in, const std::string& name, Image* image, ImageInfo* info);

// Decodes the first level of ETC1 data (8-byte blocks, rows of blocks from the
// top) into width * height RGBA8888 pixels with alpha 255.
void DecodeETC1(const uint8_t* blocks, int width, int height, uint8_t* rgba);

}  // namespace Decoders
}  // namespace Render
