// Text content, line breaking and measuring (see FreeType/Text.h).
#include "FreeType/Text.h"

#include "FreeType/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "FreeType/MeasureGlyphs.h"

namespace freetype {

namespace {

// The descent of a line that holds no glyph yet.
constexpr float kNoDescent = -1e31f;

// Edge classes decide where WrapAtBreaks may break. A break between two records is allowed only
// when their summed classes are at most 0. Two ordinary runs (0 + 0) may break, a no-break glyph
// next to an ordinary one (1 + 0) may not, and a no-break glyph next to a space (1 - 1) may.
int16_t EdgeClass(const Glyph& g) {
    if (g.noBreak) {
        return 1;
    }
    if (g.index == USERGLYPH_SPACE || g.index == USERGLYPH_TAB) {
        return -1;
    }
    return 0;
}

bool IsBreakGlyph(const Glyph& g) {
    // A space marked no-break is not a break position. Tab, soft hyphen and newline always are.
    return (g.index == USERGLYPH_SPACE && !g.noBreak) || g.index == USERGLYPH_TAB ||
           g.index == USERGLYPH_SHY || g.index == USERGLYPH_NEWLINE;
}

float RunWidth(const LayoutItem& run) {
    return MeasureGlyphs(run.font, run.glyphs, run.count, run.letterSpacing);
}

// Whether the overflow of a line is worth a break: computed in single precision,
// compared with a tolerance.
bool Overflows(float lineWidth, float width, float wrapWidth) {
    const float overflow = lineWidth + width - wrapWidth;
    // The 0.1 tolerance keeps float rounding from wrapping a line that fits exactly.
    return static_cast<double>(overflow) > 0.1;
}

}  // namespace

const ParagraphFormat& DefaultParagraphFormat() {
    static const ParagraphFormat format = [] {
        ParagraphFormat f;
        // Align 2 is centred, as MeasureNow reads it.
        f.align = 2;
        return f;
    }();
    return format;
}

void TrimLeadingSpaces(LayoutItem& run) {
    int n = 0;
    // Leading spaces and tabs are dropped, and the width and first edge are recomputed. A run of
    // nothing but spaces is left with count 0 and first edge 0.
    while (n < run.count &&
           (run.glyphs[n].index == USERGLYPH_SPACE || run.glyphs[n].index == USERGLYPH_TAB)) {
        ++n;
    }
    if (n > 0) {
        run.glyphs += n;
        run.count -= n;
        run.width = RunWidth(run);
        run.firstEdge = run.count > 0 ? EdgeClass(run.glyphs[0]) : 0;
    }
}

// The state of one layout pass.
class Text::Builder {
public:
    Builder(float wrapWidth, std::vector<LayoutItem>& out) : W(wrapWidth), out(out) {}

    void Paragraph(const ParagraphFormat* format) {
        // The previous paragraph's last line is closed before the paragraph record, so that record
        // always starts a new line.
        if (!lineEmpty) {
            CloseLine(out.size(), ascent, descent);
        }
        ascent = runAscent = 0.0f;
        // Only a paragraph resets the run maxima. Within a paragraph they stay the largest seen
        // over all its runs.
        descent = runDescent = kNoDescent;
        fmt = *format;
        LayoutItem item;
        item.kind = LayoutItem::Paragraph;
        // The -1 edges let a break be taken next to a paragraph record. WrapAtBreaks never breaks
        // there anyway.
        item.firstEdge = item.lastEdge = -1;
        item.format = format;
        out.push_back(item);
    }

    void Object(InlinedObject* object) {
        float w = 0.0f;
        float h = 0.0f;
        object->GetSize(w, h);
        // A taller object raises the line's ascent. Its height never adds to the descent.
        if (h > ascent) {
            ascent = runAscent = h;
        }
        LayoutItem item;
        item.kind = LayoutItem::Object;
        item.width = w;
        item.object = object;
        out.push_back(item);
        if (fmt.wordWrap) {
            Wrap();
        }
        // Read after Wrap, which may have closed a line and reset the descent through CloseLine's
        // reference.
        descent = runDescent;
        lineWidth += out.back().width;
        lineEmpty = false;
    }

