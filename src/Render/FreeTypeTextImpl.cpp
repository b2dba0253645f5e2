// The text resource over the freetype layer: style strings, measuring, placing and
// drawing through the layout cache, glyph positions, plain text and raw mode.
// Depends on the font registry, the layout cache, the markup parser, the global
// dictionary, the render device and the checks.
#include "Render/FreeTypeText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/FreeTypeTexts.h"
#include "FreeType/GlobalDictionary.h"
#include "FreeType/TextMarkup.h"
#include "FreeType/TextRenderCache.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Utils/Checks.h"
#include "Utils/utils.h"

namespace Render {
namespace FreeType {

namespace {

// Splits at every single white-space character, keeping empty tokens.
std::vector<std::string> SplitAtBlanks(const std::string& source) {
    // Starts with one empty token, so a leading blank or two blanks in a row each yield an empty
    // token; for example, "a  b" gives "a", "", "b".
    std::vector<std::string> tokens(1);
    for (char c : source) {
        if (std::isspace(static_cast<unsigned char>(c)))
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    return tokens;
}

// Splits at "=", merging adjacent separators.
std::vector<std::string> SplitAtEquals(const std::string& token) {
    // A run of "=" opens only one new part; for example, "a==b" gives "a", "b", "=a" gives "",
    // "a", and "a=" gives "a", "".
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '=') {
            if (i == 0 || token[i - 1] != '=')
                parts.emplace_back();
        } else {
            parts.back() += token[i];
        }
    }
    return parts;
}

}  // namespace

std::string FormatReferenceTag(const std::string* text) {
    return freetype::RegisterReference(text);
}

// The style string is applied after the name and text are set; keys it does not give keep the
// class defaults.
Text::Text(const std::string& name, const std::string& text, const std::string& styleSource)
    : _name(name), _text(text) {
    ParseStyleSource(styleSource);
}

Text::Text(const std::string& name, const std::string& text, TextStyle* style, float width,
           int hAlign, int vAlign)
    : _name(name), _text(text), _style(style), _width(width), _hAlign(hAlign), _vAlign(vAlign) {}

// A reference is registered only once SetRawMode(true) has built _rawMarkup, so a non-empty
// _rawMarkup means that &_text is registered.
Text::~Text() {
    if (!_rawMarkup.empty())
        freetype::UnregisterReference(&_text);
}

// Copies the display state but not _name or the raw-mode state; the target keeps its own
// registration, which is keyed on its own _text address.
Text& Text::operator=(const Text& other) {
    if (this != &other) {
        _text = other._text;
        _style = other._style;
        _width = other._width;
        _hAlign = other._hAlign;
        _vAlign = other._vAlign;
        _scale = other._scale;
        _color = other._color;
    }
    return *this;
}

void Text::ParseStyleSource(const std::string& source) {
    // Each blank-separated "key=value" token is handled on its own; a token without "=" is
    // skipped, parts after the value are ignored, unknown keys are ignored, and a later token
    // overrides an earlier one, as in "font=big align=left align=center".
    for (const std::string& token : SplitAtBlanks(source)) {
        const std::vector<std::string> val = SplitAtEquals(token);
        if (val.size() < 2)
            continue;
        const std::string& key = val[0];
        const std::string& value = val[1];
        if (key == "font") {
            // An unknown name leaves the style as it is: registering a default entry
            // here would shadow a font that a resource file registers later.
            FontDescription* font = FreeTypeTexts::FindFont(value);
            if (font == nullptr) {
                ::ReportError("Assersion failed", "isFontLoaded(val[1])", __FILE__, __LINE__);
                continue;
            }
            _style = &font->style;
        } else if (key == "width") {
            _width = utils::ParseFloat(value.c_str());
        } else if (key == "scale") {
            _scale = utils::ParseFloat(value.c_str());
        } else if (key == "align") {
            // An unrecognised value leaves the previous alignment in place; valign below works the
            // same way.
            if (value == "center")
                _hAlign = TextAlign::Center;
            else if (value == "left")
                _hAlign = TextAlign::Left;
            else if (value == "right")
                _hAlign = TextAlign::Right;
        } else if (key == "valign") {
            if (value == "center")
                _vAlign = TextAlign::Center;
            else if (value == "top")
                _vAlign = TextAlign::Top;
            else if (value == "bottom")
                _vAlign = TextAlign::Bottom;
            else if (value == "baseline")
                _vAlign = TextAlign::Baseline;
        } else if (key == "color") {
            _color = Color(value);
        } else if (key == "wordBreak") {
            // Writes into the font's shared style, so every text using that font is affected; it
            // needs a style, either from an earlier "font" token or already set, and otherwise it
            // is skipped.
            if (!_style)
                continue;
            if (value == "normal")
                _style->wordBreak = 0;
            else if (value == "breakAll")
                _style->wordBreak = 1;
        }
    }
}

// Counts the string capacities and the object itself, not the shared style or any cached layout.
int Text::GetMemoryInUse() const {
    return static_cast<int>(_name.capacity() + _text.capacity() + sizeof(Text));
}

// Load and Unload only flip the flag; the layout is built lazily by the measuring and drawing
// calls.
void Text::Load(int) {
    _is_loaded = true;
}

void Text::Unload(int) {
    _is_loaded = false;
}

// Stores the horizontal alignment in the shared style before every measure or draw, because the
// style may have been changed by another text using it; vertical alignments and unknown values
// halt.
bool Text::ApplyAlignment() {
    switch (_hAlign) {
        case TextAlign::Center:
            _style->align = 1;
            return true;
        case TextAlign::Left:
            _style->align = 0;
            return true;
        case TextAlign::Right:
            _style->align = 2;
            return true;
        default:
            Halt("Unsupported text alignment type");
            return false;
    }
}

// Without a style the result is 0; otherwise the cached layout is measured at the wrap width and
// multiplied by _scale, and GetHeight works the same way.
float Text::GetWidth() {
    if (!_style)
        return 0.0f;
    freetype::Text* t = freetype::GetCachedText(ShownText(), *_style);
    return t->Measure(WrapWidth()).width * _scale;
}

float Text::GetHeight() {
    if (!_style)
        return 0.0f;
    freetype::Text* t = freetype::GetCachedText(ShownText(), *_style);
    return t->Measure(WrapWidth()).height * _scale;
}

float Text::GetDescender() {
    return _style ? FreeTypeTexts::GetStyleDescender(_style) : 0.0f;
}

// Rounds each side to the nearest integer, halves away from zero; for example, 10.5 by 3.2 gives
// (11, 3).
IPoint Text::GetSize() {
    return IPoint(static_cast<int>(std::lround(GetWidth())),
                  static_cast<int>(std::lround(GetHeight())));
}

std::string Text::GetStyleName() const {
    if (const std::string* name = FreeTypeTexts::FindStyleName(_style))
        return *name;
    Halt("Failed to find font style!");
    return std::string();
}

// Unlike the "font" key in ParseStyleSource, which reports and continues, an unknown name here
// halts.
void Text::SetStyle(const std::string& styleName) {
    FontDescription* font = FreeTypeTexts::FindFont(styleName);
    if (font == nullptr) {
        Halt("Font not found: " + styleName);
        return;
    }
    _style = &font->style;
}

// The raw markup is built once, on the first switch to raw mode; switching back keeps it, so the
// destructor still unregisters it.
void Text::SetRawMode(bool raw) {
    _rawMode = raw;
    if (raw && _rawMarkup.empty())
        _rawMarkup = FormatReferenceTag(&_text);
}

// The variable is global and is shared by every text, not kept by this one.
void Text::SetVariable(const std::string& name, const std::string& value) {
    freetype::SetGlobalVariable(name, value);
}

void Text::DrawScaled(FPoint position, float scale) {
    if (!_style)
        return;
    ApplyAlignment();
    // In raw mode an empty text draws the empty _text itself; every other case draws ShownText().
    const std::string& shown = (_rawMode && _text.empty()) ? _text : ShownText();
    freetype::Text* t = freetype::GetCachedText(shown, *_style);
    const freetype::TextBox box = t->Measure(WrapWidth());
    // The box is made positive before the alignment offsets are taken; for example, width 100
    // centred gives dx = -50.
    const float w = std::fabs(box.width), h = std::fabs(box.height);
    float dx = 0.0f, dy = 0.0f;
    switch (_hAlign) {
        case TextAlign::Center:
            dx = -w / 2;
            break;
        case TextAlign::Left:
            break;
        case TextAlign::Right:
            dx = -w;
            break;
        default:
            Halt("Unsupported text alignment type");
    }
    switch (_vAlign) {
        case TextAlign::Top:
            break;
        case TextAlign::Center:
            dy = -h / 2;
            break;
        case TextAlign::Bottom:
        case TextAlign::Baseline:
            dy = -h;
            break;
        default:
            Halt("Unsupported text alignment type");
    }
    // The position is divided by scale because the model-view is scaled afterwards, and y is
    // negated to match the -scale on y; for example, (200, 100) at scale 2, centred with width
    // 100, gives left = 50 and top = -50 + dy.
    const float left = position.x / scale + dx;
    const float top = -(position.y / scale) + dy;
    t->SetLeft(left);
    t->SetRight(left + w);
    t->SetTop(top);
    t->SetBottom(top + h);

    MatrixScope scope(MatrixMode::ModelView);
    device->Scale(scale, -scale, 1.0f);
    // Rounds the translation toward zero to a whole multiple of the scale on each axis; for
    // example, scale 2 and x 5 give trunc(2.5) * 2 = 4, and a zero scale leaves that axis
    // unchanged.
    if (_snap) {
        math::Matrix4 m = device->GetMatrix(MatrixMode::ModelView);
        if (m.m[0][0] != 0.0f)
            m.m[3][0] = std::trunc(m.m[3][0] / m.m[0][0]) * m.m[0][0];
        if (m.m[1][1] != 0.0f)
            m.m[3][1] = std::trunc(m.m[3][1] / m.m[1][1]) * m.m[1][1];
        device->LoadMatrix(m);
    }
    // The text's own colour is multiplied by the device's current colour, so a tint set on the
    // device also applies to it.
    Color color = _color;
    color *= device->GetCurrentColor();
    freetype::DrawText(t, color);
}

void Text::GetGlyphPositions(std::vector<IPoint>& positions) {
    if (!_style)
        return;
    ApplyAlignment();
    freetype::Text* t = freetype::GetCachedText(ShownText(), *_style);
    const freetype::TextBox box = t->Measure(WrapWidth());
    // Unlike DrawScaled, the box is placed around the origin rather than around a position, and
    // negative sizes are not made positive; for example, width 100 centred gives left -50 and
    // right 50.
    const float w = box.width, h = box.height;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    switch (_hAlign) {
        case TextAlign::Center:
            left = -w / 2;
            right = w / 2;
            break;
        case TextAlign::Left:
            right = w;
            break;
        case TextAlign::Right:
            left = -w;
            break;
        default:
            Halt("Unsupported text alignment type");
    }
    switch (_vAlign) {
        case TextAlign::Center:
            top = -h / 2;
            bottom = h / 2;
            break;
        case TextAlign::Top:
            bottom = h;
            break;
        case TextAlign::Bottom:
        case TextAlign::Baseline:
            top = -h;
            break;
        default:
            Halt("Unsupported text alignment type");
    }
    t->SetLeft(left);
    t->SetRight(right);
    t->SetTop(top);
    t->SetBottom(bottom);
    freetype::GetGlyphPositions(t, positions);
}

// Raw mode returns the source as it is; otherwise the markup is parsed and resolved against the
// global dictionary.
std::string Text::GetPlainText(const std::string& lineSeparator) {
    std::string result;
    if (_rawMode) {
        result = _text;
    } else if (!_text.empty()) {
        boost::intrusive_ptr<SequenceTextElement> root(ParseTextMarkup(_text));
        // A text that does not parse shows nothing, so its plain text is empty too.
        if (root)
            result = root->GetPlainText(freetype::GlobalDictionary::Instance());
    }
    // Each newline is replaced by the separator; for example, "a\nb" with "<br>" gives "a<br>b".
    if (lineSeparator != "\n") {
        std::string replaced;
        for (char c : result) {
            if (c == '\n')
                replaced += lineSeparator;
            else
                replaced += c;
        }
        result.swap(replaced);
    }
    return result;
}

// Copies the constructor's fields and the scale only; the colour, raw mode and snapping are not
// copied.
Render::Text::HardPtr Text::Clone() {
    Text* copy = new Text(_name, _text, _style, _width, _hAlign, _vAlign);
    copy->_scale = _scale;
    return HardPtr(copy);
}

}  // namespace FreeType
}  // namespace Render
