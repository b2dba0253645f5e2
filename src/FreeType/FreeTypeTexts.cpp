// The font registry (see FreeType/FreeTypeTexts.h).
#include "FreeType/FreeTypeTexts.h"

#include <map>
#include <string_view>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/FontFactory.h"
#include "FreeType/Glyph.h"
#include "Render/FreeTypeText.h"
#include "Utils/Checks.h"
#include "Utils/Utf8.h"

namespace Render {
namespace FreeTypeTexts {

namespace {

// Style name (byte-wise order) to its description.
std::map<std::string, FontDescription> _fonts;
// The style made current by BindFont.
TextStyle* _currentStyle = nullptr;

// What an unregistered name binds to; never registered, so that the name stays free
// for the "font" element that declares it.
TextStyle& UnregisteredStyle() {
    // The one object is reset to a default style on every call. Changes made through a pointer
    // from an earlier unregistered bind do not carry over, and every such bind shares this object.
    static TextStyle style;
    style = TextStyle();
    return style;
}

freetype::FontInstance* InstanceOf(const TextStyle* style) {
    // A null style gives a null instance. Callers in this file take a null instance as "no font"
    // and answer 0 or false.
    return style != nullptr ? freetype::GetFontInstance(*style) : nullptr;
}

}  // namespace

TextStyle* BindFont(const std::string& fontName) {
    auto it = _fonts.find(fontName);
    Assert(_fonts.find(fontName) != _fonts.end());
    // The assert reports a missing name, but the fallback still hands out a valid style. After any
    // BindFont, `_currentStyle` is non-null.
    _currentStyle = it != _fonts.end() ? &it->second.style : &UnregisteredStyle();
    return _currentStyle;
}

void AddFont(const std::string& fontName, const FontDescription& description) {
    // `emplace` keeps the existing description when the name is already registered, so the first
    // registration wins. Map nodes never move, so style pointers from BindFont and FindFont stay
    // valid while their entry exists.
    _fonts.emplace(fontName, description);
}

bool IsFontLoaded(const std::string& fontName) {
    return _fonts.find(fontName) != _fonts.end();
}

FontDescription* FindFont(const std::string& fontName) {
    auto it = _fonts.find(fontName);
    return it != _fonts.end() ? &it->second : nullptr;
}

const std::string* FindStyleName(const TextStyle* style) {
    // Matches by address and walks the whole map. Only pointers into the registry can match, so
    // the style from UnregisteredStyle gives null.
    for (const auto& entry : _fonts) {
        if (&entry.second.style == style) {
            return &entry.first;
        }
    }
    return nullptr;
}

TextStyle* GetCurrentStyle() {
    return _currentStyle;
}

bool HasGlyph(const std::string& fontName, uint32_t codePoint) {
    auto it = _fonts.find(fontName);
    Assert(it != _fonts.end());
    if (it == _fonts.end()) {
        return false;
    }
    freetype::FontInstance* font = InstanceOf(&it->second.style);
    if (font == nullptr) {
        return false;
    }
    std::vector<freetype::Glyph> glyphs;
    font->ConvertToGlyphs(&codePoint, 1, glyphs);
    // Index 0 is FreeType's missing-glyph index. An empty conversion also counts as missing.
    return !glyphs.empty() && glyphs[0].index != 0;
}

float GetFontHeight(const std::string& fontName) {
    auto it = _fonts.find(fontName);
    Assert(_fonts.find(fontName) != _fonts.end());
    freetype::FontInstance* font = it != _fonts.end() ? InstanceOf(&it->second.style) : nullptr;
    // An unknown name or a style with no font instance measures 0.
    return font != nullptr ? font->GetBoundingHeight() : 0.0f;
}

float GetCurrentFontHeight() {
    Assert(_currentStyle);
    freetype::FontInstance* font = InstanceOf(_currentStyle);
    return font != nullptr ? font->GetBoundingHeight() : 0.0f;
}

float GetStyleDescender(const TextStyle* style) {
    freetype::FontInstance* font = InstanceOf(style);
    return font != nullptr ? font->GetDescender() : 0.0f;
}

float GetStringWidth(const std::string& text) {
    Assert(_currentStyle);
    // Measures with the style made current by the last BindFont.
    return _currentStyle != nullptr ? MeasureString(text, _currentStyle) : 0.0f;
}

float MeasureString(const std::string& text, const TextStyle* style) {
    freetype::FontInstance* font = InstanceOf(style);
    if (font == nullptr) {
        return 0.0f;
    }
    // Letter spacing follows every glyph, including the last. Kerning is asked for each glyph and
    // the code point after it, even a space. Example: "a b" gives adv(a) + ls + kern(a, 32) +
    // space + adv(b) + ls.
    const float spaceWidth = font->GetSpaceWidth();
    float width = 0.0f;
    const std::string_view view(text);
    std::size_t pos = 0;
    while (pos < view.size()) {
        // The walker reports malformed bytes and reads them as 0, which adds nothing.
        const uint32_t c = static_cast<uint32_t>(Utf8::NextChar(view, pos));
        // A space (32) or tab (9) adds one space width, with no letter spacing and no kerning of
        // its own.
        if (c == 32 || c == 9) {
            width += spaceWidth;
        } else if (c == 13 || c == 10) {
            // A carriage return (13) or line feed (10) stops the program. Only single-line strings
            // can be measured.
            Halt("Cannot use glyph");
        } else if (c != 0) {
            width = (font->GetCharAdvance(c) + style->letterSpacing) + width;
            if (pos < view.size()) {
                std::size_t peek = pos;
                // A malformed byte after c is reported when it is read as c next.
                Checks::SilentScope silent;
                // Reads from a copy of the position, so the next loop pass still starts at this
                // character.
                const uint32_t n = static_cast<uint32_t>(Utf8::NextChar(view, peek));
                if (n != 0) {
                    width += font->GetCharKerning(c, n);
                }
            }
        }
    }
    return width;
}

void Print(float x, float y, float wrapWidth, const std::string& text, float scale, int hAlign,
           int vAlign) {
    Assert(_currentStyle);
    if (!_currentStyle)
        return;
    // The intrusive pointer owns the text object, which is released when Print returns. Each call
    // builds, lays out and draws a fresh text.
    boost::intrusive_ptr<Render::FreeType::Text> shown(
        new Render::FreeType::Text(std::string(), text, _currentStyle, -1.0f, hAlign, vAlign));
    // A zero or negative wrap width leaves the width unset. The three wrappers below pass -1, so
    // they never wrap.
    if (wrapWidth > 0.0f)
        shown->SetWidth(wrapWidth);
    shown->DrawScaled(FPoint(x, y), scale);
}

void PrintAt(const IPoint& position, const std::string& text, float scale, int hAlign, int vAlign,
             int) {
    // The trailing int parameter is ignored. The point is converted to floats and printed
    // unwrapped.
    Print(static_cast<float>(position.x), static_cast<float>(position.y), -1.0f, text, scale,
          hAlign, vAlign);
}

void PrintInt(int x, int y, const std::string& text, float scale, int hAlign, int vAlign, int) {
    // The trailing int parameter is ignored, and the text is printed unwrapped.
    Print(static_cast<float>(x), static_cast<float>(y), -1.0f, text, scale, hAlign, vAlign);
}

void PrintFloat(float x, float y, const std::string& text, float scale, int hAlign, int vAlign,
                int) {
    // The trailing int parameter is ignored, and the text is printed unwrapped.
    Print(x, y, -1.0f, text, scale, hAlign, vAlign);
}

}  // namespace FreeTypeTexts
}  // namespace Render
