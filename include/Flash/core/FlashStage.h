// FlashStage: the root of one display list. It maps a fixed design size onto the
// screen area given to it with one of four scale modes (noScale, exactFit,
// noBorder, showAll), scale limits and a centred alignment; it tells the whole
// display list about every layout with a "resize" event carrying the stage size
// before and after; it announces children that join or leave it directly with
// "addedToStage" and "removedFromStage"; and it carries the touch state of its
// display list (UIEventManagerBase).
//
// The stage refuses rotation, scale and shear of itself; its position is its
// origin, which its matrix takes at the next layout. The live object is
// CFlashUnknown<FlashStage>, a sprite and a display object.
// Main thread only. Depends on FlashDisplayObjectContainer, the event manager and
// UIEventManagerBase.
#pragma once

#include <cstdint>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObjectContainer.h"
#include "Flash/events/UIEventManager.h"

class FlashStage : public FlashDisplayObjectContainer<IFlashSprite>, public UIEventManagerBase {
    using Container = FlashDisplayObjectContainer<IFlashSprite>;

public:
    static constexpr int32_t kInterfaceIds[] = {IFlashSprite::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    enum ScaleMode : int32_t { kNoScale = 0, kExactFit = 1, kNoBorder = 2, kShowAll = 3 };

    FlashStage();
    ~FlashStage() override;

    // Design, screen and stage size all become the size; then the layout runs.
    void setDesignSize(float width, float height);
    void setScaleMode(int32_t mode);
    void setScaleLimits(float minimum, float maximum);
    // Scales and places the stage, then broadcasts "resize"; runs on every call of
    // the setters above, also when nothing changed.
    void layout();

    void getOrigin(float& x, float& y) const;
    void getStageSize(float& width, float& height) const;
    void getDesignSize(float& width, float& height) const;
    void getScaleLimits(float& minimum, float& maximum) const;
    int32_t getScaleMode() const { return _scaleMode; }

    // The origin only; the matrix follows at the next layout.
    void setPosition(float x, float y) override;
    void setRotation(float rotation) override;
    void setShear(float shear) override;
    void setScale(float sx, float sy) override;
    // Only a pure translation, which becomes the origin.
    void setMatrix(const FlashMatrix& matrix) override;
    IFlashDisplayObject* addChildAt(IFlashDisplayObject* child, int index) override;
    IFlashDisplayObject* removeChildAt(int index) override;

    void markChildren() override { Container::markChildren(); }

private:
    float _originX = 0.0f;
    float _originY = 0.0f;
    float _screenWidth = 0.0f;
    float _screenHeight = 0.0f;
    float _stageWidth = 0.0f;
    float _stageHeight = 0.0f;
    float _designWidth = 0.0f;
    float _designHeight = 0.0f;
    float _alignX = 0.5f;
    float _alignY = 0.5f;
    float _minScale = 0.0f;
    float _maxScale = 1000000.0f;
    int32_t _scaleMode = kShowAll;
};

using LiveFlashStage = CFlashUnknown<FlashStage>;
