// Text names of the pixel types.
#include "PixelType.h"

#include <strings.h>

#include <cstring>

#include "Utils/Checks.h"

namespace EnginePixelType {

namespace {

// Pairs a text with its type value; each table is searched in order and the first match wins.
struct Name {
    const char* text;
    uint8_t type;
};

// The packed layouts are spelled with digits only, so they are matched exactly.
const Name kExactNames[] = {
    {"8888", RGBA8888}, {"888", RGB888}, {"4444", RGBA4444}, {"565", RGB565}, {"5551", RGBA5551},
};

const Name kWordNames[] = {
    {"default", Default},
    {"gray", Gray},
    {"alpha", Alpha},
    {"gray-alpha", GrayAlpha},
    {"dxt1", DXT1},
    {"dxt3", DXT3},
    {"dxt5", DXT5},
    {"rgb-pvrtc-2bpp", RGB_PVRTC_2BPP},
    {"rgb-pvrtc-4bpp", RGB_PVRTC_4BPP},
    {"rgba-pvrtc-2bpp", RGBA_PVRTC_2BPP},
    {"rgba-pvrtc-4bpp", RGBA_PVRTC_4BPP},
    {"etc1", ETC1},
};

}  // namespace

// Digit-only names are tried first with case-sensitive strcmp, then word names ignoring case, so
// "DXT5" and "dxt5" both give DXT5. A null pointer or text that matches neither table, such as
// "rgb888", asserts and falls back to Default.
uint8_t FromString(const char* text) {
    if (text == nullptr) {
        Assert(false);
        return Default;
    }
    for (const Name& n : kExactNames) {
        if (std::strcmp(text, n.text) == 0) {
            return n.type;
        }
    }
    for (const Name& n : kWordNames) {
        if (strcasecmp(text, n.text) == 0) {
            return n.type;
        }
    }
    Assert(false);
    return Default;
}

// Every value from DXT1 through ETC1 inclusive counts as compressed, so the result depends on how
// those enumerators are numbered.
bool IsCompressed(uint8_t type) {
    return type >= DXT1 && type <= ETC1;
}

}  // namespace EnginePixelType
