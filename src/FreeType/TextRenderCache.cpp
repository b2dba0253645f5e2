// The layout cache, the global glyph atlas and the text drawing entry points.
// Depends on the markup parser, the element tree, the global dictionary, the
// font-instance factory, the glyph atlas, the text renderer and the render device.
#include "FreeType/TextRenderCache.h"

#include <cstring>
#include <list>
#include <unordered_map>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/FontFactory.h"
#include "FreeType/FontGlyphAtlasTexture.h"
#include "FreeType/FreeTypeLibrary.h"
#include "FreeType/GlobalDictionary.h"
#include "FreeType/TextMarkup.h"
#include "FreeType/TextRenderer.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/SpriteBatch.h"

namespace freetype {

namespace {

// The shared atlas. Never destroyed at exit: its texture belongs to the render
// device, which static destruction may already have taken down.
boost::intrusive_ptr<FontGlyphAtlasTexture>& _glyphAtlas =
    *new boost::intrusive_ptr<FontGlyphAtlasTexture>();

// memcpy reads the raw bit pattern of the float for hashing.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The entry keeps the full text and style, so entries whose keys collide are told apart by
// comparing these.
struct CacheEntry {
    uint32_t key;
    std::string text;
    TextStyle style;
    std::shared_ptr<Text> layout;
};

// Most recently used first.
typedef std::list<CacheEntry> CacheList;

struct TextCache {
    CacheList entries;
    // A multimap, because different texts can hash to one key. std::list iterators stay valid
    // across splice and across erasing other nodes.
    std::unordered_multimap<uint32_t, CacheList::iterator> byKey;
    // Enough for every text of a few screens; texts that change every frame
    // (counters, timers) cycle through the oldest entries instead of growing.
    size_t capacity = 2048;

    // Removes only the index entry that points at this node, so other entries with the same key
    // are kept.
    void Erase(CacheList::iterator it) {
        auto range = byKey.equal_range(it->key);
        for (auto k = range.first; k != range.second; ++k) {
            if (k->second == it) {
                byKey.erase(k);
                break;
            }
        }
        entries.erase(it);
    }
    // The back of the list holds the least recently used entries, so it is evicted first.
    void Trim() {
        while (entries.size() > capacity && !entries.empty())
            Erase(std::prev(entries.end()));
    }
    void Clear() {
        byKey.clear();
        entries.clear();
    }
};

TextCache& Cache() {
    static TextCache cache;
    return cache;
}

}  // namespace

uint32_t TextCacheKey(const std::string& text, const TextStyle& style) {
    return StyleHash(style, style.scale) ^ (static_cast<uint32_t>(style.align) << 17) ^
           FloatBits(style.letterSpacing) ^ FloatBits(style.lineInterval) ^ Djb2(text);
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.color == b.color && a.letterSpacing == b.letterSpacing &&
           a.lineInterval == b.lineInterval && a.spaceWidth == b.spaceWidth && a.align == b.align &&
           a.wordBreak == b.wordBreak && a.scale == b.scale && a.face == b.face &&
           a.effects == b.effects;
}

// A hit is spliced to the front, and its iterators stay valid. The returned pointer belongs to the
// cache entry and lives until that entry is evicted or cleared. A new entry cannot be evicted by
// its own Trim, because capacity is at least 1.
Text* GetCachedText(const std::string& text, const TextStyle& style) {
    TextCache& cache = Cache();
    const uint32_t key = TextCacheKey(text, style);
    auto range = cache.byKey.equal_range(key);
    for (auto k = range.first; k != range.second; ++k) {
        CacheList::iterator it = k->second;
        if (it->text == text && SameStyle(it->style, style)) {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->layout.get();
        }
    }
    std::shared_ptr<Text> layout = BuildText(text, style);
    cache.entries.push_front(CacheEntry{key, text, style, layout});
    cache.byKey.emplace(key, cache.entries.begin());
    cache.Trim();
    return layout.get();
}

std::shared_ptr<Text> BuildText(const std::string& text, const TextStyle& style) {
    ParagraphFormat* format = new ParagraphFormat(DefaultParagraphFormat());
    // Style alignments 1 and 2 swap to format values 2 and 1; 0 and 3 pass through unchanged, and
    // any other value keeps the default.
    switch (style.align) {
        case 0:
            format->align = 0;
            break;
        case 1:
            format->align = 2;
            break;
        case 2:
            format->align = 1;
            break;
        case 3:
            format->align = 3;
            break;
        default:
            break;
    }
    if (style.wordBreak == 0 || style.wordBreak == 1)
        format->wordBreak = style.wordBreak;
    format->lineInterval = style.lineInterval;

    std::shared_ptr<Text> result = std::make_shared<Text>(style.scale);
    result->PushFormat(format);
    // If parsing fails, the result is a Text that holds only the pushed format.
    boost::intrusive_ptr<SequenceTextElement> root(ParseTextMarkup(text));
    if (root) {
        root->Apply(*result, GlobalDictionary::Instance(), style,
                    [](const TextStyle& s) { return GetFontInstance(s); });
    }
    return result;
}

void SetGlobalVariable(const std::string& name, const std::string& value) {
    GlobalDictionary::Instance().SetString(name, value);
    // The whole cache is dropped, since any cached layout may contain the old value.
    Cache().Clear();
}

size_t GetTextCacheSize() {
    return Cache().entries.size();
}

void SetTextCacheCapacity(size_t capacity) {
    Cache().capacity = capacity > 0 ? capacity : 1;
    Cache().Trim();
}

void ClearTextCache() {
    Cache().Clear();
}

FontGlyphAtlasTexture* GetGlyphAtlas() {
    return _glyphAtlas.get();
}

void SetGlyphAtlas(boost::intrusive_ptr<FontGlyphAtlasTexture> atlas) {
    _glyphAtlas = std::move(atlas);
}

void InitTextRenderCache() {
    InitFreeTypeLibrary();
    if (_glyphAtlas)
        return;
    // The atlas is square, scaled by pixel density: a pixel scale of 2 gives 1024 by 1024. It
    // needs Render::device to exist already.
    const int size = 512 * Render::device->GetPixelScale();
    _glyphAtlas = CreateGlyphAtlas(size, size);
}

void DrawText(Text* text, const Color& color) {
    // Nothing is drawn until InitTextRenderCache or SetGlyphAtlas has provided an atlas.
    if (!text || !_glyphAtlas)
        return;
    TextRenderer renderer(_glyphAtlas.get());
    renderer.RenderBatch(*text, color);
}

void DrawTextToBatch(Render::SpriteBatch* batch, Text* text, const Color& color) {
    if (!batch || !text || !_glyphAtlas)
        return;
    TextRendererBase renderer(batch, _glyphAtlas.get());
    renderer.RenderInBatch(*text, color);
}

void GetGlyphPositions(Text* text, std::vector<IPoint>& out) {
    if (!text || !_glyphAtlas)
        return;
    TextRenderer renderer(_glyphAtlas.get());
    renderer.GetGlyphPositions(*text, out);
}

}  // namespace freetype
