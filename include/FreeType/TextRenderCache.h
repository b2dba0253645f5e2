// The front door of text drawing: laid-out texts built from markup and a style and
// kept in a bounded layout cache, the global glyph atlas, and the drawing entry
// points that run a text renderer over it.
//
// A layout is found again only for the same text in an equal style (every field of
// the style is compared). The cache keeps the most recently used layouts and drops
// the least recently used beyond its bound; a pointer it returns stays valid until
// the next request or variable change. Main thread only. Depends on the layout, the
// markup parser, the element tree, the global dictionary, the font-instance factory,
// the glyph atlas and the text renderer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/Text.h"
#include "FreeType/TextStyle.h"
#include "Utils/Color.h"
#include "Utils/IPoint.h"

class FontGlyphAtlasTexture;

namespace Render {
class SpriteBatch;
}

namespace freetype {

// The glyph atlas of every text drawn; null until InitTextRenderCache.
FontGlyphAtlasTexture* GetGlyphAtlas();
// Replaces the glyph atlas of every text drawn, keeping a counted reference to it
// (and releasing the one it replaces). Without an atlas, drawing draws nothing.
// Cached layouts keep no glyphs of the atlas, so they stay valid.
void SetGlyphAtlas(boost::intrusive_ptr<FontGlyphAtlasTexture> atlas);

// The hash that files a (text, style) pair in the cache.
uint32_t TextCacheKey(const std::string& text, const TextStyle& style);
// Whether two styles set text identically.
bool SameStyle(const TextStyle& a, const TextStyle& b);

// The cached layout of the text in the style, built on first use.
Text* GetCachedText(const std::string& text, const TextStyle& style);
// A new layout of the text in the style; empty when the markup does not parse.
std::shared_ptr<Text> BuildText(const std::string& text, const TextStyle& style);
// Sets a variable of the global dictionary and empties the layout cache.
void SetGlobalVariable(const std::string& name, const std::string& value);

// Number of cached layouts, and the bound beyond which the oldest are dropped.
size_t GetTextCacheSize();
void SetTextCacheCapacity(size_t capacity);
void ClearTextCache();

// Initialises FreeType and makes the glyph atlas (512 x 512 times the device's
// pixel scale). A second call keeps what the first made.
void InitTextRenderCache();

// Draws through a batch of the renderer's own.
void DrawText(Text* text, const Color& color);
// Draws into a batch that the caller has begun.
void DrawTextToBatch(Render::SpriteBatch* batch, Text* text, const Color& color);
void GetGlyphPositions(Text* text, std::vector<IPoint>& out);

}  // namespace freetype
