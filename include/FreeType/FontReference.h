// FreeType faces shared by every font instance of one font, at every size.
//
// A FontReference owns one face and releases it on destruction. InMemFontReference
// also owns the bytes of the font file the face was opened from; they live as long
// as the face. Depends on FreeType and the library handle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "FreeType/FreeTypeLibrary.h"

namespace freetype {

class FontReference {
public:
    // Takes ownership of the face, which may be null.
    explicit FontReference(FT_Face face = nullptr) : _face(face) {}
    virtual ~FontReference();
    FontReference(const FontReference&) = delete;
    FontReference& operator=(const FontReference&) = delete;

    // The face; null when FreeType could not open the font.
    FT_Face GetFace() const { return _face; }

protected:
    FT_Face _face;
};

class InMemFontReference : public FontReference {
public:
    // Opens face 0 of the font file's bytes with the global library. The face stays
    // null when FreeType cannot read them (or the library is not initialised).
    explicit InMemFontReference(std::vector<uint8_t> bytes);
    ~InMemFontReference() override;

    // The reference for the bytes, or null when FreeType cannot open them: caches
    // keep only references that have a face.
    static std::unique_ptr<InMemFontReference> Open(std::vector<uint8_t> bytes);

private:
    std::vector<uint8_t> _bytes;
};

}  // namespace freetype
