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
#include "Render/ImageFormats.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace Render {

namespace {

using Element = rapidxml::xml_node<char>;

bool Has(Element* e, const std::string& attribute) {
    return Xml::HasAttribute(e, attribute);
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
        info.formats = ImageFormats::AvailableFormats(e);
        for (const ImageFormats::VariantKey& key : ImageFormats::AvailableKeys(e)) {
            Add(table, path + key.suffix, info);
        }
    }
    ImageInfoTable::Replace(std::move(table), true);
}

}  // namespace Render
