// The image file formats the engine reads: one row per format, in probe order.
//
// Everything that depends on the format of an image file reads this table: the
// loader's choice of file for a name (Render::ImageLoader::SelectImageType tries
// the rows in order), its choice of decoder, the header reads of
// Render::Image::ReadInfo, and the availability attributes of "GfxFileInfo.xml"
// and of texture descriptions ("png", "jpg_pb", "webpHD2x", ...). Adding a format
// is its decoder (ImageLoader/ImageDecoders.h) and one row in
// src/ImageLoader/ImageFormats.cpp; the row's bit is the next free one of the
// 8-bit format bits, and naming it in Render::ImageType is only needed where code
// speaks of that format.
// Depends on the image loader's types, the information record and the XML
// attribute readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/Image.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Utils/Xml.h"

namespace IO {
class InputStream;
}

namespace Render {

struct ImageFormat {
    // Decodes one open file: with a record only its header, into the record;
    // otherwise the picture, into the image. False after a report.
    using Decoder = bool (*)(IO::InputStream& in, const std::string& name, Image* image,
                             ImageInfo* info);
    // Decodes a colour file with the alpha of a second file into the image.
    using PairDecoder = bool (*)(IO::InputStream& color, const std::string& colorName,
                                 IO::InputStream& alpha, const std::string& alphaName,
                                 Image* image);

    // The format bit: the image type the loader reports and the bit of the
    // information table's records.
    ImageType type;
    // Names the loader in messages: "ImageLoader::Load" + name.
    const char* name;
    // The file extension, dot included.
    const char* extension;
    // The stem of the availability attributes: stem, stem + "HD2x", stem + "_pc", ...
    const char* attribute;
    Decoder decode;
    // Formats whose images may also come as a pair of files, name + "_pb" for the
    // colour and name + "_pa" for the alpha: the pair's decoder, else null. Such a
    // format also has the "_pa" and "_pb" availability attributes, and all its
    // resolution variants of "_pc" register keys of their own.
    PairDecoder decodePair;
    // A reader that also logs a missing file at ERROR under its own name before
    // the loader halts, else null.
    const char* readerName;
};

namespace ImageFormats {

// Every format, in probe order.
const std::vector<ImageFormat>& All();

// The row of an image type; null for IT_NONE or a bit no row has.
const ImageFormat* Find(ImageType type);

// The format bits an image description's availability attributes give; only the
// attributes' presence counts.
uint8_t AvailableFormats(const Xml::Element* element);

// A key of the information table that an image description's availability
// attributes register: the suffix added to the image's name, and whether it is
// a "_pc" companion key (texture descriptions form those from their full path).
struct VariantKey {
    const char* suffix;
    bool companion;
};

// The keys the element's attributes register, in a fixed order.
std::vector<VariantKey> AvailableKeys(const Xml::Element* element);

}  // namespace ImageFormats

}  // namespace Render
