// GUI::StretchBox: one texture cut into a grid of columns and rows ("stripes") so
// that it can cover a rectangle of any size. A fixed stripe keeps its size in
// texture pixels on screen; the stretched stripes share what the fixed ones leave
// of the rectangle, in proportion to their sizes. Cells are drawn stretched (one
// quad each) or tiled (repeats of the cell's part of the texture, the last tile of
// each row and column cut); the inner cells may be left out. The box also answers
// whether a point of the rectangle falls on a transparent texture pixel.
//
// Stripes cover the texture from its origin: columns from the left, rows from the
// bottom (y up), each starting where the previous one ended. A stripe read with a
// size below 1 is reported and taken as 1. Stripes built from margins keep their
// size: a middle stripe that margins wider than the texture leave at 0 or below is
// drawn and hit-tested without dividing by it.
//
// Tiled cells draw only the tiles that meet the screen, so that the cost of a box
// is bounded by the screen whatever the sizes of the box and its stripes.
//
// A plain value held by the widget that draws it. Main thread only.
// Depends on textures, the resource registry, the render device (blend mode,
// model-view stack) and the immediate drawing functions.
#pragma once

#include <cstdint>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Utils/FRect.h"

namespace Render {
class Texture;
}

namespace GUI {

class StretchBox {
public:
    enum Mode : uint8_t { Stretch = 0, Tile = 1 };

    struct Stripe {
        Stripe() : size(0), stretched(false) {}
        Stripe(int stripeSize, bool isStretched) : size(stripeSize), stretched(isStretched) {}
        // Reads "size" and "type" ("stretched" or "fixed"), both required. A size
        // below 1 fails the check "size > 0" and is taken as 1.
        void Load(rapidxml::xml_node<char>* elem);

        // Extent in the texture, in pixels.
        int32_t size;
        // Shares the free length of the box instead of keeping its size.
        bool stretched;
    };
    typedef std::vector<Stripe> Stripes;

    StretchBox();

    // Reads a "box" element: "texture", "mode", "no_center", the stripe lists, and
    // the margins "left", "right", "top", "bottom" that build a missing list.
    void Load(rapidxml::xml_node<char>* elem);

    // Draws the box over (x1, y1) to (x2, y2); a box given right to left or top to
    // bottom is drawn mirrored about its first corner. Answers the number of quads
    // drawn.
    int64_t Draw(float x1, float x2, float y1, float y2);
    // True when the point, measured from the lower-left corner of a box of that
    // size (the sign of the size is ignored), lies on no cell, on a left-out inner
    // cell or on a transparent texture pixel. A point on a border shared by two
    // cells belongs to the earlier one (columns first, then rows).
    bool IsTransparentAt(float x, float y, float width, float height) const;

    // The default stripe lists: a fixed margin stripe on each side that has one
    // and a stretched stripe of the rest of the texture between them.
    void MakeHorizontalStripes(int left, int right);
    void MakeVerticalStripes(int top, int bottom);

    Render::Texture* GetTexture() const { return _texture; }
    Mode GetMode() const { return static_cast<Mode>(_mode); }
    bool IsNoCenter() const { return _noCenter; }
    // Columns from the left, rows from the bottom.
    const Stripes& GetHorizontalStripes() const { return _horizontalStripes; }
    const Stripes& GetVerticalStripes() const { return _verticalStripes; }

    // Where the stripes of one direction lie on a box of a given length: stripe i
    // covers screen[i] to screen[i + 1] and texture pixels texture[i] to
    // texture[i + 1].
    struct Partition {
        std::vector<float> screen;
        std::vector<int64_t> texture;
    };
    static Partition Divide(const Stripes& stripes, float length);

    // One cell as one stretched quad.
    void DrawStretched(float x1, float x2, float y1, float y2, float tx1, float tx2, float ty1,
                       float ty2) const;
    // One cell of origin (x, y) and size (w, h) filled with tiles of the texture
    // part of origin (tx, ty) and size (tw, th), as far as they meet the visible
    // rectangle (in the cell's space). A part of width or height 0 draws nothing.
    // Answers the number of tiles drawn.
    int64_t DrawTiled(float x, float y, float w, float h, float tx, float ty, int tw, int th,
                      const FRect& visible) const;
    // The tiles of such a cell that meet the visible rectangle (all of them by
    // default), columns in the outer loop: tile(screen rectangle, texture rectangle
    // in texture pixels). The tiles keep the part's size; the one after the whole
    // tiles of each row and column is cut, to width or height 0 when the whole
    // tiles fit exactly, and still given. A tile touching the visible rectangle, or
    // one tile beyond it, may be given too.
    template <class TileFn>
    static void ForEachTile(float x, float y, float w, float h, float tx, float ty, int tw, int th,
                            TileFn tile, const FRect& visible = kEverywhere);

    // A visible rectangle that holds every point.
    static const FRect kEverywhere;

private:
    // Tiles first to last (inclusive) along one axis; empty when first > last.
    struct TileRange {
        int64_t first;
        int64_t last;
    };
    // The number of whole tiles of that size in the length, truncated, held within
    // +-2^62 (0 for NaN): beyond the screen only the range that meets it is used.
    static int64_t WholeTiles(float length, float tile);
    // The tiles 0 to last along an axis, tile a covering origin + a * tile to
    // origin + (a + 1) * tile (the last one cut), that meet from..to; one more on
    // each side, against rounding in the visible rectangle.
    static TileRange VisibleTiles(float origin, float tile, int64_t last, float from, float to);

    // Texture coordinates (0 to 1) of texture pixels.
    float U(float pixels) const;
    float V(float pixels) const;

    // Not counted: the resource registry owns textures.
    Render::Texture* _texture;
    uint8_t _mode;
    bool _noCenter;
    // Rows, from the bottom edge upward.
    Stripes _verticalStripes;
    // Columns, from the left edge to the right.
    Stripes _horizontalStripes;
};

template <class TileFn>
void StretchBox::ForEachTile(float x, float y, float w, float h, float tx, float ty, int tw, int th,
                             TileFn tile, const FRect& visible) {
    if (tw == 0 || th == 0) {
        return;
    }
    const float tileW = static_cast<float>(tw);
    const float tileH = static_cast<float>(th);
    const int64_t n = WholeTiles(w, tileW);
    const int64_t m = WholeTiles(h, tileH);
    const TileRange columns = VisibleTiles(x, tileW, n, visible.xStart, visible.xEnd);
    const TileRange rows = VisibleTiles(y, tileH, m, visible.yStart, visible.yEnd);
    for (int64_t a = columns.first; a <= columns.last; ++a) {
        const float left = x + static_cast<float>(a) * tileW;
        const float width = a == n ? w - static_cast<float>(n) * tileW : tileW;
        for (int64_t b = rows.first; b <= rows.last; ++b) {
            const float bottom = y + static_cast<float>(b) * tileH;
            const float height = b == m ? h - static_cast<float>(m) * tileH : tileH;
            tile(FRect(left, left + width, bottom, bottom + height),
                 FRect(tx, tx + width, ty, ty + height));
        }
    }
}

}  // namespace GUI
