// Text renderer: glyph quads from the atlas into a sprite batch, inline objects, and
// glyph positions. Depends on the layout, the glyph atlas, the sprite batch, the
// render device and the checks.
#include "FreeType/TextRenderer.h"

#include <cmath>

#include "FreeType/FontGlyphAtlasTexture.h"
#include "PixelType.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Target.h"
#include "Utils/Checks.h"
#include "Utils/FRect.h"

namespace freetype {

// Rounds half up to a whole pixel by adding 0.5 before the floor: 2.5 gives 3, 2.4 gives 2 and
// -2.5 gives -2.
float SnapToPixel(float value) {
    return std::floor(value + 0.5f);
}

TextRendererBase::TextRendererBase(Render::SpriteBatch* batch, FontGlyphAtlasTexture* atlas)
    : _batch(batch), _atlas(atlas) {}

// Takes its batch from SpriteBatch::Reusable() as a plain pointer rather than holding one of its
// own.
TextRenderer::TextRenderer(FontGlyphAtlasTexture* atlas)
    : TextRendererBase(Render::SpriteBatch::Reusable().get(), atlas) {}

const std::vector<LayoutItem>& TextRendererBase::GetLayout(Text& text) {
    return text.GetLayout();
}

// Wraps one Render in Begin and End in InOrder mode, so the text's quads are queued and then drawn
// by End. RenderInBatch leaves Begin and End to a caller whose batch is already open.
void TextRendererBase::RenderBatch(Text& text, const Color& color) {
    _batch->Begin(Render::SpriteSortMode::InOrder, 0);
    Render(text, color);
    _batch->End();
}

void TextRendererBase::RenderInBatch(Text& text, const Color& color) {
    Render(text, color);
}

// Frees the render target only while a device still exists. With no device, the target is left
// alone.
CTextRenderCache::~CTextRenderCache() {
    if (target && Render::device)
        Render::device->DeleteRenderTarget(target);
}

void TextRendererBase::CreateTarget(CTextRenderCache& cache, const TextBox& box) {
    // The target is the rounded box plus a 2-pixel margin on each side. A box 100.4 by 20.6 at
    // (10, 5) gives 104 by 25 pixels with its corner at (8, 3).
    cache.width = static_cast<int32_t>(std::floor(box.width + 0.5f) + 4);
    cache.height = static_cast<int32_t>(std::floor(box.height + 0.5f) + 4);
    cache.x = box.left - 2.0f;
    cache.y = box.top - 2.0f;
    Render::TargetDescription description;
    description.format = EnginePixelType::RGBA8888;
    cache.target = Render::device->CreateRenderTarget(cache.width, cache.height, description);
}

// A text without a render cache goes through the glyph-quad cache. A text with one is drawn into
// its own target, which is redrawn only when the layout changes or no target exists yet, and is
// then shown as a single tinted quad.
void TextRendererBase::Render(Text& text, const Color& color) {
    CTextRenderCache* cache = text.GetRenderCache();
    if (!cache) {
        RenderLinesCached(text, color);
        return;
    }
    Render::RenderDeviceInterface& device = *Render::device;
    // A cache attached to a text that was laid out before has no target yet: it is
    // made and filled now rather than bound empty.
    if (text.EnsureLayout() || !cache->target) {
        const TextBox box = text.Measure(text.GetRight() - text.GetLeft());
        // The target only grows: a new box no larger than the old target reuses it.
        if (cache->target && (box.width > cache->width || box.height > cache->height)) {
            device.DeleteRenderTarget(cache->target);
            CreateTarget(*cache, box);
        } else if (!cache->target) {
            CreateTarget(*cache, box);
        }
        // Creating the target can fail, and the text is then not drawn at all.
        if (!cache->target)
            return;
        // Quads already queued must reach the current target before the device switches to the
        // cache's target.
        _batch->Flush();
        device.BeginRenderTo(cache->target);
        device.Clear(Color(0, 0, 0, 0));
        device.PushMatrix();
        device.LoadIdentity();
        // Translating first and then scaling maps a screen y to height minus y, so the text lands
        // flipped inside the target. The quad below samples it with v running from 1 to 0, which
        // flips it back.
        device.Scale(1.0f, -1.0f, 1.0f);
        device.Translate(
            math::Vector3(-SnapToPixel(cache->x), -static_cast<float>(cache->height), 0.0f));
        // The glyphs are drawn in the default Color. The caller's color tints the finished image
        // below as the device's current color, so a change of color alone needs no redraw.
        RenderLines(text, Color());
        // Flushes again so the text's quads are drawn into the target before it is unbound.
        _batch->Flush();
        device.PopMatrix();
        device.EndRenderTo();
    }
    // The device color is restored afterwards so that later drawing is not tinted.
    const Color saved = device.GetCurrentColor();
    cache->target->Bind(0, 0);
    device.SetCurrentColor(color);
    device.PushMatrix();
    device.Translate(math::Vector3(SnapToPixel(cache->x), 0.0f, 0.0f));
    // Draws one quad the size of the target, placed at the snapped left edge of the cache.
    Render::DrawQuad(0.0f, 0.0f, static_cast<float>(cache->width),
                     static_cast<float>(cache->height), FRect(0.0f, 1.0f, 1.0f, 0.0f));
    device.PopMatrix();
    device.SetCurrentColor(saved);
}

namespace {

bool IsSpaceLike(uint32_t index) {
    // A tab is drawn as it is measured: one space width.
    return index == USERGLYPH_SPACE || index == USERGLYPH_TAB;
}

// The pen's start of a line and the extra width of every space-led run in a
// justified line. `floorCentre` gives the position pass its floored centring.
void LineStart(const Text& text, const ParagraphFormat& format, const LayoutItem& lineEnd,
               bool followedByText, bool floorCentre, float& x, float& extra) {
    const float left = text.GetLeft(), right = text.GetRight();
    x = left;
    extra = 0.0f;
    // Align 1 puts the line's end at the right edge, and 2 centres the line. Align 3 keeps it at
    // the left and spreads the spare width over its spaces; any other value leaves it at the left.
    // With left 0, right 100 and a 61-wide line, align 1 starts at 39 and align 2 at 19.5, or at
    // 19 with floorCentre.
    switch (format.align) {
        case 1:
            x = right - lineEnd.width;
            break;
        case 2:
            x = floorCentre ? std::floor((right + left - lineEnd.width) * 0.5f)
                            : left + (right - left - lineEnd.width) * 0.5f;
            break;
        case 3:
            // Only a line followed by a record other than a Paragraph is spread, so a paragraph's
            // last line keeps its natural spacing. With 4 spaces and 40 spare pixels, each
            // space-led run moves 10 pixels further.
            if (lineEnd.spaces >= 1 && followedByText)
                extra = std::floor((right - left - lineEnd.width) / lineEnd.spaces);
            break;
        default:
            break;
    }
}

// Only runs whose first glyph is a space or a tab get the justification extra.
bool RunStartsWithSpace(const LayoutItem& run) {
    return run.count > 0 && IsSpaceLike(run.glyphs[0].index);
}

// Walks the lines of a layout. For every line end it calls
// line(first, end, x, extra, baseline) with the line's records [first, end), the
// pen's start, the extra width of space-led runs and the baseline, which the call
// may move; the next line starts below the baseline it leaves.
template <typename LineFn>
void ForEachLine(const Text& text, const std::vector<LayoutItem>& records, bool floorCentre,
                 LineFn line) {
    // A line's baseline is its top plus the line end's ascent, and the next line's top is that
    // baseline plus its descent. A line with ascent 12 and descent 4 that starts at y 0 has its
    // baseline at 12, and the next line begins at 16.
    float y = text.GetTop();
    // The format lasts until a Paragraph record that carries a format replaces it. A Paragraph
    // record without a format keeps the current one.
    ParagraphFormat format = DefaultParagraphFormat();
    size_t lineStart = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const LayoutItem& record = records[i];
        if (record.kind == LayoutItem::Paragraph) {
            if (record.format)
                format = *record.format;
            continue;
        }
        if (record.kind != LayoutItem::LineEnd)
            continue;
        float baseline = y + record.ascent;
        // followed is false for the last line end and for a line end directly before a Paragraph
        // record.
        const bool followed =
            i + 1 < records.size() && records[i + 1].kind != LayoutItem::Paragraph;
        float x, extra;
        LineStart(text, format, record, followed, floorCentre, x, extra);
        line(lineStart, i, x, extra, baseline);
        // Uses the baseline as the callback left it, so a run's vertical advance moves every later
        // line.
        y = baseline + record.descent;
        lineStart = i + 1;
    }
}

}  // namespace

