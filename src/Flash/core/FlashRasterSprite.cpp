/*
 * Draws a textured rectangle sprite and hit-tests points against it. The sprite keeps a local
 * rectangle (_x0, _y0, _w, _h) and a UV range (_u0.._u1, _v0.._v1). draw picks one of three
 * layouts by _gridMode, and each layout ends in drawPatch, which maps a sub-rectangle and its
 * matching UV fractions through the renderer's matrix into one quad. A nine-slice grid keeps its
 * border bands at unscaled size, and maskCellAt applies the same band mapping to turn a point into
 * a mask cell. The two hit-mask classes supply that mask: one from a packed bit array with its own
 * resolution, one from an OpacityMask sized by the sprite's rectangle.
 */
#include "Flash/core/FlashRasterSprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Flash/core/FlashTextureEntry.h"
#include "Flash/core/Render/FlashRender.h"
#include "Utils/OpacityMask.h"

// Explicit instantiations emit these templates' code in this file's object.
template class FlashDisplayObject<IFlashRasterSprite>;
template class CPrototype<FlashRasterSpriteHitMask2>;
template class CPrototype<FlashRasterSpriteHitMask3>;
template class CPrototypeWeak<FlashRasterSpriteHitMask2>;
template class CPrototypeWeak<FlashRasterSpriteHitMask3>;

