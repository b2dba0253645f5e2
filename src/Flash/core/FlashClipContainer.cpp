/*
 * A sprite container with a clip rectangle whose four edges can each be enabled in the _clipping
 * bitmask (kTop, kBottom, kLeft, kRight). Drawing pushes one clip line per enabled edge around the
 * children's draw and then pops the same number. A hit test outside an enabled edge fails before
 * it reaches the children. Its bounds are always the rectangle, whatever the children cover.
 */
#include "Flash/core/FlashClipContainer.h"

#include "Flash/core/Render/FlashRender.h"

FlashClipContainer::FlashClipContainer(float x, float y, float width, float height)
    : _x(x), _y(y), _width(width), _height(height) {}

void FlashClipContainer::setClipRect(float x, float y, float width, float height) {
    _x = x;
    _y = y;
    _width = width;
    _height = height;
}

void FlashClipContainer::getClipRect(float& x, float& y, float& width, float& height) const {
    x = _x;
    y = _y;
    width = _width;
    height = _height;
}

void FlashClipContainer::draw(FlashRender& render) {
    // The edge endpoints follow one turning direction around the rectangle: top left to right,
    // bottom right to left, left bottom to top, right top to bottom.
    const float right = _x + _width;
    const float bottom = _y + _height;
    int pushed = 0;
    if (_clipping & kTop) {
        render.pushClipLine(_x, _y, right, _y);
        ++pushed;
    }
    if (_clipping & kBottom) {
        render.pushClipLine(right, bottom, _x, bottom);
        ++pushed;
    }
    if (_clipping & kLeft) {
        render.pushClipLine(_x, bottom, _x, _y);
        ++pushed;
    }
    if (_clipping & kRight) {
        render.pushClipLine(right, _y, right, bottom);
        ++pushed;
    }
    FlashDisplayObjectContainer<IFlashSprite>::draw(render);
    // The count of pops matches the count of pushes, so the render's clip stack ends as it
    // started.
    for (int i = 0; i < pushed; ++i) {
        render.popClipLine();
    }
}

bool FlashClipContainer::hitTest(float x, float y, IHitTestDelegate* delegate) {
    // A disabled edge bounds nothing. The comparisons are strict, so a point lying exactly on an
    // enabled edge still reaches the children.
    if (((_clipping & kLeft) && x < _x) || ((_clipping & kRight) && x > _x + _width) ||
        ((_clipping & kTop) && y < _y) || ((_clipping & kBottom) && y > _y + _height)) {
        return false;
    }
    return FlashDisplayObjectContainer<IFlashSprite>::hitTest(x, y, delegate);
}

bool FlashClipContainer::getBounds(float& x1, float& y1, float& x2, float& y2,
                                   IFlashDisplayObject* target) {
    // The bounds are the rectangle in the container's own space, even where the children extend
    // past it. A target converts all four corners through RectToTarget.
    x1 = _x;
    y1 = _y;
    x2 = _x + _width;
    y2 = _y + _height;
    if (target != nullptr) {
        FlashDisplayTree::RectToTarget(this, target, x1, y1, x2, y2);
    }
    return true;
}

CFlashUnknown<FlashClipContainer>* CreateFlashClipContainer(float x, float y, float width,
                                                            float height) {
    return CreateStandAloneObject<CFlashUnknown<FlashClipContainer>>(x, y, width, height);
}
