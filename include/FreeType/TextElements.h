// The element kinds of a parsed markup text, the two inline objects that carry
// images and display objects through layout and drawing, and the cache of named
// styles.
//
// Elements are built by BuildTextElements (FreeType/TextMarkup.h) and are immutable
// afterwards: applying a style element never changes the shared style it uses.
// Texts named by style and substitution elements are the source texts of the text
// resources of those names, parsed when used; a text that (directly or through
// others) names itself is cut off with a warning instead of recursing.
//
// Main thread only. Depends on the element interfaces, freetype::Text, the words,
// the markup parser, the resource manager, textures, the render device, Color,
// the UTF-8 walker and the log.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "FreeType/InlinedObject.h"
#include "FreeType/TextElement.h"
#include "Render/Texture.h"

typedef std::map<std::string, std::string> TagAttributes;

class SequenceTextElement : public ITextElement {
public:
    typedef boost::intrusive_ptr<SequenceTextElement> HardPtr;

    void Append(ITextElement* element);
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;

    const std::vector<ITextElement::HardPtr>& GetElements() const { return _elements; }

private:
    std::vector<ITextElement::HardPtr> _elements;
};

class PlainTextElement : public ITextElement {
public:
    explicit PlainTextElement(const std::string& text) : _text(text) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary&) override { return _text; }
    const std::string& GetText() const { return _text; }

private:
    std::string _text;
};

// Digits of a text run; the flags keep it joined to the text before (notFirst) or
// after it (notLast).
class NumberTextElement : public ITextElement {
public:
    NumberTextElement(bool notFirst, bool notLast, const std::string& text)
        : _notFirst(notFirst ? 1 : 0), _notLast(notLast ? 1 : 0), _text(text) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary&) override { return _text; }
    bool IsNotFirst() const { return _notFirst != 0; }
    bool IsNotLast() const { return _notLast != 0; }
    const std::string& GetText() const { return _text; }

private:
    int16_t _notFirst;
    int16_t _notLast;
    std::string _text;
};

class VariableTextElement : public ITextElement {
public:
    explicit VariableTextElement(const std::string& name) : _name(name) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;
    const std::string& GetName() const { return _name; }

private:
    std::string _name;
};

// "#name" a texture, "library.symbol" a display object.
class ImageTextElement : public ITextElement {
public:
    explicit ImageTextElement(const std::string& source) : _source(source) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary&) override { return std::string(); }
    const std::string& GetSource() const { return _source; }

private:
    std::string _source;
};

// Paragraph settings; an empty setting is not given and is taken from the format in
// force. A line interval outside -1000 to 1000 is reported and the one in force
// stays.
class ParagraphTextElement : public ITextElement {
public:
    explicit ParagraphTextElement(const TagAttributes& attributes);
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary&) override { return std::string(); }

    std::string align, wordWrap, wordBreak, lineInterval, decimalPoint, groupThousands,
        thousandsSeparator;
};

// Font settings around content. Sizes, space width and letter spacing that begin
// with "+" or "-" are relative to the incoming style. A resulting size outside 0 to
// 1000, or a space width or letter spacing outside -1000 to 1000 (infinities and
// NaN included), is reported with a warning and the incoming value stays.
class FontTextElement : public ITextElement {
public:
    typedef boost::intrusive_ptr<FontTextElement> HardPtr;

    FontTextElement(const TagAttributes& attributes, SequenceTextElement* children);
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;
    // Applies the content under this element's settings in place of its own
    // children; the element is left unchanged.
    void ApplyWith(ITextElement& content, freetype::Text& text, IDictionary& dictionary,
                   const TextStyle& style, const FontLookup& fonts);
    // The style with this element's settings applied.
    TextStyle Change(const TextStyle& style) const;

    std::string face, size, spaceWidth, color, letterSpacing;
    std::vector<std::string> effects;
    SequenceTextElement::HardPtr children;
};

// Content in the named style: the font tag that opens the style's text resource.
class StyleTextElement : public ITextElement {
public:
    StyleTextElement(const std::string& name, SequenceTextElement* children)
        : _name(name), _children(children) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;
    const std::string& GetName() const { return _name; }
    SequenceTextElement* GetChildren() const { return _children.get(); }

private:
    std::string _name;
    SequenceTextElement::HardPtr _children;
};

// How many texts deep inclusions are expanded.
const size_t kMaxSubstitutionDepth = 32;

// The parsed source text of the text resource of that name ("<<name>>" when there
// is none), parsed anew at every use. A text that includes itself, directly or
// through others, and an inclusion deeper than kMaxSubstitutionDepth texts are
// reported with a warning and left out.
class SubstitutionTextElement : public ITextElement {
public:
    explicit SubstitutionTextElement(const std::string& name) : _name(name) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;
    const std::string& GetName() const { return _name; }

private:
    std::string _name;
};

// A live number shown through a dynamic number word.
template <class T>
class ReferenceNumberElement : public ITextElement {
public:
    // The value is not owned and must outlive every text built from the element.
    explicit ReferenceNumberElement(const T* value) : _value(value) {}
    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    std::string GetPlainText(IDictionary& dictionary) override;
    const T* GetValue() const { return _value; }

private:
    const T* _value;
};

extern template class ReferenceNumberElement<int>;
extern template class ReferenceNumberElement<float>;
extern template class ReferenceNumberElement<double>;

// The source text of the text resource of that name when it has one that is not
// empty, otherwise "<<" + name + ">>".
std::string GetNamedText(const std::string& name);

// The font element of a named style: the first element of the style's named text
// when that is a font element. Looked up once per name and kept until exit; null
// (nothing kept) when the style has none.
FontTextElement* FindNamedStyle(const std::string& name);

namespace freetype {

// A texture laid out like one glyph.
class InlinedTexture : public InlinedObject {
public:
    // A zero width takes the height and a zero height the width; with both zero the
    // size is the texture's own.
    InlinedTexture(Render::Texture* texture, float offsetX, float offsetY, float width,
                   float height);
    void GetSize(float& width, float& height) override;
    // Draws the whole texture with its bottom edge at y + offset y (y up), tinted by
    // the colour.
    void Draw(float x, float y, Color color) override;

    Render::Texture* GetTexture() const { return _texture.get(); }

private:
    boost::intrusive_ptr<Render::Texture> _texture;
    float _offsetX;
    float _offsetY;
    float _width;
    float _height;
};

}  // namespace freetype
