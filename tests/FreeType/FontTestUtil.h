// DejaVu faces for the font tests (Debian's fonts-dejavu-core).
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FreeType/FontReference.h"

namespace fonttest {

inline std::vector<uint8_t> ReadFontBytes(const std::string& name) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline std::unique_ptr<freetype::InMemFontReference> OpenDejaVu(
    const std::string& name = "DejaVuSans.ttf") {
    freetype::InitFreeTypeLibrary();
    return freetype::InMemFontReference::Open(ReadFontBytes(name));
}

}  // namespace fonttest