    void AddNumber(Number* number) {
        // The format is applied before the glyphs are read, because separators and points change
        // them.
        number->ApplyFormat(fmt.groupThousands, fmt.thousandsSeparator, fmt.numberPoint,
                            fmt.decimalPoint);
        const std::vector<Glyph>& glyphs = number->GetGlyphs();
        if (glyphs.empty()) {
            return;
        }
        LayoutItem run = MakeRun(*number, glyphs, 0, static_cast<int>(glyphs.size()));
        // A number supplies its own edges in place of the ones derived from its first and last
        // glyphs.
        run.firstEdge = number->GetFirstEdge();
        run.lastEdge = number->GetLastEdge();
        AppendRun(run);
    }

    void AddWord(Word* word) {
        const std::vector<Glyph>& glyphs = word->GetGlyphs();
        const int n = static_cast<int>(glyphs.size());
        int s = 0;
        // A word is cut before each break glyph, so each break glyph leads its run. Example: "ab
        // cd" gives the runs "ab" and " cd". The space leading the second run is what
        // TrimLeadingSpaces removes and what justification counts.
        for (int i = 0; i < n; ++i) {
            if (!IsBreakGlyph(glyphs[i])) {
                continue;
            }
            if (i > s) {
                AppendRun(MakeRun(*word, glyphs, s, i));
                s = i;
            }
            // A newline closes the line after the runs before it. The newline glyph itself is
            // dropped (s = i + 1). A line holding no glyph gets a descent of 0.
            if (glyphs[i].index == USERGLYPH_NEWLINE) {
                if (descent == kNoDescent) {
                    descent = runDescent = 0.0f;
                }
                CloseLine(out.size(), ascent, descent);
                s = i + 1;
            }
        }
        if (n > s) {
            AppendRun(MakeRun(*word, glyphs, s, n));
        }
    }

    float Finish() {
        // Closes the last line only if anything was laid out. The height is the sum of ascent +
        // descent over every closed line.
        if (!out.empty()) {
            CloseLine(out.size(), ascent, descent);
        }
        return height;
    }

private:
    LayoutItem MakeRun(Word& word, const std::vector<Glyph>& glyphs, int a, int b) {
        LayoutItem run;
        run.kind = LayoutItem::Run;
        run.font = word.GetFont();
        run.color = word.GetColor();
        run.letterSpacing = word.GetLetterSpacing();
        run.glyphs = glyphs.data() + a;
        run.count = b - a;
        run.width = RunWidth(run);
        run.firstEdge = EdgeClass(glyphs[a]);
        run.lastEdge = EdgeClass(glyphs[b - 1]);
        if (run.font != nullptr) {
            const float top = run.font->GetBoundingTop();
            runAscent = std::max(runAscent, top);
            // Descent is the font's line height plus the paragraph's line interval, minus the part
            // above the baseline.
            runDescent = std::max(runDescent, run.font->GetLineHeight() + fmt.lineInterval - top);
        }
        if (glyphs[a].index == USERGLYPH_SPACE) {
            // Counts runs that begin with a space, for width alignment.
            ++spaces;
        }
        return run;
    }

    void AppendRun(const LayoutItem& run) {
        // Wrap inspects `out.back()` as the new record while `lineWidth` still leaves it out. The
        // width is read again afterwards because a split may have replaced the record with its
        // tail.
        out.push_back(run);
        if (fmt.wordWrap) {
            Wrap();
        }
        lineWidth += out.back().width;
        lineEmpty = false;
        ascent = runAscent;
        descent = runDescent;
    }

    // Inserts a line end at the position and starts an empty line.
    void CloseLine(size_t at, float lineAscent, float& lineDescent) {
        // A line still at kNoDescent gets 0. The reference writes this back into the caller's
        // variable as well.
        if (lineDescent == kNoDescent) {
            lineDescent = 0.0f;
        }
        LayoutItem end;
        end.kind = LayoutItem::LineEnd;
        end.firstEdge = end.lastEdge = -1;
        end.width = lineWidth;
        end.spaces = spaces;
        end.ascent = lineAscent;
        end.descent = lineDescent;
        // The end record is inserted at `at`, which is in the middle of `out` when a break is
        // taken before earlier records.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), end);
        height += lineAscent + lineDescent;
        lineEmpty = true;
        spaces = 0;
        lineWidth = 0.0f;
    }

