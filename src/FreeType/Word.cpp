// Words, numbers and number grouping (see FreeType/Word.h).
#include "FreeType/Word.h"

#include <string_view>

#include "Utils/Utf8.h"

namespace freetype {

// The output can be shorter than the text, because every malformed sequence is dropped. An
// embedded NUL byte still decodes to 0 and is kept.
std::vector<uint32_t> DecodeText(const std::string& text) {
    std::vector<uint32_t> codePoints;
    const std::string_view view(text);
    std::size_t pos = 0;
    while (pos < view.size()) {
        const std::size_t at = pos;
        const int c = Utf8::NextChar(view, pos);
        // The walker gives 0 for a malformed sequence; a real NUL byte stays.
        if (c != 0 || view[at] == '\0') {
            codePoints.push_back(static_cast<uint32_t>(c));
        }
    }
    return codePoints;
}

Word::Word(FontInstance* font, const uint32_t* codePoints, int count, Color color,
           float letterSpacing)
    : _font(font), _color(color), _letterSpacing(letterSpacing) {
    // With no code points, no text or no font, the word keeps an empty glyph list.
    if (count > 0 && codePoints != nullptr && font != nullptr) {
        font->ConvertToGlyphs(codePoints, count, _glyphs);
    }
}

Number::Number(FontInstance* font, const uint32_t* codePoints, int count, Color color,
               float letterSpacing)
    : Word(font, codePoints, count, color, letterSpacing) {}

Number::Number(FontInstance* font, const uint32_t* codePoints, int count, Color color, bool hasSign,
               float letterSpacing, int16_t firstEdge, int16_t lastEdge)
    : Word(font, codePoints, count, color, letterSpacing),
      _firstEdge(firstEdge),
      _lastEdge(lastEdge),
      _hasSign(hasSign) {}

// The grouped glyphs are built on first use. A number with no glyphs regroups to an empty list on
// each call.
const std::vector<Glyph>& Number::GetGlyphs() {
    if (_grouped.empty()) {
        Regroup();
    }
    return _grouped;
}

// Clearing the grouped copy makes the next GetGlyphs rebuild it from the new glyphs with the
// current format.
void Number::SetGlyphs(const std::vector<Glyph>& glyphs) {
    _glyphs = glyphs;
    _grouped.clear();
}

std::vector<Glyph> Number::Convert(const std::vector<uint32_t>& codePoints) const {
    std::vector<Glyph> glyphs;
    if (_font != nullptr && !codePoints.empty()) {
        _font->ConvertToGlyphs(codePoints.data(), static_cast<int>(codePoints.size()), glyphs);
    }
    return glyphs;
}

void Number::ApplyFormat(bool groupThousands, const std::vector<uint32_t>& thousandsSeparator,
                         const std::vector<uint32_t>& numberPoint,
                         const std::vector<uint32_t>& decimalPoint) {
    // An unchanged format converts no glyphs; it only builds the grouped glyphs if they are
    // missing.
    if (groupThousands == _grouping && thousandsSeparator == _thousandsSeparator &&
        numberPoint == _numberPoint && decimalPoint == _decimalPoint) {
        if (_grouped.empty()) {
            Regroup();
        }
        return;
    }
    // The separator glyphs follow the separator even while grouping is off, so that
    // switching grouping on with the same separator finds them made.
    if (thousandsSeparator != _thousandsSeparator || _separatorGlyphs.empty()) {
        _separatorGlyphs = Convert(thousandsSeparator);
    }
    for (Glyph& g : _separatorGlyphs) {
        g.noBreak = true;
    }
    if (decimalPoint != _decimalPoint || _decimalPointGlyphs.empty()) {
        _decimalPointGlyphs = Convert(decimalPoint);
    }
    for (Glyph& g : _decimalPointGlyphs) {
        g.noBreak = true;
    }
    // numberPoint is the point as it appears in the number's own glyphs and is only searched for.
    // decimalPoint is what replaces it in the output, so only the inserted glyphs (separators and
    // decimal point) are marked noBreak.
    if (numberPoint != _numberPoint || _numberPointGlyphs.empty()) {
        _numberPointGlyphs = Convert(numberPoint);
    }
    _grouping = groupThousands;
    _thousandsSeparator = thousandsSeparator;
    _numberPoint = numberPoint;
    _decimalPoint = decimalPoint;
    Regroup();
}

// Compares glyph indices only. Returns the first matching position, the size of glyphs when
// nothing matches, and 0 for an empty pattern.
int FindGlyphCodes(const std::vector<Glyph>& glyphs, const std::vector<Glyph>& pattern) {
    const int n = static_cast<int>(glyphs.size());
    if (pattern.empty()) {
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        bool match = true;
        for (size_t j = 0; j < pattern.size() && i + j < glyphs.size(); ++j) {
            if (glyphs[i + j].index != pattern[j].index) {
                match = false;
                break;
            }
        }
        if (match) {
            return i;
        }
    }
    return n;
}

// c is the position of the number point, or the glyph count when none is found. Separators go
// before each position g below c whose distance from c is a multiple of 3, never at position 0 and
// never right after a sign. "1234567.89" with "." gives c = 7 and separators before positions 1
// and 4, so it becomes "1,234,567", then the decimal point and "89". With a sign, "-123456.0"
// skips position 1 and becomes "-123,456". An empty number point makes c 0, so nothing is grouped.
void Number::Regroup() {
    _grouped.clear();
    const int n = static_cast<int>(_glyphs.size());
    if (n == 0) {
        return;
    }
    const int c = FindGlyphCodes(_glyphs, _numberPointGlyphs);
    const int pointLength = static_cast<int>(_numberPointGlyphs.size());
    for (int g = 0; g < n;) {
        // When c is 3 or less, as in "123.4", no separator is inserted.
        if (_grouping && c > 3 && g > 0 && g < c && !(_hasSign && g == 1) && (g - c % 3) % 3 == 0) {
            _grouped.insert(_grouped.end(), _separatorGlyphs.begin(), _separatorGlyphs.end());
        }
        if (g == c && pointLength > 0) {
            _grouped.insert(_grouped.end(), _decimalPointGlyphs.begin(), _decimalPointGlyphs.end());
            g += pointLength;
        } else {
            _grouped.push_back(_glyphs[g]);
            ++g;
        }
    }
}

}  // namespace freetype