// A missed glyph flushes the batch, empties the atlas and tries once more, and the result can
// still be null. The flush draws the queued quads while their atlas texels still exist. The record
// is marked broken because its earlier vertices point at texels that the reset dropped.
const AtlasGlyph* TextRendererBase::LookupGlyph(FontInstance* font, Glyph glyph) {
    const AtlasGlyph* entry = _atlas->GetGlyph(font, glyph);
    if (!entry) {
        _recordBroken = true;
        _batch->Flush();
        _atlas->Reset();
        entry = _atlas->GetGlyph(font, glyph);
    }
    return entry;
}

// The recorded vertices are replayed only while every input that shaped them is unchanged: layout
// stamp, atlas generation, color, blend mode, shader and atlas texture. Otherwise the text is
// drawn afresh and its quads are recorded again.
void TextRendererBase::RenderLinesCached(Text& text, const Color& color) {
    GetLayout(text);  // refreshes dynamic words and lays out when needed
    GlyphQuadCache& cache = text.GetGlyphQuadCache();
    Render::Texture* texture = _atlas->GetTexture();
    const BlendMode blend = Render::device->GetBlendMode();
    Render::ShaderProgram* shader = Render::device->GetSpecShader();
    if (cache.valid && cache.layoutStamp == text.GetLayoutStamp() &&
        cache.atlasGeneration == _atlas->GetGeneration() && cache.color == color &&
        cache.blend == blend && cache.shader == shader && cache.texture == texture) {
        // RenderGlyphs records four vertices per glyph, so the count passed is the number of
        // quads.
        _batch->DrawVertices(texture, shader, blend, cache.vertices.data(),
                             cache.vertices.size() / 4);
        return;
    }
    cache.valid = false;
    cache.vertices.clear();
    _record = &cache.vertices;
    _recordBroken = false;
    // The generation is taken before drawing. If the atlas changes during the draw, the recorded
    // vertices are discarded, and the next call draws the text afresh.
    const uint32_t generation = _atlas->GetGeneration();
    RenderLines(text, color);
    _record = nullptr;
    // A broken record (from an inline object, an atlas reset or a missing glyph) leaves the cache
    // invalid, so such a text is redrawn every time.
    if (_recordBroken || generation != _atlas->GetGeneration()) {
        cache.vertices.clear();
        return;
    }
    cache.valid = true;
    cache.layoutStamp = text.GetLayoutStamp();
    cache.atlasGeneration = generation;
    cache.color = color;
    cache.blend = blend;
    cache.shader = shader;
    cache.texture = texture;
}

