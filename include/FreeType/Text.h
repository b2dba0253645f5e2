// One rich text after markup: paragraph formats, words, numbers and inline objects
// inside a box, broken into lines and measured.
//
// The layout is a flat list of records: glyph runs that point into the words' glyph
// vectors, inline objects, line ends (with the line's width, ascent and descent) and
// paragraph marks. It is cached and dropped by every change of the items or the box
// and by dynamic words that change. Coordinates grow downwards: a line's baseline lies
// its ascent below the line's top.
//
// Main thread only. Depends on the words, inline objects, the font instance and the
// glyph measuring.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "FreeType/FontInstance.h"
#include "FreeType/Glyph.h"
#include "FreeType/InlinedObject.h"
#include "FreeType/Word.h"
#include "Utils/Color.h"

namespace freetype {

class CTextRenderCache;
struct GlyphQuadCache;

struct ParagraphFormat {
    // Lines are wrapped at the box width.
    bool wordWrap = true;
    // The decimal point as written in number texts.
    std::vector<uint32_t> numberPoint{'.'};
    std::string numberPointText = ".";
    bool groupThousands = true;
    std::vector<uint32_t> thousandsSeparator{' '};
    // Shown in place of numberPoint.
    std::vector<uint32_t> decimalPoint{'.'};
    // 0 breaks at break points, 1 anywhere inside runs.
    int wordBreak = 1;
    // 0 left, 1 right, 2 centre, 3 width (justified).
    int align = 0;
    // Extra space below every line.
    float lineInterval = 0.0f;
};

// The format in force where a text has none of its own: the defaults, centred.
const ParagraphFormat& DefaultParagraphFormat();

struct LayoutItem {
    enum Kind : int32_t { Object = 0, Run = 1, LineEnd = 2, Paragraph = 3 };

    // A run's or object's width; for a line end the width of the line's content.
    float width = 0.0f;
    // Line end: the space-led runs counted for the line.
    int32_t spaces = 0;
    // Edge classes of a run's first and last glyph: 1 no break, -1 space or tab,
    // 0 otherwise. 0 for objects, -1 for line ends and paragraph marks.
    int16_t firstEdge = 0;
    int16_t lastEdge = 0;
    int32_t kind = Run;
    FontInstance* font = nullptr;             // run
    InlinedObject* object = nullptr;          // object
    const ParagraphFormat* format = nullptr;  // paragraph mark
    const Glyph* glyphs = nullptr;            // run: its first glyph
    int32_t count = 0;                        // run: its number of glyphs
    float ascent = 0.0f;                      // line end
    float descent = 0.0f;                     // line end
    Color color;                              // run: the word's colour
    float letterSpacing = 0.0f;               // run
};

// Drops the leading space and tab glyphs of a run and measures the rest again.
void TrimLeadingSpaces(LayoutItem& run);

// The box of a measured text.
struct TextBox {
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class Text {
public:
    enum ItemKind { ParagraphItem = 0, NumberItem = 1, WordItem = 2, ObjectItem = 3 };

    explicit Text(float scale = 1.0f);
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Appends an item, taking ownership; every append drops the layout.
    void PushFormat(ParagraphFormat* format);
    void AddTextRun(Word* word);
    void AddNumber(Number* number);
    void AddInlineObject(InlinedObject* object);
    // The format of the last appended paragraph item, else the default.
    const ParagraphFormat& GetFormat() const { return *_currentFormat; }

    float GetLeft() const { return _left; }
    float GetTop() const { return _top; }
    float GetRight() const { return _right; }
    float GetBottom() const { return _bottom; }
    // A new value drops the layout; the present value keeps it.
    void SetLeft(float value);
    void SetTop(float value);
    void SetRight(float value);
    void SetBottom(float value);
    float GetScale() const { return _scale; }

    // Updates dynamic words and numbers; drops the layout when any changed.
    void RefreshDynamicWords();
    // Refreshes, then lays out at the box width when there is no layout.
    const std::vector<LayoutItem>& GetLayout();
    // As GetLayout; true when it laid out now.
    bool EnsureLayout();
    // Appends the layout for the wrap width to the vector; returns the total height.
    float Layout(float wrapWidth, std::vector<LayoutItem>& out);
    // Refreshes and lays out for the wrap width into a temporary vector (the cached
    // layout is untouched); the box of the lines as aligned.
    TextBox Measure(float wrapWidth);

    // An off-screen copy of the drawn text, kept by the text; null when the text
    // is drawn glyph by glyph.
    void SetRenderCache(CTextRenderCache* cache);
    CTextRenderCache* GetRenderCache() const;

    // Counts the layouts made: a new value means the glyphs may have moved.
    uint32_t GetLayoutStamp() const { return _layoutStamp; }
    // The glyph quads of the last draw, kept by the renderer to draw an unchanged
    // text again; made on first use.
    GlyphQuadCache& GetGlyphQuadCache();

private:
    struct Item {
        ItemKind kind;
        std::unique_ptr<ParagraphFormat> format;
        std::unique_ptr<Word> word;  // a Number for NumberItem
        std::unique_ptr<InlinedObject> object;
    };
    class Builder;

    void SetEdge(float& edge, float value);
    TextBox MeasureNow(float wrapWidth);

    float _left = 0.0f;
    float _top = 0.0f;
    float _right = 0.0f;
    float _bottom = 0.0f;
    float _scale;
    std::vector<Item> _items;
    std::vector<LayoutItem> _layout;
    const ParagraphFormat* _currentFormat;
    boost::intrusive_ptr<CTextRenderCache> _renderCache;
    std::unique_ptr<GlyphQuadCache> _glyphQuads;
    uint32_t _layoutStamp = 0;
    // The last measurement, valid until the items or dynamic words change.
    bool _measured = false;
    float _measuredWrap = 0.0f;
    TextBox _measuredBox;
};

}  // namespace freetype
