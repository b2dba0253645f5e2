// FlashClipContainer: a container that clips what its children draw, and what they
// catch in hit tests, to a rectangle of its own space, on the edges chosen by its
// flags: 1 top, 2 left, 4 bottom, 8 right (any combination; 0 clips nothing).
//
// Drawing pushes one clip line on the renderer for each chosen edge, in the order
// top, bottom, left, right, each directed so that the rectangle lies on its inner
// side; the children draw as in any container; the lines are popped afterwards. Its
// bounds are the clip rectangle, whatever its children cover. Scripts make it
// through CreateFlashClipContainer.
// Main thread only. Depends on FlashDisplayObjectContainer, the object model and
// FlashRender.
#pragma once

#include <cstdint>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObjectContainer.h"
#include "Flash/core/IFlashUnknown.h"

class FlashClipContainer : public FlashDisplayObjectContainer<IFlashSprite> {
public:
    // Sprite, display object.
    static constexpr int32_t kInterfaceIds[] = {IFlashSprite::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    enum ClipEdgeFlags : uint32_t { kTop = 1, kLeft = 2, kBottom = 4, kRight = 8 };

    // No children, the rectangle given, no clipping.
    FlashClipContainer(float x = 0.0f, float y = 0.0f, float width = 0.0f, float height = 0.0f);

    void setClipRect(float x, float y, float width, float height);
    void getClipRect(float& x, float& y, float& width, float& height) const;
    void setClipping(uint32_t flags) { _clipping = flags; }
    uint32_t getClipping() const { return _clipping; }

    void draw(FlashRender& render) override;
    // False beyond a clipped edge; otherwise the children decide.
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    // The clip rectangle, or its corners in the target's space.
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;

private:
    float _x;
    float _y;
    float _width;
    float _height;
    uint32_t _clipping = 0;
};

// A new empty container with the rectangle and no clipping, registered with the
// collector; the caller holds one reference.
CFlashUnknown<FlashClipContainer>* CreateFlashClipContainer(float x, float y, float width,
                                                            float height);
