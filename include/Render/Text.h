// Render::Text: the text resource that widgets and scripts hold. A named resource
// with a markup text, a text style, a wrap width, two alignments, a scale and a
// colour, which measures and draws itself at an anchor point.
//
// Alignment codes (horizontal and vertical share one numbering):
//   horizontal: 0 left (the text starts at the anchor), 1 right (it ends there),
//               2 centre;
//   vertical:   2 centre, 3 top (the top edge at the anchor, the text hanging
//               below), 4 bottom, 5 baseline (placed as bottom).
//
// Main thread only. Depends on Resource and the value types.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/IPoint.h"

namespace Render {

namespace TextAlign {
constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Center = 2;
constexpr int Top = 3;
constexpr int Bottom = 4;
constexpr int Baseline = 5;
}  // namespace TextAlign

class Text : public Resource {
public:
    typedef boost::intrusive_ptr<Text> HardPtr;

    // Laid-out width and height times the scale.
    virtual float GetWidth() = 0;
    // A wrap width of 0 or less means no wrap width is given.
    virtual void SetWidth(float width) = 0;
    virtual float GetHeight() = 0;
    // The descender of the style's font.
    virtual float GetDescender() = 0;
    virtual int GetHAlign() const = 0;
    virtual void SetHAlign(int align) = 0;
    virtual int GetVAlign() const = 0;
    virtual void SetVAlign(int align) = 0;
    virtual float GetScale() const = 0;
    virtual void SetScale(float scale) = 0;
    // The name of the text style in the font registry.
    virtual std::string GetStyleName() const = 0;
    virtual void SetStyle(const std::string& styleName) = 0;
    virtual void SetColor(Color color) = 0;
    // Shows the source text literally, markup characters included.
    virtual void SetRawMode(bool raw) = 0;
    virtual void SetSnapToPixels(bool snap) = 0;
    virtual void GetGlyphPositions(std::vector<IPoint>& positions) = 0;
    // Rounded width and height.
    virtual IPoint GetSize() = 0;
    virtual void Draw(FPoint position) = 0;
    // Sets a named variable of the global dictionary (for every text, not only this).
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    // The source markup.
    virtual const std::string& GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // The text without markup; line breaks replaced by the separator.
    virtual std::string GetPlainText(const std::string& lineSeparator) = 0;
    virtual HardPtr Clone() = 0;
};

}  // namespace Render
