// The element kinds of markup texts, inline textures and the named-style cache (see
// FreeType/TextElements.h).
#include "FreeType/TextElements.h"

#include <cstdlib>
#include <set>

#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "FreeType/GlobalDictionary.h"
#include "FreeType/TextMarkup.h"
#include "FreeType/Word.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Text.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Str.h"

namespace {

// Names of the substitutions being expanded: a name met again is a cycle, and
// their number is the depth of inclusion.
std::set<std::string>& ActiveSubstitutions() {
    // One set is shared by every expansion, both in Apply and in GetPlainText.
    static std::set<std::string> names;
    return names;
}

// Marks a substitution as being expanded while it lives; refuses (with a warning)
// one that already is, and one that would go deeper than the limit, so that a
// chain of texts including each other cannot exhaust the stack.
class SubstitutionGuard {
public:
    explicit SubstitutionGuard(const std::string& name) : _name(name), _entered(false) {
        std::set<std::string>& active = ActiveSubstitutions();
        // The cycle check comes before the depth check, so a self-inclusion is reported as such
        // even at the limit.
        if (active.count(name) != 0) {
            WriteWarning("Text '" + name + "' includes itself; the inclusion is left out");
        } else if (active.size() >= kMaxSubstitutionDepth) {
            WriteWarning("Text '" + name + "' is included more than " +
                         std::to_string(kMaxSubstitutionDepth) +
                         " texts deep; the inclusion is left out");
        } else {
            active.insert(name);
            _entered = true;
        }
    }
    ~SubstitutionGuard() {
        // Only the guard that inserted the name removes it. A refused inner guard for the same
        // name leaves the outer entry in place.
        if (_entered) {
            ActiveSubstitutions().erase(_name);
        }
    }
    bool Entered() const { return _entered; }

private:
    std::string _name;
    bool _entered;
};

bool IsRelative(const std::string& value) {
    // "+5" and "-5" are relative. "5" and an empty string are not.
    return !value.empty() && (value[0] == '+' || value[0] == '-');
}

// The values a numeric markup setting may take. Sizes beyond any usable glyph size,
// infinities and NaN would otherwise reach the float-to-int conversions of the font
// factory and the layout; they are reported like any other unusable tag value.
struct MarkupNumberRange {
    const char* setting;
    double low;
    double high;
    const char* text;
};
const MarkupNumberRange kFontSizeRange = {"Size", 0.0, 1000.0, "0 to 1000"};
const MarkupNumberRange kSpaceWidthRange = {"SpaceWidth", -1000.0, 1000.0, "-1000 to 1000"};
const MarkupNumberRange kLetterSpacingRange = {"LetterSpacing", -1000.0, 1000.0, "-1000 to 1000"};
const MarkupNumberRange kLineIntervalRange = {"LineInterval", -1000.0, 1000.0, "-1000 to 1000"};

// A given setting read as a number (unreadable text reads as 0), added to the
// current value when `relative`. A result outside the setting's range is reported
// and leaves `current` as it is.
float CheckedSetting(const std::string& value, float current, bool relative,
                     const MarkupNumberRange& range) {
    // Example for Size: current 20 and "+4" give 24. "-30" gives -10, which is outside 0 to 1000,
    // so a warning is written and 20 is kept. "abc" reads as 0.
    const double number = std::atof(value.c_str());
    const double result = relative ? static_cast<double>(current) + number : number;
    // Written so that NaN fails too.
    if (!(result >= range.low && result <= range.high)) {
        WriteWarning(std::string(range.setting) + ": expected a number from " + range.text +
                     ", got '" + value + "'");
        return current;
    }
    return static_cast<float>(result);
}

// Whether each decimal component of a colour ("255;0;0") lies in 0 to 255, read as
// the colour reads it: an optional sign and digits, anything else reading as 0. The
// "#" form's hexadecimal pairs are always in range.
bool DecimalColorInRange(const std::string& color) {
    // Expects a non-empty string; Change only calls this when the colour is given.
    if (color[0] == '#') {
        return true;
    }
    // Examples: "300;0;0" fails as soon as 300 passes 255, so the value never grows large. "-0"
    // passes, "12x" reads 12, and "+7" reads 7.
    for (const std::string& part : Str::Split(color, ';')) {
        size_t i = 0;
        const bool negative = !part.empty() && part[0] == '-';
        if (!part.empty() && (part[0] == '-' || part[0] == '+')) {
            i = 1;
        }
        long value = 0;
        for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
            value = value * 10 + (part[i] - '0');
            if (value > 255) {
                return false;
            }
        }
        if (negative && value != 0) {
            return false;
        }
    }
    return true;
}

