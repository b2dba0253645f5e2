// Raster sprites: the leaf display objects that show one rectangle of an SWL
// library texture ("RAST" symbols).
//
// FlashRasterSpriteBase holds the geometry and the drawing: the rectangle in local
// units, the texture coordinates of its edges (U0/V0 at the left/top edge, U1/V1 at
// the right/bottom one), the library's texture entry, an optional custom box (a
// sub-box of the geometry the sprite had before its first box, so that boxes never
// compound) and the grid mode: 0 one quad, 1 a nine-slice grid whose borders keep
// their size at any scale of the sprite, 2 a grid of cells. The two mask classes
// add the hit mask of their library version: FlashRasterSpriteHitMask2 a 1-bit mask
// of W x H cells, FlashRasterSpriteHitMask3 a run-length opacity mask at the
// sprite's own size. A sprite without mask data is hit everywhere in its rectangle.
//
// Copies (instances and clones) share the mask and get their own custom box. The
// live objects are CPrototypeWeak<...> read from libraries (Flash/swl/
// SwlRasterSymbol.h) and the CPrototype<...> instances copied from them.
// Main thread only. Depends on FlashDisplayObject, the object model, FlashRender,
// FlashTextureEntry and utils::OpacityMask.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/IFlashRasterSprite.h"
#include "Flash/core/IFlashUnknown.h"

class FlashRender;
struct FlashTextureEntry;

namespace utils {
class OpacityMask;
}

class FlashRasterSpriteBase : public IPrototype, public FlashDisplayObject<IFlashRasterSprite> {
public:
    // Prototype, raster sprite, display object.
    static constexpr int32_t kInterfaceIds[] = {IPrototype::kInterfaceId,
                                                IFlashRasterSprite::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    enum GridMode : int32_t { kNoGrid = 0, kSlice9Grid = 1, kCellGrid = 2 };

    FlashRasterSpriteBase() = default;
    FlashRasterSpriteBase(const FlashRasterSpriteBase& source);
    ~FlashRasterSpriteBase() override;

    // IFlashRasterSprite.
    Render::Texture* getTextureData() override;
    void setCustomBox(float left, float top, float right, float bottom) override;
    void getCustomBox(float& left, float& top, float& right, float& bottom) override;
    // Each value clamped to 0..1; crossed borders meet at their midpoint.
    void setSlice9Grid(float left, float top, float right, float bottom) override;
    void getTexCoords(float& u0, float& v0, float& u1, float& v1) override;
    void getRect(float& x1, float& y1, float& x2, float& y2) override;
    void setGridMode2(int columns, int rows) override;

    // The quads of the grid mode with the texture (nothing without a texture, or
    // one whose size is 0), inside the custom draw operation's bracket.
    void draw(FlashRender& render) override;
    // (x, y) in local units: inside the rectangle (edges included), and the mask
    // cell under it set.
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    // The rectangle, or its corners in the target's space.
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;

    // Declared here so that it serves both interface parts.
    void markChildren() override { FlashDisplayObject<IFlashRasterSprite>::markChildren(); }

    // Set-up by the symbol readers.
    void setRect(float left, float top, float width, float height);
    // The texture (null for none; the entry outlives the sprite).
    void setTextureEntry(FlashTextureEntry* entry) { _texture = entry; }
    // Texture coordinates of a region (fractions of the texture's image area) of
    // the sprite's texture; nothing without a texture or one of size 0.
    void setTexCoordsFromRegion(float x, float y, float width, float height);

    int getGridMode() const { return _gridMode; }
    // Mode 1: left, right, top, bottom.
    void getSlice9Grid(float& left, float& right, float& top, float& bottom) const;

protected:
    // The mask's resolution in cells; a side of 0 leaves the hit to the rectangle.
    virtual void getMaskResolution(int& width, int& height) const = 0;
    virtual bool hasMask() const = 0;
    // Whether the mask cell is set (column and row at the mask's resolution).
    virtual bool hitTestMask(int column, int row) const = 0;

    float getRectWidth() const { return _w; }
    float getRectHeight() const { return _h; }

private:
    struct CustomBox {
        // The geometry before the first box: x0, y0, w, h, U0, U1, V0, V1.
        float x0, y0, w, h, u0, u1, v0, v1;
        // The box: left, top, right, bottom.
        float a, b, c, d;
    };

    void drawSlice9(FlashRender& render);
    void drawCells(FlashRender& render);
    // One quad over the local x and y ranges (offsets from x0, y0) with the
    // texture fractions (of U0..U1 and V0..V1) given.
    void drawPatch(FlashRender& render, float xa, float xb, float ya, float yb, float fa, float fb,
                   float ga, float gb);
    // The mask cell under a point of the rectangle in the grid mode; false for a
    // mode without cells.
    bool maskCellAt(float x, float y, int maskWidth, int maskHeight, int& column, int& row) const;

    float _x0 = 0.0f;
    float _y0 = 0.0f;
    float _w = 0.0f;
    float _h = 0.0f;
    float _u0 = 0.0f;
    float _v0 = 0.0f;
    float _u1 = 0.0f;
    float _v1 = 0.0f;
    FlashTextureEntry* _texture = nullptr;
    std::unique_ptr<CustomBox> _customBox;
    int32_t _gridMode = kNoGrid;
    // Mode 1: left, right, top, bottom.
    float _grid[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Mode 2.
    int32_t _cellRows = 0;
    int32_t _cellColumns = 0;
};

// A sprite of a version-2 library: a 1-bit mask, cell (c, r) at bit c + W × r,
// least significant bit first.
class FlashRasterSpriteHitMask2 : public FlashRasterSpriteBase {
public:
    FlashRasterSpriteHitMask2() = default;
    FlashRasterSpriteHitMask2(const FlashRasterSpriteHitMask2& source) = default;

    // bits holds at least (width × height + 7) / 8 bytes.
    void setMask(std::shared_ptr<const std::vector<uint8_t>> bits, int width, int height);

protected:
    void getMaskResolution(int& width, int& height) const override;
    bool hasMask() const override;
    bool hitTestMask(int column, int row) const override;

private:
    std::shared_ptr<const std::vector<uint8_t>> _bits;
    int _maskWidth = 0;
    int _maskHeight = 0;
};

// A sprite of a version-3 library: an opacity mask at the sprite's size.
class FlashRasterSpriteHitMask3 : public FlashRasterSpriteBase {
public:
    FlashRasterSpriteHitMask3() = default;
    FlashRasterSpriteHitMask3(const FlashRasterSpriteHitMask3& source) = default;

    // A mask with rows (an empty one is not taken).
    void setMask(std::shared_ptr<const utils::OpacityMask> mask);

protected:
    void getMaskResolution(int& width, int& height) const override;
    bool hasMask() const override;
    bool hitTestMask(int column, int row) const override;

private:
    std::shared_ptr<const utils::OpacityMask> _mask;
};

// Compiled once, in FlashRasterSprite.cpp.
extern template class FlashDisplayObject<IFlashRasterSprite>;
extern template class CPrototype<FlashRasterSpriteHitMask2>;
extern template class CPrototype<FlashRasterSpriteHitMask3>;
extern template class CPrototypeWeak<FlashRasterSpriteHitMask2>;
extern template class CPrototypeWeak<FlashRasterSpriteHitMask3>;
