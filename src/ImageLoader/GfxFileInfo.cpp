// Reading "GfxFileInfo.xml" into the image information table.
//
// Each child element of the root describes one image by attributes: "path" (the
// name without extension), "width", "height", "alphaChannel" and availability keys
// such as "png", "jpg_pb" or "webpHD2x" whose presence alone counts. One record
// is made per element and registered under every key its variants call for.
#include <map>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "File/FileMethods.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace Render {

namespace {

using Element = rapidxml::xml_node<char>;

struct Format {
    const char* name;
    uint8_t bit;
};

const Format kFormats[] = {
    {"png", FORMAT_PNG}, {"jpg", FORMAT_JPG},     {"webp", FORMAT_WEBP},
    {"dds", FORMAT_DDS}, {"pvrtc", FORMAT_PVRTC},
};

// Variant suffixes that every format has; JPEG also has the pair files.
const char* const kVariants[] = {"", "HD2x", "2x", "HD", "_pc", "_pcHD2x", "_pc2x", "_pcHD"};
const char* const kJpegPairVariants[] = {"_pa", "_paHD2x", "_pa2x", "_paHD",
                                         "_pb", "_pbHD2x", "_pb2x", "_pbHD"};

// A key suffix and the attribute suffix that registers it: either for every
// format (allFormats) or only for "jpg".
struct KeyRule {
    const char* keySuffix;
    const char* attributeSuffix;
    bool allFormats;
};

const KeyRule kKeys[] = {
    {"", "", true},
    {"HD", "HD", true},
    {"@2x", "2x", true},
    {"HD@2x", "HD2x", true},
    {"_pa", "_pa", false},
    {"_pb", "_pb", false},
    {"_pc", "_pc", true},
    {"HD_pa", "_paHD", false},
    {"HD_pb", "_pbHD", false},
    {"_pcHD", "_pcHD", false},
    {"@2x_pa", "_pa2x", false},
    {"@2x_pb", "_pb2x", false},
    {"_pc@2x", "_pc2x", false},
    {"HD@2x_pa", "_paHD2x", false},
    {"HD@2x_pb", "_pbHD2x", false},
    {"_pcHD@2x", "_pcHD2x", false},
};

bool Has(Element* e, const std::string& attribute) {
    return Xml::HasAttribute(e, attribute);
}

uint8_t FormatBits(Element* e) {
    uint8_t bits = 0;
    for (const Format& f : kFormats) {
        bool present = false;
        for (const char* v : kVariants) {
            present = present || Has(e, std::string(f.name) + v);
        }
        if (f.bit == FORMAT_JPG) {
            for (const char* v : kJpegPairVariants) {
                present = present || Has(e, std::string(f.name) + v);
            }
        }
        if (present) {
            bits |= f.bit;
        }
    }
    return bits;
}

void Add(std::map<std::string, ImageInfo>& table, const std::string& key, const ImageInfo& info) {
    auto inserted = table.emplace(key, info);
    if (!inserted.second) {
        inserted.first->second.formats |= info.formats;
    }
}

}  // namespace

void ImageLoader::ReadGfxFileInfo() {
    ImageInfoTable::Clear();
    // The table is optional; a malformed one is reported and leaves the table empty.
    Xml::Document doc;
    if (!File::ReadXml("GfxFileInfo.xml", doc,
                       Xml::OnMalformed::Report("GfxFileInfo.xml is not well-formed: "), true)) {
        return;
    }

    std::map<std::string, ImageInfo> table;
    Element* root = doc.Root();
    for (Element* e = root ? root->first_node() : nullptr; e != nullptr; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element) {
            continue;
        }
        // An element without its name cannot be looked up; it is reported and skipped.
        if (!Has(e, "path")) {
            Xml::GetStringAttribute(e, "path");
            continue;
        }
        const std::string path = Xml::GetStringAttribute(e, "path");
        ImageInfo info;
        info.width = uint16_t(Xml::GetIntAttributeOr(e, "width", 0));
        info.height = uint16_t(Xml::GetIntAttributeOr(e, "height", 0));
        info.hasAlpha = Xml::GetBoolAttributeOr(e, "alphaChannel", true);
        info.formats = FormatBits(e);
        for (const KeyRule& rule : kKeys) {
            bool present = false;
            for (const Format& f : kFormats) {
                if (rule.allFormats || f.bit == FORMAT_JPG) {
                    present = present || Has(e, std::string(f.name) + rule.attributeSuffix);
                }
            }
            if (present) {
                Add(table, path + rule.keySuffix, info);
            }
        }
    }
    ImageInfoTable::Replace(std::move(table), true);
}

}  // namespace Render
