// The table of image formats, and the availability attributes of image
// descriptions read through it.
#include "Render/ImageFormats.h"

#include "ImageLoader/ImageDecoders.h"

namespace Render {

namespace {

// In probe order: when several files exist for one name, the first row wins.
const ImageFormat kFormats[] = {
    // type  name     extension  attribute  decoder          pair decoder       reader
    {IT_PVRTC, "PVRTC", ".pvrtc", "pvrtc", Decoders::PVRTC, nullptr, nullptr},
    {IT_WEBP, "WEBP", ".webp", "webp", Decoders::WEBP, nullptr, nullptr},
    {IT_PNG, "PNG", ".png", "png", Decoders::PNG, nullptr, nullptr},
    {IT_JPG, "JPG", ".jpg", "jpg", Decoders::JPG, Decoders::JPGPair, "JpegReader::JpegReader"},
    {IT_DDS, "DDS", ".dds", "dds", Decoders::DDS, nullptr, nullptr},
};

// Attribute suffixes that every format has, and those of the pair formats' files.
const char* const kVariants[] = {"", "HD2x", "2x", "HD", "_pc", "_pcHD2x", "_pc2x", "_pcHD"};
const char* const kPairVariants[] = {"_pa", "_paHD2x", "_pa2x", "_paHD",
                                     "_pb", "_pbHD2x", "_pb2x", "_pbHD"};

// A key suffix and the attribute suffix that registers it, for every format
// (allFormats) or for the pair formats only. The pair suffixes "_pa" and "_pb"
// come after the resolution suffix, "_pc" before it.
struct KeyRule {
    const char* keySuffix;
    const char* attributeSuffix;
    bool allFormats;
    bool companion;
};

const KeyRule kKeys[] = {
    {"", "", true, false},
    {"HD", "HD", true, false},
    {"@2x", "2x", true, false},
    {"HD@2x", "HD2x", true, false},
    {"_pa", "_pa", false, false},
    {"_pb", "_pb", false, false},
    {"_pc", "_pc", true, true},
    {"HD_pa", "_paHD", false, false},
    {"HD_pb", "_pbHD", false, false},
    {"_pcHD", "_pcHD", false, true},
    {"@2x_pa", "_pa2x", false, false},
    {"@2x_pb", "_pb2x", false, false},
    {"_pc@2x", "_pc2x", false, true},
    {"HD@2x_pa", "_paHD2x", false, false},
    {"HD@2x_pb", "_pbHD2x", false, false},
    {"_pcHD@2x", "_pcHD2x", false, true},
};

bool Has(const Xml::Element* element, const ImageFormat& format, const char* suffix) {
    return Xml::HasAttribute(element, std::string(format.attribute) + suffix);
}

}  // namespace

namespace ImageFormats {

const std::vector<ImageFormat>& All() {
    static const std::vector<ImageFormat> formats(std::begin(kFormats), std::end(kFormats));
    return formats;
}

const ImageFormat* Find(ImageType type) {
    for (const ImageFormat& format : All()) {
        if (format.type == type) {
            return &format;
        }
    }
    return nullptr;
}

uint8_t AvailableFormats(const Xml::Element* element) {
    uint8_t bits = 0;
    for (const ImageFormat& format : All()) {
        bool present = false;
        for (const char* variant : kVariants) {
            present = present || Has(element, format, variant);
        }
        if (format.decodePair != nullptr) {
            for (const char* variant : kPairVariants) {
                present = present || Has(element, format, variant);
            }
        }
        if (present) {
            bits |= format.type;
        }
    }
    return bits;
}

std::vector<VariantKey> AvailableKeys(const Xml::Element* element) {
    std::vector<VariantKey> keys;
    for (const KeyRule& rule : kKeys) {
        bool present = false;
        for (const ImageFormat& format : All()) {
            if (rule.allFormats || format.decodePair != nullptr) {
                present = present || Has(element, format, rule.attributeSuffix);
            }
        }
        if (present) {
            keys.push_back(VariantKey{rule.keySuffix, rule.companion});
        }
    }
    return keys;
}

}  // namespace ImageFormats

}  // namespace Render
