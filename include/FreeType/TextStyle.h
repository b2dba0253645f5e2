// How text is set (TextStyle) and a registered font with its style
// (FontDescription). Both are plain values. Depends on Color.
#pragma once

#include <string>
#include <vector>

#include "Utils/Color.h"

struct TextStyle {
    // Nominal size; one unit is one logical pixel.
    float size = 12.0f;
    Color color;
    // Extra space after each glyph, in logical pixels.
    float letterSpacing = 0.0f;
    // Handed to the paragraph format of laid-out text.
    float lineInterval = 0.0f;
    // Factor on the width of a space.
    float spaceWidth = 1.0f;
    // 0 left, 1 centre, 2 right, 3 justified.
    int align = 0;
    // 0 breaks lines between words, 1 between any two glyphs.
    int wordBreak = 0;
    // Glyphs are rendered at this multiple of the device pixel scale.
    float scale = 1.0f;
    // The base name of a font file in "font/", or a name beginning with "System.".
    std::string face;
    // Glyph effects, each a JSON object text, applied in order.
    std::vector<std::string> effects;
};

struct FontDescription {
    std::string family;
    std::vector<std::string> effects;
    TextStyle style;
};