namespace {

// A float truncated toward zero as an int; NaN gives 0 and values beyond the int
// range the nearest end, so hostile geometry never converts out of range.
int RasterTruncToInt(float value) {
    if (!(value == value)) {
        return 0;
    }
    const double t = std::trunc(static_cast<double>(value));
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(t);
}

float RasterClampUnit(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

// The cell of one axis of a nine-slice sprite: the near band maps one to one, the
// middle band stretches over the mask's middle cells, the far band maps one to one
// from the far edge. A middle band narrower than one unit maps to its first cell.
float RasterSlice9Cell(float p, float scale, float size, int nearBand, int farBand, int cells) {
    // p is a local offset already multiplied by scale, so it compares with the band widths in the
    // same scaled units.
    if (p <= static_cast<float>(nearBand)) {
        return p;
    }
    // Example: scale 2, size 100, bands 10 and 10, and 100 cells give farStart 190. A p of 100
    // falls in the middle, middle is 180, and the cell is 10 + 80 * 90 / 180 = 50, while a p of
    // 195 gives 195 - 190 + 90 = 95.
    const float farStart = scale * size - static_cast<float>(farBand);
    if (p < farStart) {
        const int middle = RasterTruncToInt(farStart - static_cast<float>(nearBand));
        if (middle == 0) {
            return static_cast<float>(nearBand);
        }
        return static_cast<float>(nearBand) + static_cast<float>(cells - nearBand - farBand) *
                                                  (p - static_cast<float>(nearBand)) /
                                                  static_cast<float>(middle);
    }
    return p - farStart + static_cast<float>(cells - farBand);
}

}  // namespace

// Copies geometry, the texture pointer and the grid. The custom box is deep-copied, so the copy's
// later setCustomBox calls work from its own snapshot.
FlashRasterSpriteBase::FlashRasterSpriteBase(const FlashRasterSpriteBase& source)
    : IPrototype(),
      FlashDisplayObject<IFlashRasterSprite>(source),
      _x0(source._x0),
      _y0(source._y0),
      _w(source._w),
      _h(source._h),
      _u0(source._u0),
      _v0(source._v0),
      _u1(source._u1),
      _v1(source._v1),
      _texture(source._texture),
      _customBox(source._customBox ? std::make_unique<CustomBox>(*source._customBox) : nullptr),
      _gridMode(source._gridMode),
      _cellRows(source._cellRows),
      _cellColumns(source._cellColumns) {
    std::copy(std::begin(source._grid), std::end(source._grid), std::begin(_grid));
}

FlashRasterSpriteBase::~FlashRasterSpriteBase() = default;

Render::Texture* FlashRasterSpriteBase::getTextureData() {
    return _texture != nullptr ? _texture->texture : nullptr;
}

void FlashRasterSpriteBase::setCustomBox(float left, float top, float right, float bottom) {
    // The first call snapshots the current rectangle and UVs. Later calls take left, top, right
    // and bottom as fractions of that snapshot, so repeated calls never compound. Example: a
    // snapshot with x0 0, w 200 and u 0..1, cut with left 0.25 and right 0.75, gives _x0 50, _w
    // 100, _u0 0.25 and _u1 0.75.
    if (!_customBox) {
        _customBox = std::make_unique<CustomBox>(
            CustomBox{_x0, _y0, _w, _h, _u0, _u1, _v0, _v1, 0.0f, 0.0f, 1.0f, 1.0f});
    }
    CustomBox& box = *_customBox;
    box.a = left;
    box.b = top;
    box.c = right;
    box.d = bottom;
    _x0 = box.x0 + box.w * left;
    _y0 = box.y0 + box.h * top;
    _w = (right - left) * box.w;
    _h = (bottom - top) * box.h;
    _u0 = box.u0 + (box.u1 - box.u0) * left;
    _u1 = box.u0 + (box.u1 - box.u0) * right;
    _v0 = box.v0 + (box.v1 - box.v0) * top;
    _v1 = box.v0 + (box.v1 - box.v0) * bottom;
}

void FlashRasterSpriteBase::getCustomBox(float& left, float& top, float& right, float& bottom) {
    // Without a custom box the full range 0, 0, 1, 1 is reported.
    if (!_customBox) {
        left = 0.0f;
        top = 0.0f;
        right = 1.0f;
        bottom = 1.0f;
        return;
    }
    left = _customBox->a;
    top = _customBox->b;
    right = _customBox->c;
    bottom = _customBox->d;
}

void FlashRasterSpriteBase::setSlice9Grid(float left, float top, float right, float bottom) {
    // Fractions are clamped to 0..1, and a crossed pair collapses to its midpoint: left 0.7 and
    // right 0.3 both become 0.5, leaving no middle band.
    left = RasterClampUnit(left);
    top = RasterClampUnit(top);
    right = RasterClampUnit(right);
    bottom = RasterClampUnit(bottom);
    if (left > right) {
        left = right = (left + right) / 2.0f;
    }
    if (top > bottom) {
        top = bottom = (top + bottom) / 2.0f;
    }
    _gridMode = kSlice9Grid;
    // _grid holds left, right, top, bottom in that order, and getSlice9Grid reports them in the
    // same order, unlike this setter's argument order.
    _grid[0] = left;
    _grid[1] = right;
    _grid[2] = top;
    _grid[3] = bottom;
}

void FlashRasterSpriteBase::getSlice9Grid(float& left, float& right, float& top,
                                          float& bottom) const {
    left = _grid[0];
    right = _grid[1];
    top = _grid[2];
    bottom = _grid[3];
}

void FlashRasterSpriteBase::getTexCoords(float& u0, float& v0, float& u1, float& v1) {
    u0 = _u0;
    v0 = _v0;
    u1 = _u1;
    v1 = _v1;
}

void FlashRasterSpriteBase::getRect(float& x1, float& y1, float& x2, float& y2) {
    x1 = _x0;
    y1 = _y0;
    x2 = _x0 + _w;
    y2 = _y0 + _h;
}

void FlashRasterSpriteBase::setGridMode2(int columns, int rows) {
    // Cell mode draws the texture as columns by rows patches; hitTest returns false for every
    // point in this mode.
    _gridMode = kCellGrid;
    _cellColumns = columns;
    _cellRows = rows;
}

void FlashRasterSpriteBase::setRect(float left, float top, float width, float height) {
    // Changes only the rectangle; the UVs and any custom-box snapshot stay as they were.
    _x0 = left;
    _y0 = top;
    _w = width;
    _h = height;
}

void FlashRasterSpriteBase::setTexCoordsFromRegion(float x, float y, float width, float height) {
    // x, y, width and height are fractions of the texture entry's region (left..right,
    // top..bottom), turned into UVs over the full texture size. For example, width 256, region
    // 0..128 and x 0.5 give u0 = 64 / 256 = 0.25. A missing texture or a zero size leaves the UVs
    // untouched and avoids a division by zero.
    if (_texture == nullptr || !(_texture->width > 0.0f) || !(_texture->height > 0.0f)) {
        return;
    }
    const FlashTextureEntry& t = *_texture;
    _u0 = (x * (t.right - t.left) + t.left) / t.width;
    _v0 = (y * (t.bottom - t.top) + t.top) / t.height;
    _u1 = ((x + width) * (t.right - t.left) + t.left) / t.width;
    _v1 = ((y + height) * (t.bottom - t.top) + t.top) / t.height;
}

void FlashRasterSpriteBase::draw(FlashRender& render) {
    IFlashCustomDrawOperation* operation = getCustomDrawOperation();
    // A false beforeDraw skips the whole draw, afterDraw included; otherwise afterDraw runs even
    // when nothing was drawn.
    if (operation != nullptr && !operation->beforeDraw(this, render)) {
        return;
    }
    // A texture whose image failed to load has size 0 and nothing to show.
    if (_texture != nullptr && _texture->texture != nullptr && _texture->width > 0.0f &&
        _texture->height > 0.0f) {
        // The texture is bound once as a render constant before any patch is drawn.
        render.setConstantInt(FlashRender::kTextureConstantId,
                              reinterpret_cast<intptr_t>(_texture->texture));
        switch (_gridMode) {
            case kNoGrid:
                drawPatch(render, 0.0f, _w, 0.0f, _h, 0.0f, 1.0f, 0.0f, 1.0f);
                break;
            case kSlice9Grid:
                drawSlice9(render);
                break;
            case kCellGrid:
                drawCells(render);
                break;
            default:
                break;
        }
    }
    if (operation != nullptr) {
        operation->afterDraw(this, render);
    }
}

// xa..xb and ya..yb are offsets from the rectangle's top-left corner, and fa..fb and ga..gb are
// fractions of the UV range, so each patch samples only its share of the texture.
void FlashRasterSpriteBase::drawPatch(FlashRender& render, float xa, float xb, float ya, float yb,
                                      float fa, float fb, float ga, float gb) {
    const FlashMatrix m = render.getMatrix();
    const float left = _x0 + xa;
    const float right = _x0 + xb;
    const float top = _y0 + ya;
    const float bottom = _y0 + yb;
    // The corners in the order (left, top), (left, bottom), (right, bottom),
    // (right, top), through the renderer's matrix.
    const FPoint corners[4] = {
        FPoint(m.m[0] * left + m.m[1] * top + m.m[2], m.m[3] * left + m.m[4] * top + m.m[5]),
        FPoint(m.m[0] * left + m.m[1] * bottom + m.m[2], m.m[3] * left + m.m[4] * bottom + m.m[5]),
        FPoint(m.m[0] * right + m.m[1] * bottom + m.m[2],
               m.m[3] * right + m.m[4] * bottom + m.m[5]),
        FPoint(m.m[0] * right + m.m[1] * top + m.m[2], m.m[3] * right + m.m[4] * top + m.m[5]),
    };
    const float du = _u1 - _u0;
    const float dv = _v1 - _v0;
    // Example: _u 0.2..0.6 with fa 0.5 and fb 1 gives u 0.4..0.6.
    render.drawQuad(corners, render.getColor(),
                    FRect(_u0 + du * fa, _u0 + du * fb, _v0 + dv * ga, _v0 + dv * gb));
}

void FlashRasterSpriteBase::drawSlice9(FlashRender& render) {
    float sx = 0.0f;
    float sy = 0.0f;
    getScale(sx, sy);
    // A near-zero scale would divide by almost zero in the band widths, so nothing is drawn.
    if (std::fabs(sx) < 1e-5f || std::fabs(sy) < 1e-5f) {
        return;
    }
    const float L = _grid[0];
    const float R = _grid[1];
    const float T = _grid[2];
    const float B = _grid[3];

    // One axis: the three bands as local ranges and texture fractions. Borders
    // keep their size at scale 1 whatever the sprite's scale; borders that would
    // overlap shrink together until they meet, and the middle band goes.
    struct Band {
        float start, end, texStart, texEnd;
        bool drawn;
    };
    auto bands = [](float size, float scale, float nearFraction, float farFraction, Band out[3]) {
        // e and f are where the near band ends and the far band starts, as fractions of size.
        // Example: size 100, scale 2 and fractions 0.1 and 0.9 give e 0.05 and f 0.95, so the
        // bands are 0..5, 5..95 and 95..100, and each border is 10 units on screen.
        const float e = nearFraction / scale;
        const float f = 1.0f - (1.0f - farFraction) / scale;
        out[0] = {0.0f, size * e, 0.0f, nearFraction, true};
        out[1] = {size * e, size * f, nearFraction, farFraction, !(e > f)};
        out[2] = {size * f, size, farFraction, 1.0f, true};
        if (f < e) {
            // s shrinks both borders in proportion so that they meet. Example: scale 0.5 with
            // fractions 0.4 and 0.6 gives e 0.8, f 0.2 and s 0.625, so the borders are 0..50 and
            // 50..100, with texture 0..0.25 and 0.75..1.
            const float s = 1.0f / (1.0f - f + e);
            out[0].end = s * size * e;
            out[0].texEnd = s * nearFraction;
            out[2].start = size - (size - size * f) * s;
            out[2].texStart = 1.0f - (1.0f - farFraction) * s;
        }
    };
    Band columns[3];
    Band rows[3];
    bands(_w, sx, L, R, columns);
    bands(_h, sy, T, B, rows);
    // Rows are the outer loop and columns the inner one, giving up to nine patches, six or four
    // when middle bands are dropped.
    for (const Band& row : rows) {
        if (!row.drawn) {
            continue;
        }
        for (const Band& column : columns) {
            if (!column.drawn) {
                continue;
            }
            drawPatch(render, column.start, column.end, row.start, row.end, column.texStart,
                      column.texEnd, row.texStart, row.texEnd);
        }
    }
}

void FlashRasterSpriteBase::drawCells(FlashRender& render) {
    const int columns = _cellColumns;
    const int rows = _cellRows;
    // Zero or negative counts draw nothing, which also avoids a division by zero.
    if (columns <= 0 || rows <= 0) {
        return;
    }
    for (int i = 0; i < columns; ++i) {
        const float fa = static_cast<float>(i) / static_cast<float>(columns);
        const float fb = static_cast<float>(i + 1) / static_cast<float>(columns);
        for (int j = 0; j < rows; ++j) {
            const float ga = static_cast<float>(j) / static_cast<float>(rows);
            const float gb = static_cast<float>(j + 1) / static_cast<float>(rows);
            // Each patch takes the same fraction of the rectangle and of the UVs: 2 columns and 1
            // row give x 0.._w/2 with u fraction 0..0.5, and then the other half.
            drawPatch(render, _w * fa, _w * fb, _h * ga, _h * gb, fa, fb, ga, gb);
        }
    }
}

// Maps a local point to a mask cell and returns false in cell-grid mode. The cell may fall outside
// 0..size-1 (a point on the far edge, a mirrored scale); FlashRasterSpriteHitMask2::hitTestMask
// clamps it.
bool FlashRasterSpriteBase::maskCellAt(float x, float y, int maskWidth, int maskHeight, int& column,
                                       int& row) const {
    switch (_gridMode) {
        case kNoGrid:
            // Example: an offset x - _x0 of 25 on a width of 100 with a 64-wide mask gives column
            // 16.
            column = RasterTruncToInt((x - _x0) * static_cast<float>(maskWidth) / _w);
            row = RasterTruncToInt((y - _y0) * static_cast<float>(maskHeight) / _h);
            return true;
        case kSlice9Grid: {
            float sx = 0.0f;
            float sy = 0.0f;
            getScale(sx, sy);
            const float mw = static_cast<float>(maskWidth);
            const float mh = static_cast<float>(maskHeight);
            // Band widths in mask cells: a left fraction of 0.1 on a 64-wide mask gives cl 6, and
            // a right fraction of 0.8 gives cr 12.
            const int cl = RasterTruncToInt(_grid[0] * mw);
            const int cr = RasterTruncToInt((1.0f - _grid[1]) * mw);
            // The rows take the bottom value for the upper band and the top value
            // for the lower one.
            const int cu = RasterTruncToInt((1.0f - _grid[3]) * mh);
            const int cd = RasterTruncToInt(_grid[2] * mh);
            column = RasterTruncToInt(RasterSlice9Cell((x - _x0) * sx, sx, _w, cl, cr, maskWidth));
            row = RasterTruncToInt(RasterSlice9Cell((y - _y0) * sy, sy, _h, cu, cd, maskHeight));
            return true;
        }
        default:
            return false;
    }
}

bool FlashRasterSpriteBase::hitTest(float x, float y, IHitTestDelegate* delegate) {
    if (getHitTestTransparent() || _w == 0.0f || _h == 0.0f) {
        return false;
    }
    // Both edges count, so x equal to _x0 + _w hits and yields the last cell or one past it.
    if (!(_x0 <= x && x <= _x0 + _w && _y0 <= y && y <= _y0 + _h)) {
        return false;
    }
    if (_gridMode != kNoGrid && _gridMode != kSlice9Grid) {
        return false;
    }
    int maskWidth = 0;
    int maskHeight = 0;
    getMaskResolution(maskWidth, maskHeight);
    // Without mask data, or with a mask resolution of 0 (a sprite less than one
    // unit wide or high), the rectangle decides.
    if (hasMask() && maskWidth > 0 && maskHeight > 0) {
        int column = 0;
        int row = 0;
        // The rectangle test has already passed, so only a clear mask cell rejects the point.
        if (!maskCellAt(x, y, maskWidth, maskHeight, column, row) || !hitTestMask(column, row)) {
            return false;
        }
    }
    if (getHitTestDispatcher()) {
        // The hit is reported only when a dispatcher is set; true is returned either way.
        FlashDisplayTree::ReportHit(delegate, this, x, y);
    }
    return true;
}

bool FlashRasterSpriteBase::getBounds(float& x1, float& y1, float& x2, float& y2,
                                      IFlashDisplayObject* target) {
    // Without a target the local rectangle is the answer; otherwise it is converted into the
    // target's space.
    if (target == nullptr) {
        getRect(x1, y1, x2, y2);
        return true;
    }
    getRect(x1, y1, x2, y2);
    FlashDisplayTree::RectToTarget(this, target, x1, y1, x2, y2);
    return true;
}

void FlashRasterSpriteHitMask2::setMask(std::shared_ptr<const std::vector<uint8_t>> bits, int width,
                                        int height) {
    _bits = std::move(bits);
    _maskWidth = width;
    _maskHeight = height;
}

void FlashRasterSpriteHitMask2::getMaskResolution(int& width, int& height) const {
    width = _maskWidth;
    height = _maskHeight;
}

bool FlashRasterSpriteHitMask2::hasMask() const {
    return _bits != nullptr && _maskWidth > 0 && _maskHeight > 0;
}

bool FlashRasterSpriteHitMask2::hitTestMask(int column, int row) const {
    // Cut to the last cell (a point on the right or bottom edge); a negative cell
    // (a mirrored nine-slice sprite) is cut to the first.
    column = std::min(std::max(column, 0), _maskWidth - 1);
    row = std::min(std::max(row, 0), _maskHeight - 1);
    // Cells are row-major at one bit each, lowest bit first in each byte: width 10, column 3 and
    // row 2 give bit 23, which is byte 2, bit 7.
    const size_t bit = static_cast<size_t>(column) + static_cast<size_t>(_maskWidth) * row;
    // A short array reads as clear instead of reading past its end.
    if (bit / 8 >= _bits->size()) {
        return false;
    }
    return ((*_bits)[bit / 8] >> (bit % 8) & 1u) != 0;
}

void FlashRasterSpriteHitMask3::setMask(std::shared_ptr<const utils::OpacityMask> mask) {
    // An empty mask is dropped, so hasMask is false and the rectangle alone decides.
    if (mask != nullptr && mask->IsEmpty()) {
        mask.reset();
    }
    _mask = std::move(mask);
}

void FlashRasterSpriteHitMask3::getMaskResolution(int& width, int& height) const {
    // One cell per unit of rectangle size, truncated: a rectangle 99.7 wide gives 99.
    width = RasterTruncToInt(getRectWidth());
    height = RasterTruncToInt(getRectHeight());
}

bool FlashRasterSpriteHitMask3::hasMask() const {
    return _mask != nullptr;
}

// hitTest calls this only after hasMask, so _mask is set there.
bool FlashRasterSpriteHitMask3::hitTestMask(int column, int row) const {
    int width = 0;
    int height = 0;
    getMaskResolution(width, height);
    return _mask->HitTest(width, height, column, row);
}
