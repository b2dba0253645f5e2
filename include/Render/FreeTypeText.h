// Render::FreeType::Text: the text resource drawn through the freetype layer. Every
// measurement and draw asks the layout cache for the shown text in the resource's
// style; the resource owns no layout.
//
// Style strings are blank-separated "key=value" pairs: font (a registered style
// name), width, scale, align (left, right, center), valign (top, center, bottom,
// baseline), color, wordBreak (normal, breakAll; changes the shared style).
//
// Main thread only. Depends on the text resource interface, the font registry, the
// layout cache and the render device.
#pragma once

#include <string>
#include <vector>

#include "FreeType/TextStyle.h"
#include "Render/Text.h"

namespace Render {
namespace FreeType {

class Text : public Render::Text {
public:
    Text(const std::string& name, const std::string& text, const std::string& styleSource);
    Text(const std::string& name, const std::string& text, TextStyle* style, float width,
         int hAlign, int vAlign);
    ~Text() override;

    // Takes the other's text, style, wrap width, alignments, scale and colour; the
    // name, raw mode and snapping stay.
    Text& operator=(const Text& other);

    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override;
    void Load(int mode) override;
    void Unload(int mode) override;

    float GetWidth() override;
    void SetWidth(float width) override { _width = width; }
    float GetHeight() override;
    float GetDescender() override;
    int GetHAlign() const override { return _hAlign; }
    void SetHAlign(int align) override { _hAlign = align; }
    int GetVAlign() const override { return _vAlign; }
    void SetVAlign(int align) override { _vAlign = align; }
    float GetScale() const override { return _scale; }
    void SetScale(float scale) override { _scale = scale; }
    std::string GetStyleName() const override;
    void SetStyle(const std::string& styleName) override;
    void SetColor(Color color) override { _color = color; }
    void SetRawMode(bool raw) override;
    void SetSnapToPixels(bool snap) override { _snap = snap; }
    void GetGlyphPositions(std::vector<IPoint>& positions) override;
    IPoint GetSize() override;
    void Draw(FPoint position) override { DrawScaled(position, _scale); }
    void SetVariable(const std::string& name, const std::string& value) override;
    const std::string& GetText() const override { return _text; }
    void SetText(const std::string& text) override { _text = text; }
    std::string GetPlainText(const std::string& lineSeparator) override;
    HardPtr Clone() override;

    void DrawScaled(FPoint position, float scale);
    const TextStyle* GetStyle() const { return _style; }
    Color GetColor() const { return _color; }
    bool IsRawMode() const { return _rawMode; }

private:
    void ParseStyleSource(const std::string& source);
    const std::string& ShownText() const { return _rawMode ? _rawMarkup : _text; }
    float WrapWidth() const { return _width > 0.0f ? _width : 4096.0f; }
    // Sets the style's align from the horizontal alignment; false for another code.
    bool ApplyAlignment();

    std::string _name;
    std::string _text;
    TextStyle* _style = nullptr;
    float _width = -1.0f;
    int _hAlign = 2;
    int _vAlign = 3;
    float _scale = 1.0f;
    Color _color;
    bool _rawMode = false;
    std::string _rawMarkup;
    bool _snap = false;
};

// The reference tag that shows the string literally.
std::string FormatReferenceTag(const std::string* text);

}  // namespace FreeType
}  // namespace Render
