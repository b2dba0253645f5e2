// The glyph-carrying items of a laid-out text: a word (a run of glyphs in one font),
// a number (digits shown with thousands separators and the format's decimal point)
// and dynamic words and numbers, bound to a value outside the text and converted
// again whenever it changes.
//
// Main thread only. Depends on the font instance, the UTF-8 walker and the value
// formatting of utils.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FreeType/FontInstance.h"
#include "FreeType/Glyph.h"
#include "Utils/Checks.h"
#include "Utils/Color.h"
#include "Utils/utils.h"

namespace freetype {

// The code points of a UTF-8 text. Malformed bytes are reported by the UTF-8 walker
// and left out.
std::vector<uint32_t> DecodeText(const std::string& text);

class Word {
public:
    // The font is not owned; it must outlive the word (the factory keeps its
    // instances until exit).
    Word(FontInstance* font, const uint32_t* codePoints, int count, Color color,
         float letterSpacing);
    virtual ~Word() = default;
    Word(const Word&) = delete;
    Word& operator=(const Word&) = delete;

    virtual const std::vector<Glyph>& GetGlyphs() { return _glyphs; }
    // Whether the glyphs changed since the last call; a plain word never changes.
    virtual bool Update() { return false; }
    virtual void SetGlyphs(const std::vector<Glyph>& glyphs) { _glyphs = glyphs; }

    FontInstance* GetFont() const { return _font; }
    Color GetColor() const { return _color; }
    float GetLetterSpacing() const { return _letterSpacing; }

protected:
    FontInstance* _font;
    Color _color;
    float _letterSpacing;
    std::vector<Glyph> _glyphs;
};

class Number : public Word {
public:
    Number(FontInstance* font, const uint32_t* codePoints, int count, Color color,
           float letterSpacing);
    // hasSign: the text begins with a plus or minus sign. The edge classes replace
    // those of the first and last glyph in the layout (1 forbids a line break on that
    // side).
    Number(FontInstance* font, const uint32_t* codePoints, int count, Color color, bool hasSign,
           float letterSpacing, int16_t firstEdge, int16_t lastEdge);

    // The glyphs as shown: grouped, with the decimal point replaced.
    const std::vector<Glyph>& GetGlyphs() override;
    // Replaces the source glyphs; they are grouped again at the next use.
    void SetGlyphs(const std::vector<Glyph>& glyphs) override;

    // Takes the paragraph format's number settings; glyphs are converted again only
    // for settings that changed.
    void ApplyFormat(bool groupThousands, const std::vector<uint32_t>& thousandsSeparator,
                     const std::vector<uint32_t>& numberPoint,
                     const std::vector<uint32_t>& decimalPoint);

    int16_t GetFirstEdge() const { return _firstEdge; }
    int16_t GetLastEdge() const { return _lastEdge; }

private:
    void Regroup();
    std::vector<Glyph> Convert(const std::vector<uint32_t>& codePoints) const;

    int16_t _firstEdge = 0;
    int16_t _lastEdge = 0;
    std::vector<Glyph> _grouped;
    bool _hasSign = false;
    bool _grouping = false;
    std::vector<uint32_t> _numberPoint;
    std::vector<uint32_t> _thousandsSeparator;
    std::vector<uint32_t> _decimalPoint;
    std::vector<Glyph> _separatorGlyphs;
    std::vector<Glyph> _decimalPointGlyphs;
    std::vector<Glyph> _numberPointGlyphs;
};

// The first index at which the ids of the pattern match those of the glyphs from
// there on, compared as far as both reach; the glyph count when there is none. An
// empty pattern matches at 0.
int FindGlyphCodes(const std::vector<Glyph>& glyphs, const std::vector<Glyph>& pattern);

// The text of a bound value: a string as it is, an int in decimal, floating point
// values with 16 significant digits.
template <class T>
struct FormatLexCast {
    std::string operator()(const T& value) const {
        std::ostringstream out;
        out.precision(16);
        out << value;
        return out.str();
    }
};

template <>
struct FormatLexCast<std::string> {
    std::string operator()(const std::string& value) const { return value; }
};

template <>
struct FormatLexCast<int> {
    std::string operator()(int value) const { return utils::ToString<int>(value); }
};

// A word or number whose text is a value held elsewhere; the value must outlive the
// word.
template <class Base, class T, class Format = FormatLexCast<T>>
class DynamicWord : public Base {
public:
    DynamicWord(FontInstance* font, Color color, const T* value, float letterSpacing)
        : Base(font, nullptr, 0, color, letterSpacing), _value(value), _last() {
        Assert(value != nullptr);
        if (_value != nullptr) {
            _last = *_value;
        }
        Reformat();
    }

    // True, with the glyphs made again, when the value differs from the one last
    // shown. A value that is not equal to itself (NaN) always counts as changed.
    bool Update() override {
        if (_value == nullptr || *_value == _last) {
            return false;
        }
        _last = *_value;
        Reformat();
        return true;
    }

    void Reformat() {
        _codePoints.clear();
        if (_value != nullptr) {
            _codePoints = DecodeText(Format()(_last));
        }
        std::vector<Glyph> glyphs;
        if (!_codePoints.empty() && this->_font != nullptr) {
            this->_font->ConvertToGlyphs(_codePoints.data(), static_cast<int>(_codePoints.size()),
                                         glyphs);
        }
        Base::SetGlyphs(glyphs);
    }

private:
    std::vector<uint32_t> _codePoints;
    const T* _value;
    T _last;
};

using DynamicString = DynamicWord<Word, std::string, FormatLexCast<std::string>>;
using DynamicInt = DynamicWord<Number, int, FormatLexCast<int>>;
using DynamicFloat = DynamicWord<Number, float, FormatLexCast<float>>;
using DynamicDouble = DynamicWord<Number, double, FormatLexCast<double>>;

}  // namespace freetype
