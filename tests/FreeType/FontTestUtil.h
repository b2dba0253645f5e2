// DejaVu faces for the font tests (Debian's fonts-dejavu-core), and the registered
// font styles the tests look at.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FreeType/FontReference.h"
#include "FreeType/FreeTypeTexts.h"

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

// The registered description of the style name. A name the registry lacks fails the
// running test and gives an empty description.
inline const FontDescription& RegisteredFont(const std::string& name) {
    if (const FontDescription* found = Render::FreeTypeTexts::FindFont(name)) {
        return *found;
    }
    ADD_FAILURE() << "no font style is registered as \"" << name << "\"";
    static FontDescription none;
    none = FontDescription();
    return none;
}

}  // namespace fonttest