    void Wrap() {
        // wordBreak 1 (break-all) splits runs anywhere. Any other value breaks only at break
        // positions.
        if (fmt.wordBreak == 1) {
            WrapAnywhere();
        } else {
            WrapAtBreaks();
        }
    }

    // Breaks before the last break position of the line that leaves the line short
    // enough; a line without one stays too wide.
    void WrapAtBreaks() {
        if (lineEmpty || !Overflows(lineWidth, out.back().width, W)) {
            return;
        }
        const size_t r = out.size() - 1;
        // Scans back from the new record itself (ci = r). A break before the new record is tried
        // first, then earlier ones.
        for (size_t ci = r; ci >= 1; --ci) {
            LayoutItem& c = out[ci];
            LayoutItem& p = out[ci - 1];
            // Never break before the first record of a line: that would leave an empty
            // line and the same overflow below it.
            if (c.kind == LayoutItem::LineEnd || c.kind == LayoutItem::Paragraph ||
                p.kind == LayoutItem::LineEnd || p.kind == LayoutItem::Paragraph) {
                return;
            }
            if (c.firstEdge + p.lastEdge > 0) {
                continue;
            }
            float before = lineWidth;
            // Subtracts the records between ci and the new one, because `lineWidth` does not hold
            // the new one yet. Example: widths 40, 30, 30 and a new run give 100 at ci = r and 70
            // at ci = r - 1.
            for (size_t k = ci; k < r; ++k) {
                before -= out[k].width;
            }
            if (c.kind == LayoutItem::Run && p.kind == LayoutItem::Run && c.count > 0 &&
                c.glyphs[0].index == USERGLYPH_SHY) {
                float hyphen = 0.0f;
                if (p.font != nullptr) {
                    hyphen = std::trunc(
                        p.font->GetGlyphAdvance(Glyph(p.font->GetHyphenGlyphIndex(), false)));
                }
                // A soft hyphen break is taken only if the line, with a hyphen added, fits.
                // Otherwise an earlier break is tried.
                if (static_cast<double>(before + hyphen - W) > 0.1) {
                    continue;
                }
                // The soft hyphen joins the end of the line, where it is drawn as a
                // hyphen; only when it follows p in the same glyph vector. The line is
                // measured as it is drawn: p's letter spacing, then the hyphen, so
                // that a text laid out again within its measured width keeps this
                // break.
                if (p.glyphs + p.count == c.glyphs) {
                    ++p.count;
                    if (p.font != nullptr) {
                        const float drawn =
                            p.letterSpacing +
                            p.font->GetGlyphAdvance(Glyph(p.font->GetHyphenGlyphIndex(), false));
                        p.width += drawn;
                        before += drawn;
                    }
                }
            }
            if (c.kind == LayoutItem::Run) {
                // The next line must not start with the spaces that stood at the break.
                TrimLeadingSpaces(c);
            }
            // The closed line ends before c.
            lineWidth = before;
            CloseLine(ci, runAscent, runDescent);
            float rest = 0.0f;
            // After the insert, c sits at ci + 1. The new line's width sums c up to, but not
            // including, the new record, which AppendRun adds afterwards.
            for (size_t k = ci + 1; k < out.size() - 1; ++k) {
                rest += out[k].width;
            }
            lineWidth = rest;
            return;
        }
    }