// Runs are drawn in order with a pen x that each run carries forward. An object flushes the batch,
// draws itself at the snapped pen position and then moves the pen by its width.
void TextRendererBase::RenderLines(Text& text, const Color& color) {
    const std::vector<LayoutItem>& records = GetLayout(text);
    ForEachLine(text, records, false,
                [&](size_t first, size_t end, float x, float extra, float& baseline) {
                    for (size_t j = first; j < end; ++j) {
                        const LayoutItem& item = records[j];
                        if (item.kind == LayoutItem::Run) {
                            if (RunStartsWithSpace(item))
                                x += extra;
                            // RenderGlyphs moves this x and baseline, so the next run starts where
                            // this one ended.
                            RenderGlyphs(item.font, item.glyphs, item.count, color, x, baseline,
                                         item.letterSpacing);
                        } else if (item.kind == LayoutItem::Object && item.object) {
                            // Objects draw themselves at once: what was queued before
                            // them goes first.
                            _recordBroken = true;
                            _batch->Flush();
                            // The object's drawing is not in the vertex record, which is why the
                            // record was marked broken: a replay would leave the object out.
                            item.object->Draw(SnapToPixel(x), SnapToPixel(baseline), color);
                            x += item.width;
                        }
                    }
                });
}

// x and y are the caller's pen, and each glyph moves them by its advance, with letterSpacing added
// to x. A run without a font draws nothing and leaves the pen where it was.
void TextRendererBase::RenderGlyphs(FontInstance* font, const Glyph* glyphs, int count,
                                    const Color& color, float& x, float& y, float letterSpacing) {
    if (!font)
        return;
    Render::Texture* texture = _atlas->GetTexture();
    const BlendMode blend = Render::device->GetBlendMode();
    for (int i = 0; i < count; ++i) {
        Glyph g = glyphs[i];
        // A soft hyphen as the last glyph of a run is shown as the font's hyphen. Anywhere else it
        // takes no space, like a zero-width joiner.
        if (i == count - 1 && g.index == USERGLYPH_SHY)
            g = Glyph(font->GetHyphenGlyphIndex(), false);
        if (IsSpaceLike(g.index)) {
            x += font->GetSpaceWidth();
            continue;
        }
        if (g.index == USERGLYPH_SHY || g.index == USERGLYPH_ZWJ)
            continue;
        // Other indices from USERGLYPHS up cannot be drawn: they halt and are skipped without
        // moving the pen.
        if (g.index >= USERGLYPHS) {
            Halt("Cannot use glyph");
            continue;
        }
        const AtlasGlyph* entry = LookupGlyph(font, g);
        if (!entry) {
            _recordBroken = true;
            ::ReportError("Assersion failed", "glyph", __FILE__, __LINE__);
            continue;
        }
        // Kerning uses the run's own glyphs, so a final soft hyphen is kerned as written, not as
        // the hyphen that is drawn.
        if (i > 0)
            x += font->GetGlyphKerning(glyphs[i - 1], glyphs[i]);
        // Both corners are snapped, so each bitmap starts on a whole pixel.
        const float left = SnapToPixel(x + entry->bearingX);
        const float top = SnapToPixel(y - entry->bearingY);
        // A glyph with an empty bitmap queues no quad but still advances the pen.
        if (entry->width > 0.0f && entry->height > 0.0f) {
            const FRect rect(left, left + entry->width, top, top + entry->height);
            const FRect uv(entry->uStart, entry->uEnd, entry->vStart, entry->vEnd);
            _batch->DrawRectUV(texture, blend, rect, uv, color);
            if (_record) {
                // The vertices DrawRectUV queues, for drawing the text again.
                _record->emplace_back(rect.xStart, rect.yStart, 0.0f, color, uv.xStart, uv.yStart);
                _record->emplace_back(rect.xStart, rect.yEnd, 0.0f, color, uv.xStart, uv.yEnd);
                _record->emplace_back(rect.xEnd, rect.yEnd, 0.0f, color, uv.xEnd, uv.yEnd);
                _record->emplace_back(rect.xEnd, rect.yStart, 0.0f, color, uv.xEnd, uv.yStart);
            }
        }
        x += entry->advanceX + letterSpacing;
        y += entry->advanceY;
    }
}

