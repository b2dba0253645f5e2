// The text renderer: turns the layout of a freetype::Text into textured quads from
// the glyph atlas, queued into a sprite batch, draws the text's inline objects at
// their places, and computes the integer position of every drawn glyph.
//
// A renderer lives for one drawing call. Layout coordinates grow downwards from the
// text's top; glyph quads are placed relative to each line's baseline and snapped
// to whole units. Main thread only. Depends on the layout, the glyph atlas, the
// sprite batch and the render device.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/Text.h"
#include "RefCounter.h"
#include "Render/SpriteBatch.h"
#include "Utils/Color.h"
#include "Utils/IPoint.h"

class FontGlyphAtlasTexture;
struct AtlasGlyph;

namespace Render {
class Target;
}

namespace freetype {

// An off-screen copy of a text: the text is rendered into the target after each
// new layout and then shown as one quad. The target has two pixels of margin on
// every side; it grows when a new layout needs more room and never shrinks.
class CTextRenderCache : public RefCounter {
public:
    ~CTextRenderCache() override;

    // Left and top of the target area in text units.
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    Render::Target* target = nullptr;
};

// The glyph quads a text was last drawn with, and what they were made from: the
// text's layout, the atlas's generation and the drawing colour, blend mode, shader
// and atlas texture. An unchanged text is drawn again from them without a glyph
// lookup. Texts with inline objects are not kept.
struct GlyphQuadCache {
    bool valid = false;
    uint32_t layoutStamp = 0;
    uint32_t atlasGeneration = 0;
    Color color;
    BlendMode blend = BlendMode::Normal;
    Render::ShaderProgram* shader = nullptr;
    Render::Texture* texture = nullptr;
    // Four per quad, as the batch queues them.
    std::vector<Render::Vertex> vertices;
};

class TextRendererBase {
public:
    // Draws into the caller's batch.
    TextRendererBase(Render::SpriteBatch* batch, FontGlyphAtlasTexture* atlas);
    virtual const std::vector<LayoutItem>& GetLayout(Text& text);

    // Begins the batch in order, renders, and ends it.
    void RenderBatch(Text& text, const Color& color);
    // Renders into a batch that the caller has begun and will end.
    void RenderInBatch(Text& text, const Color& color);
    void Render(Text& text, const Color& color);
    // Appends one position per drawn glyph: the pen plus the glyph's left bearing,
    // and the baseline plus its top bearing, truncated.
    void GetGlyphPositions(Text& text, std::vector<IPoint>& out);

    virtual ~TextRendererBase() = default;

protected:
    // Draws the glyphs from the text's glyph quads when they are still valid, else
    // through RenderLines, keeping the quads for the next draw.
    void RenderLinesCached(Text& text, const Color& color);
    void RenderLines(Text& text, const Color& color);
    void RenderGlyphs(FontInstance* font, const Glyph* glyphs, int count, const Color& color,
                      float& x, float& y, float letterSpacing);
    void AppendGlyphPositions(const LayoutItem& run, float& x, float& baseline,
                              std::vector<IPoint>& out);
    // The glyph's atlas entry; a full atlas is flushed, reset and asked again.
    const AtlasGlyph* LookupGlyph(FontInstance* font, Glyph glyph);
    static void CreateTarget(CTextRenderCache& cache, const TextBox& box);

    boost::intrusive_ptr<Render::SpriteBatch> _batch;
    FontGlyphAtlasTexture* _atlas;
    // While RenderLinesCached records: where the glyph quads go, and whether the
    // pass drew something that cannot be replayed (an inline object, an atlas reset
    // or a missing glyph).
    std::vector<Render::Vertex>* _record = nullptr;
    bool _recordBroken = false;
};

// A renderer with a sprite batch of its own for the call (a reusable one, so its
// storage is not made again for every text).
class TextRenderer : public TextRendererBase {
public:
    explicit TextRenderer(FontGlyphAtlasTexture* atlas);
};

// snap(v) = floor(v + 0.5).
float SnapToPixel(float value);

}  // namespace freetype