    // Splits runs at the last glyph that fits. A run whose first glyph does not fit
    // an empty line keeps that glyph and overflows, so that the splitting ends.
    void WrapAnywhere() {
        if (out.back().kind != LayoutItem::Run) {
            // In break-all mode, an object or paragraph record always starts a new line when the
            // line already holds something, whether it fits or not.
            if (!lineEmpty) {
                CloseLine(out.size() - 1, runAscent, runDescent);
            }
            return;
        }
        bool firstOnLine = lineEmpty;
        while (Overflows(lineWidth, out.back().width, W)) {
            LayoutItem& run = out.back();
            int lo = 0;
            int hi = run.count;
            // Binary search for the number of glyphs whose prefix fits, with a plain comparison
            // and no tolerance. Example: W 100, empty line, advances of 30 give prefixes 30, 60,
            // 90, 120, so n = 3.
            while (hi > lo) {
                const int mid = (lo + hi) / 2;
                const float w = MeasureGlyphs(run.font, run.glyphs, mid + 1, run.letterSpacing);
                if (lineWidth + w > W) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            int n = lo;
            if (n == 0 && firstOnLine) {
                n = 1;
            }
            // The whole run fits by the glyph test, so nothing is split.
            if (n >= run.count) {
                return;
            }
            if (n == 0) {
                // Nothing of the run fits after what the line holds: the whole run
                // starts the next line.
                CloseLine(out.size() - 1, runAscent, runDescent);
                firstOnLine = true;
                continue;
            }
            // The head stays on this line and the tail becomes the next record after the line end.
            // The loop then tests the tail against an empty line.
            LayoutItem tail = run;
            tail.glyphs += n;
            tail.count -= n;
            tail.width = RunWidth(tail);
            tail.firstEdge = EdgeClass(tail.glyphs[0]);
            run.count = n;
            run.width = RunWidth(run);
            run.lastEdge = EdgeClass(run.glyphs[n - 1]);
            // The head's width is added first, so the line end records it. CloseLine then resets
            // the width to 0.
            lineWidth += run.width;
            CloseLine(out.size(), runAscent, runDescent);
            out.push_back(tail);
            firstOnLine = true;
        }
    }

    // The wrap width is fixed for the pass. `out` is the caller's vector, which receives the
    // layout records.
    const float W;
    std::vector<LayoutItem>& out;
    ParagraphFormat fmt = DefaultParagraphFormat();
    float lineWidth = 0.0f;
    float ascent = 0.0f;
    float descent = kNoDescent;
    float runAscent = 0.0f;
    float runDescent = kNoDescent;
    float height = 0.0f;
    int spaces = 0;
    bool lineEmpty = true;
};

Text::Text(float scale) : _scale(scale), _currentFormat(&DefaultParagraphFormat()) {}

Text::~Text() = default;

void Text::PushFormat(ParagraphFormat* format) {
    // The text owns the format, and `_currentFormat` points into it for later paragraph elements.
    Item item{ParagraphItem, std::unique_ptr<ParagraphFormat>(format), nullptr, nullptr};
    _items.push_back(std::move(item));
    _currentFormat = format;
    // Any change to the content drops both the layout and the measured box.
    _layout.clear();
    _measured = false;
}

void Text::AddTextRun(Word* word) {
    Item item{WordItem, nullptr, std::unique_ptr<Word>(word), nullptr};
    _items.push_back(std::move(item));
    _layout.clear();
    _measured = false;
}

void Text::AddNumber(Number* number) {
    Item item{NumberItem, nullptr, std::unique_ptr<Word>(number), nullptr};
    _items.push_back(std::move(item));
    _layout.clear();
    _measured = false;
}

void Text::AddInlineObject(InlinedObject* object) {
    Item item{ObjectItem, nullptr, nullptr, std::unique_ptr<InlinedObject>(object)};
    _items.push_back(std::move(item));
    _layout.clear();
    _measured = false;
}

void Text::SetEdge(float& edge, float value) {
    // Only a changed value drops the layout, so setting the same edge again keeps it.
    if (edge != value) {
        edge = value;
        _layout.clear();
    }
}

void Text::SetLeft(float value) {
    SetEdge(_left, value);
}
void Text::SetTop(float value) {
    SetEdge(_top, value);
}
void Text::SetRight(float value) {
    SetEdge(_right, value);
}
void Text::SetBottom(float value) {
    SetEdge(_bottom, value);
}

void Text::RefreshDynamicWords() {
    // Numbers are formatted with the paragraph format in force where they stand. That format is
    // tracked by walking the items in order.
    const ParagraphFormat* fmt = &DefaultParagraphFormat();
    bool changed = false;
    for (Item& item : _items) {
        switch (item.kind) {
            case ParagraphItem:
                fmt = item.format.get();
                break;
            case NumberItem: {
                Number* number = static_cast<Number*>(item.word.get());
                number->ApplyFormat(fmt->groupThousands, fmt->thousandsSeparator, fmt->numberPoint,
                                    fmt->decimalPoint);
                // `Update` comes first in the `||`, so every item is updated even after a change
                // has been found.
                changed = number->Update() || changed;
                break;
            }
            case WordItem:
                changed = item.word->Update() || changed;
                break;
            case ObjectItem:
                break;
        }
    }
    if (changed) {
        _layout.clear();
        _measured = false;
    }
}

const std::vector<LayoutItem>& Text::GetLayout() {
    EnsureLayout();
    return _layout;
}

bool Text::EnsureLayout() {
    // Refreshing first means a changed live value clears the layout before the check. Returns true
    // only when a new layout was built.
    RefreshDynamicWords();
    if (!_layout.empty()) {
        return false;
    }
    // The wrap width is the distance between the left and right edges.
    Layout(_right - _left, _layout);
    return true;
}

float Text::Layout(float wrapWidth, std::vector<LayoutItem>& out) {
    out.reserve(out.size() + 64);
    Builder builder(wrapWidth, out);
    for (Item& item : _items) {
        switch (item.kind) {
            case ParagraphItem:
                builder.Paragraph(item.format.get());
                break;
            case ObjectItem:
                builder.Object(item.object.get());
                break;
            case NumberItem:
                builder.AddNumber(static_cast<Number*>(item.word.get()));
                break;
            case WordItem:
                builder.AddWord(item.word.get());
                break;
        }
    }
    return builder.Finish();
}

TextBox Text::Measure(float wrapWidth) {
    RefreshDynamicWords();
    // Texts are measured before every draw; the box changes only with the items
    // and the wrap width.
    if (_measured && _measuredWrap == wrapWidth) {
        return _measuredBox;
    }
    const TextBox box = MeasureNow(wrapWidth);
    _measured = true;
    _measuredWrap = wrapWidth;
    _measuredBox = box;
    return box;
}

TextBox Text::MeasureNow(float wrapWidth) {
    std::vector<LayoutItem> layout;
    const float height = Layout(wrapWidth, layout);
    float minStart = wrapWidth;
    float maxEnd = 0.0f;
    // Lines before any paragraph record use the default alignment, which is centred.
    int align = DefaultParagraphFormat().align;
    for (size_t i = 0; i < layout.size(); ++i) {
        const LayoutItem& item = layout[i];
        if (item.kind == LayoutItem::Paragraph) {
            align = item.format->align;
            continue;
        }
        if (item.kind != LayoutItem::LineEnd) {
            continue;
        }
        const float w = item.width;
        float x = 0.0f;
        if (align == 1) {
            x = wrapWidth - w;
        } else if (align == 2) {
            // Example: wrap width 200 and line width 120 give x = 40 when centred, and x = 80 when
            // aligned right.
            x = (wrapWidth - w) * 0.5f;
        }
        float extra = 0.0f;
        // Justified lines spread the spare width over their space-led runs, rounded down. The last
        // line of a paragraph and the final line are not stretched. Example: 200 - 170 over 4
        // spaces gives 7 each.
        if (align == 3 && item.spaces >= 1 && i + 1 < layout.size() &&
            layout[i + 1].kind != LayoutItem::Paragraph) {
            extra = std::floor((wrapWidth - w) / static_cast<float>(item.spaces));
        }
        minStart = std::min(minStart, x);
        // Walks back over the line's records to the previous line end or paragraph. The sum of
        // their widths and extras gives the line's right end.
        for (size_t k = i; k-- > 0;) {
            const LayoutItem& r = layout[k];
            if (r.kind == LayoutItem::LineEnd || r.kind == LayoutItem::Paragraph) {
                break;
            }
            x += r.width;
            if (r.kind == LayoutItem::Run && r.count > 0 && r.glyphs[0].index == USERGLYPH_SPACE) {
                x += extra;
            }
        }
        maxEnd = std::max(maxEnd, x);
    }
    TextBox box;
    box.top = _top;
    // The box starts at the leftmost line start and spans to the rightmost line end. Its height is
    // the summed line heights.
    box.left = _left + minStart;
    box.width = maxEnd - minStart;
    box.height = height;
    return box;
}

void Text::SetRenderCache(CTextRenderCache* cache) {
    _renderCache = cache;
}

CTextRenderCache* Text::GetRenderCache() const {
    return _renderCache.get();
}

}  // namespace freetype
