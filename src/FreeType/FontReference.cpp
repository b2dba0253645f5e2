// FreeType faces shared by font instances (see FreeType/FontReference.h).
#include "FreeType/FontReference.h"

namespace freetype {

FontReference::~FontReference() {
    if (_face != nullptr) {
        FT_Done_Face(_face);
    }
}

InMemFontReference::InMemFontReference(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr || _bytes.empty()) {
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, _bytes.data(), static_cast<FT_Long>(_bytes.size()), 0, &face) ==
        0) {
        _face = face;
    }
}

InMemFontReference::~InMemFontReference() {
    // The face reads the bytes until it is done, and the bytes go before the base
    // destructor runs.
    if (_face != nullptr) {
        FT_Done_Face(_face);
        _face = nullptr;
    }
}

std::unique_ptr<InMemFontReference> InMemFontReference::Open(std::vector<uint8_t> bytes) {
    auto reference = std::make_unique<InMemFontReference>(std::move(bytes));
    if (reference->GetFace() == nullptr) {
        return nullptr;
    }
    return reference;
}

}  // namespace freetype