// Font settings that begin with "+" or "-" change the incoming value.
float ChangeValue(const std::string& value, float current, const MarkupNumberRange& range) {
    return CheckedSetting(value, current, IsRelative(value), range);
}

std::string Attribute(const TagAttributes& attributes, const char* key) {
    auto found = attributes.find(key);
    // A missing key reads the same as an empty value. The constructor's count checks tell the two
    // apart.
    return found == attributes.end() ? std::string() : found->second;
}

}  // namespace

// Sequence

void SequenceTextElement::Append(ITextElement* element) {
    if (element != nullptr) {
        // Null elements are dropped here, so Apply and GetPlainText need no null checks.
        _elements.push_back(ITextElement::HardPtr(element));
    }
}

void SequenceTextElement::Apply(freetype::Text& text, IDictionary& dictionary,
                                const TextStyle& style, const FontLookup& fonts) {
    for (const ITextElement::HardPtr& element : _elements) {
        // Every element gets the same incoming style, and adds its runs to the text in order.
        element->Apply(text, dictionary, style, fonts);
    }
}

std::string SequenceTextElement::GetPlainText(IDictionary& dictionary) {
    std::string out;
    for (const ITextElement::HardPtr& element : _elements) {
        out += element->GetPlainText(dictionary);
    }
    return out;
}

// Plain text

void PlainTextElement::Apply(freetype::Text& text, IDictionary&, const TextStyle& style,
                             const FontLookup& fonts) {
    freetype::FontInstance* font = fonts(style);
    // Without a font for the style, the element adds nothing.
    if (font == nullptr) {
        return;
    }
    // The font splits the text into runs. A run with a non-empty face name is looked up with that
    // face and the same style, and is dropped if no such font exists.
    font->SplitIntoRuns(_text, [&](const uint32_t* codePoints, int count, const std::string& face) {
        freetype::FontInstance* runFont = font;
        if (!face.empty()) {
            TextStyle runStyle = style;
            runStyle.face = face;
            runFont = fonts(runStyle);
            if (runFont == nullptr) {
                return;
            }
        }
        // The text takes ownership of the word, which carries the style's colour and letter
        // spacing.
        text.AddTextRun(
            new freetype::Word(runFont, codePoints, count, style.color, style.letterSpacing));
    });
}

// Number

void NumberTextElement::Apply(freetype::Text& text, IDictionary&, const TextStyle& style,
                              const FontLookup& fonts) {
    freetype::FontInstance* font = fonts(style);
    if (font == nullptr) {
        return;
    }
    const std::vector<uint32_t> codePoints = freetype::DecodeText(_text);
    // A leading "+" or "-" marks the number as signed.
    const bool hasSign = !_text.empty() && (_text[0] == '+' || _text[0] == '-');
    text.AddNumber(new freetype::Number(font, codePoints.data(),
                                        static_cast<int>(codePoints.size()), Color(), hasSign,
                                        style.letterSpacing, _notFirst, _notLast));
}

// Variable

void VariableTextElement::Apply(freetype::Text& text, IDictionary& dictionary,
                                const TextStyle& style, const FontLookup& fonts) {
    // Resolved through the dictionary passed in, so a variable inside the found element is
    // resolved the same way.
    ITextElement* found = dictionary.Lookup(_name);
    if (found == nullptr) {
        WriteWarning("No replacement for variable '" + _name + "' given");
        return;
    }
    found->Apply(text, dictionary, style, fonts);
}

std::string VariableTextElement::GetPlainText(IDictionary& dictionary) {
    ITextElement* found = dictionary.Lookup(_name);
    return found == nullptr ? std::string() : found->GetPlainText(dictionary);
}

// Image

namespace freetype {

namespace {

InlinedObjectMaker& InstalledInlinedObjectMaker() {
    // Null until SetInlinedObjectMaker installs one.
    static InlinedObjectMaker maker = nullptr;
    return maker;
}

}  // namespace

void SetInlinedObjectMaker(InlinedObjectMaker maker) {
    InstalledInlinedObjectMaker() = maker;
}

InlinedObjectMaker GetInlinedObjectMaker() {
    return InstalledInlinedObjectMaker();
}

}  // namespace freetype