// Walks the lines like RenderLines but floors centred lines and draws nothing. Objects only move
// the pen, and runs without a font are skipped.
void TextRendererBase::GetGlyphPositions(Text& text, std::vector<IPoint>& out) {
    const std::vector<LayoutItem>& records = GetLayout(text);
    ForEachLine(text, records, true,
                [&](size_t first, size_t end, float x, float extra, float& baseline) {
                    for (size_t r = first; r < end; ++r) {
                        const LayoutItem& item = records[r];
                        if (item.kind == LayoutItem::Object) {
                            x += item.width;
                        } else if (item.kind == LayoutItem::Run && item.font) {
                            if (RunStartsWithSpace(item))
                                x += extra;
                            AppendGlyphPositions(item, x, baseline, out);
                        }
                    }
                });
}

void TextRendererBase::AppendGlyphPositions(const LayoutItem& run, float& x, float& baseline,
                                            std::vector<IPoint>& out) {
    FontInstance* font = run.font;
    // Callers pass only runs with a font. Unlike RenderGlyphs, a final soft hyphen is skipped here
    // rather than replaced by a hyphen.
    for (int j = 0; j < run.count; ++j) {
        const Glyph g = run.glyphs[j];
        if (IsSpaceLike(g.index)) {
            x += font->GetSpaceWidth();
            continue;
        }
        if (g.index == USERGLYPH_SHY || g.index == USERGLYPH_ZWJ)
            continue;
        if (g.index >= USERGLYPHS) {
            ::ReportError("Assersion failed", "l_glyphs[j] < freetype::USERGLYPHS", __FILE__,
                          __LINE__);
            continue;
        }
        const AtlasGlyph* entry = LookupGlyph(font, g);
        if (entry) {
            // Each drawable glyph gives one point: the pen plus the glyph's bearings, truncated
            // toward zero. Pen x 11.7 with bearing 1 gives 12, and -0.5 gives 0.
            out.push_back(IPoint(static_cast<int>(x + entry->bearingX),
                                 static_cast<int>(baseline + entry->bearingY)));
        } else {
            Halt("Failed to get glyph!");
            // A glyph still missing after the atlas reset gets the bare pen position and, below,
            // advances by a space's width.
            out.push_back(IPoint(static_cast<int>(x), static_cast<int>(baseline)));
        }
        // Kerning with the next glyph is added before this glyph's advance, which leaves the pen
        // in the same place as kerning before each later glyph.
        if (j + 1 < run.count)
            x += font->GetGlyphKerning(run.glyphs[j], run.glyphs[j + 1]);
        if (entry) {
            x += entry->advanceX + run.letterSpacing;
            baseline += entry->advanceY;
        } else {
            x += font->GetSpaceWidth() + run.letterSpacing;
        }
    }
}

}  // namespace freetype
