// The font-instance factory: turns a text style into the sized font instance that
// lays out and renders its text. Font files "font/<face>.ttf" are read through the
// virtual file system into shared faces; instances are made once per face, pixel
// size, colour and effect list, configured from the style (colour, space width and
// glyph effects described as JSON objects), and kept until exit.
//
// Main thread only. Depends on the text style, the FreeType font instance and
// font references, the font effects, picojson, the file helpers and the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FreeType/FontEffect.h"
#include "FreeType/FontInstance.h"
#include "FreeType/FontReference.h"
#include "FreeType/TextStyle.h"

namespace freetype {

// The djb2 hash: 5381, then hash * 33 + each byte taken as a signed 8-bit value.
uint32_t Djb2(const std::string& text);

// A hash of what makes a style's glyphs look different: pixel size, colour, face
// and effects (in order). Also part of the key of cached layouts.
uint32_t StyleHash(const TextStyle& style, float scale);

struct FontInstanceKey {
    uint32_t styleHash = 0;
    std::string face;
    uint32_t effectsHash = 0;
    int pixelSize = 0;
    // The values behind the hashes, so that styles whose hashes collide never share
    // an instance.
    uint32_t color = 0;
    std::vector<std::string> effects;
    // Sizes that round to one pixel size at different scales have different metrics.
    float scale = 1.0f;
    // The instance measures spaces with its style's factor.
    float spaceWidth = 1.0f;

    bool operator<(const FontInstanceKey& o) const;
    bool operator==(const FontInstanceKey& o) const;
};

FontInstanceKey MakeFontInstanceKey(const TextStyle& style, float scale);

// The instance for the style, made on first use and owned by the cache; null when
// none can be made (no font file and no default font, a "System." face, a
// malformed effect description or one with a number beyond a double, a size or
// size times scale beyond 65535 pixels or NaN, a NaN space width). A failure is not
// remembered: the next request tries again.
FontInstance* GetFontInstance(const TextStyle& style);

// Reads "font/<name>.ttf", then the file of the normalised name, then the default
// font "font/Arial.ttf", and opens the face. Null when no file is found or FreeType
// cannot open it.
std::unique_ptr<FontReference> LoadFontReference(const std::string& name);

// The name as tried second: ASCII letters (lower-cased), digits, "_" and "-" stay,
// a space becomes "_", every other byte is dropped.
std::string NormalizeFontName(const std::string& name);

// One glyph effect as a JSON object text describes it.
struct EffectDescription {
    enum Kind { None, Shadow, Gradient, Skew };
    Kind kind = None;
    DropShadowDescription shadow;
    GradientDescription gradient;
    float skewAngle = 0.0f;  // radians
};

// Reads a JSON effect description. Malformed JSON, a number beyond a double
// (1e400), a value that is not an object or a gradient whose anchors the arrays do
// not hold is reported and gives false; nothing is thrown.
// A key of the wrong type (or a missing key) is reported and reads as 0. Another
// "type" than "shadow", "gradient" and "skew" gives kind None.
bool ReadEffectDescription(const std::string& json, EffectDescription& description);

// The effect for a description; null for kind None. Owned by the caller.
std::unique_ptr<FontEffect> CreateEffect(const EffectDescription& description);

}  // namespace freetype