void ImageTextElement::Apply(freetype::Text& text, IDictionary&, const TextStyle&,
                             const FontLookup&) {
    if (_source.empty()) {
        return;
    }
    // "#name" names a texture, looked up with the "#" removed. Any other source goes to the
    // installed maker.
    if (_source[0] == '#') {
        // A text may name any texture: a missing one is left out, never an error.
        Render::Texture* texture =
            ResourceManager::Instance().Find<Render::Texture>(_source.substr(1));
        if (texture == nullptr) {
            WriteWarning("Image '" + _source + "' can't be shown: no such texture");
            return;
        }
        // With every size 0, the inline texture takes the texture's own size.
        text.AddInlineObject(new freetype::InlinedTexture(texture, 0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    // Display objects come from the display list; a path that names none is left out.
    freetype::InlinedObjectMaker maker = freetype::GetInlinedObjectMaker();
    if (maker == nullptr) {
        WriteWarning("Image '" + _source + "' can't be shown: display objects are not supported");
        return;
    }
    freetype::InlinedObject* object = maker(_source);
    if (object == nullptr) {
        WriteWarning("Image '" + _source + "' can't be shown: no such display object");
        return;
    }
    text.AddInlineObject(object);
}

// Paragraph

ParagraphTextElement::ParagraphTextElement(const TagAttributes& attributes) {
    align = Attribute(attributes, "align");
    wordWrap = Attribute(attributes, "wordWrap");
    wordBreak = Attribute(attributes, "wordBreak");
    lineInterval = Attribute(attributes, "lineInterval");
    decimalPoint = Attribute(attributes, "decimalPoint");
    groupThousands = Attribute(attributes, "groupThousands");
    thousandsSeparator = Attribute(attributes, "thousandsSeparator");
    // Named without a value, these switches mean on.
    if (attributes.count("wordWrap") != 0 && wordWrap.empty()) {
        wordWrap = "true";
    }
    if (attributes.count("groupThousands") != 0 && groupThousands.empty()) {
        groupThousands = "true";
    }
}

void ParagraphTextElement::Apply(freetype::Text& text, IDictionary&, const TextStyle&,
                                 const FontLookup&) {
    auto* format = new freetype::ParagraphFormat();
    // Settings not given inherit from the text's current format, so nested paragraphs build on
    // each other.
    const freetype::ParagraphFormat& current = text.GetFormat();

    format->wordWrap = wordWrap.empty() ? current.wordWrap : wordWrap == "true";
    format->groupThousands =
        groupThousands.empty() ? current.groupThousands : groupThousands == "true";
    format->decimalPoint =
        decimalPoint.empty() ? current.decimalPoint : freetype::DecodeText(decimalPoint);
    format->thousandsSeparator = thousandsSeparator.empty()
                                     ? current.thousandsSeparator
                                     : freetype::DecodeText(thousandsSeparator);

    if (wordBreak.empty()) {
        format->wordBreak = current.wordBreak;
    } else if (wordBreak == "normal") {
        format->wordBreak = 0;
    } else if (wordBreak == "break-all") {
        format->wordBreak = 1;
    } else {
        WriteWarning("WordBreak: expected normal or break-all, got '" + wordBreak + "'");
        // After the warning, an unknown value falls back to break-all (1).
        format->wordBreak = 1;
    }

    // Read as an absolute value: "+3" gives 3, not current + 3.
    format->lineInterval = lineInterval.empty() ? current.lineInterval
                                                : CheckedSetting(lineInterval, current.lineInterval,
                                                                 false, kLineIntervalRange);

    if (align.empty()) {
        format->align = current.align;
    } else if (align == "left") {
        format->align = 0;
    } else if (align == "right") {
        format->align = 1;
    } else if (align == "center") {
        format->align = 2;
    } else if (align == "width") {
        format->align = 3;
    } else {
        WriteWarning("Align: expected center, left, right or width, got '" + align + "'");
        // After the warning, an unknown value falls back to left (0).
        format->align = 0;
    }
    // The text takes ownership of the format and makes it current for what follows.
    text.PushFormat(format);
}

// Font

FontTextElement::FontTextElement(const TagAttributes& attributes, SequenceTextElement* content)
    : children(content) {
    face = Attribute(attributes, "name");
    size = Attribute(attributes, "size");
    spaceWidth = Attribute(attributes, "spaceWidth");
    color = Attribute(attributes, "color");
    letterSpacing = Attribute(attributes, "letterSpacing");
    const std::string list = Attribute(attributes, "effects");
    if (!list.empty()) {
        size_t start = 0;
        // Example: "glow;shadow" gives {"glow", "shadow"}. "a;;b" keeps an empty middle entry, and
        // a trailing ";" adds an empty last one.
        for (;;) {
            const size_t end = list.find(';', start);
            effects.push_back(list.substr(start, end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    if (!children) {
        // Empty content, so Apply and GetPlainText can use `children` without a check.
        children = new SequenceTextElement();
    }
}

TextStyle FontTextElement::Change(const TextStyle& style) const {
    // Only the given attributes change the style. Relative values are added to the incoming
    // style's values.
    TextStyle changed = style;
    if (!face.empty()) {
        changed.face = face;
    }
    if (!size.empty()) {
        changed.size = ChangeValue(size, style.size, kFontSizeRange);
    }
    if (!spaceWidth.empty()) {
        changed.spaceWidth = ChangeValue(spaceWidth, style.spaceWidth, kSpaceWidthRange);
    }
    if (!letterSpacing.empty()) {
        changed.letterSpacing =
            ChangeValue(letterSpacing, style.letterSpacing, kLetterSpacingRange);
    }
    if (!color.empty()) {
        if (DecimalColorInRange(color)) {
            changed.color = Color(color);
        } else {
            WriteWarning("Color: expected components from 0 to 255, got '" + color + "'");
        }
    }
    if (!effects.empty()) {
        // The listed effects replace the incoming ones; they are not appended.
        changed.effects = effects;
    }
    return changed;
}

void FontTextElement::Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
                            const FontLookup& fonts) {
    ApplyWith(*children, text, dictionary, style, fonts);
}

void FontTextElement::ApplyWith(ITextElement& content, freetype::Text& text,
                                IDictionary& dictionary, const TextStyle& style,
                                const FontLookup& fonts) {
    // The change is worked out on each call. Any content can be drawn with this element's settings
    // this way, which is how named styles supply other content.
    content.Apply(text, dictionary, Change(style), fonts);
}

std::string FontTextElement::GetPlainText(IDictionary& dictionary) {
    return children->GetPlainText(dictionary);
}

// Style

std::string GetNamedText(const std::string& name) {
    Render::Text* resource = ResourceManager::Instance().Find<Render::Text>(name);
    // A text resource with empty text counts as missing. Either way the name is shown as
    // "<<name>>".
    if (resource != nullptr && !resource->GetText().empty()) {
        return resource->GetText();
    }
    return "<<" + name + ">>";
}

FontTextElement* FindNamedStyle(const std::string& name) {
    // Only found styles are cached, and entries are never dropped. A name that fails is parsed
    // again on every call, and a cached style never sees later changes to its named text.
    static std::map<std::string, FontTextElement::HardPtr> cache;
    auto found = cache.find(name);
    if (found != cache.end()) {
        return found->second.get();
    }
    SequenceTextElement::HardPtr parsed(ParseTextMarkup(GetNamedText(name)));
    if (!parsed || parsed->GetElements().empty()) {
        return nullptr;
    }
    // Only the first element of the parsed text is used, and it must be a font element.
    auto* font = dynamic_cast<FontTextElement*>(parsed->GetElements().front().get());
    if (font == nullptr) {
        return nullptr;
    }
    // The cache keeps a strong reference, so the font element outlives the parsed sequence
    // released when this function returns.
    cache[name] = font;
    return font;
}

void StyleTextElement::Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
                             const FontLookup& fonts) {
    if (_name.empty()) {
        // With no name, the children are applied with the incoming style, unchanged.
        _children->Apply(text, dictionary, style, fonts);
        return;
    }
    FontTextElement* font = FindNamedStyle(_name);
    if (font == nullptr) {
        WriteWarning("Style '" + _name + "' not found");
        _children->Apply(text, dictionary, style, fonts);
        return;
    }
    // The style's own placeholder content is replaced by this element's; the cached
    // element is shared by every text of the style and stays as it is.
    font->ApplyWith(*_children, text, dictionary, style, fonts);
}

std::string StyleTextElement::GetPlainText(IDictionary& dictionary) {
    return _children->GetPlainText(dictionary);
}

// Substitution

void SubstitutionTextElement::Apply(freetype::Text& text, IDictionary& dictionary,
                                    const TextStyle& style, const FontLookup& fonts) {
    SubstitutionGuard guard(_name);
    if (!guard.Entered()) {
        return;
    }
    // The named text is parsed again on every Apply, and only while the guard holds its name.
    SequenceTextElement::HardPtr parsed(ParseTextMarkup(GetNamedText(_name)));
    if (parsed) {
        parsed->Apply(text, dictionary, style, fonts);
    }
}

std::string SubstitutionTextElement::GetPlainText(IDictionary& dictionary) {
    SubstitutionGuard guard(_name);
    if (!guard.Entered()) {
        return std::string();
    }
    SequenceTextElement::HardPtr parsed(ParseTextMarkup(GetNamedText(_name)));
    return parsed ? parsed->GetPlainText(dictionary) : std::string();
}

// Live numbers

template <class T>
void ReferenceNumberElement<T>::Apply(freetype::Text& text, IDictionary&, const TextStyle& style,
                                      const FontLookup& fonts) {
    freetype::FontInstance* font = fonts(style);
    if (font == nullptr || _value == nullptr) {
        return;
    }
    // The text takes ownership of the dynamic word. It reads the live value through `_value` and
    // formats it as a number.
    text.AddNumber(new freetype::DynamicWord<freetype::Number, T, freetype::FormatLexCast<T>>(
        font, style.color, _value, 0.0f));
}

template <class T>
std::string ReferenceNumberElement<T>::GetPlainText(IDictionary&) {
    WriteWarning("Getting plain text from dynamic number may be unreliable");
    return std::string();
}

// Explicit instantiations for the three numeric kinds that references can be registered with.
template class ReferenceNumberElement<int>;
template class ReferenceNumberElement<float>;
template class ReferenceNumberElement<double>;

// Inline textures

namespace freetype {

InlinedTexture::InlinedTexture(Render::Texture* texture, float offsetX, float offsetY, float width,
                               float height)
    : _texture(texture), _offsetX(offsetX), _offsetY(offsetY), _width(width), _height(height) {
    // Examples: (0, 16) gives 16x16 and (24, 0) gives 24x24. (0, 0) takes the texture's own size
    // when there is a texture.
    if (_width == 0.0f) {
        _width = _height;
    }
    if (_height == 0.0f) {
        _height = _width;
    }
    if (_width == 0.0f && _texture) {
        _width = static_cast<float>(_texture->GetWidth());
        _height = static_cast<float>(_texture->GetHeight());
    }
}

void InlinedTexture::GetSize(float& width, float& height) {
    width = _width;
    height = _height;
}

void InlinedTexture::Draw(float x, float y, Color color) {
    if (!_texture || Render::device == nullptr) {
        return;
    }
    // The device colour is saved and restored after drawing, so the tint does not carry over to
    // later draws.
    const Color saved = Render::device->GetCurrentColor();
    Color tint = saved;
    // The tint is the device's current colour multiplied by the text colour.
    tint *= color;
    Render::device->SetCurrentColor(tint);
    _texture->Bind();
    // v = 1 at the rectangle's lower edge: images are stored top row first.
    FRect rect(x + _offsetX, x + _offsetX + _width, y + _offsetY - _height, y + _offsetY);
    FRect uv(0.0f, 1.0f, 1.0f, 0.0f);
    _texture->ScaleUvRect2(rect, uv);
    // Strip order: start-start, end-start, start-end, end-end. This makes two triangles that cover
    // the rectangle.
    const Render::Vertex quad[4] = {
        Render::Vertex(rect.xStart, rect.yStart, 0.0f, tint, uv.xStart, uv.yStart),
        Render::Vertex(rect.xEnd, rect.yStart, 0.0f, tint, uv.xEnd, uv.yStart),
        Render::Vertex(rect.xStart, rect.yEnd, 0.0f, tint, uv.xStart, uv.yEnd),
        Render::Vertex(rect.xEnd, rect.yEnd, 0.0f, tint, uv.xEnd, uv.yEnd),
    };
    Render::device->DrawPrimitives(PrimitiveType::TriangleStrip, quad,
                                   Render::StandardVertexDeclaration, 0, 4);
    Render::device->SetCurrentColor(saved);
}

}  // namespace freetype
