// IScrollingContainer: a sprite that shows its children through a clip window and
// scrolls them with kinetic scrollers, one per axis.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Main thread only. Depends on IFlashDisplayObject.
#pragma once

#include <cstdint>

#include "Flash/core/IFlashDisplayObject.h"

// The scroller type is only named here, so the two scroller getters can hand out pointers without
// this header needing its definition.
class KineticScroller;

// asScrollingContainer answers this interface only for a class whose kInterfaceIds list holds 8,
// and gives null for every other class; being a sprite, it also carries the children and the
// walks.
class IScrollingContainer : public IFlashSprite {
public:
    // The id that the cast scans for; it must stay apart from ids 1 to 7 used by the other display
    // interfaces.
    static constexpr int32_t kInterfaceId = 8;

    virtual void contentChanged() = 0;
    virtual void setContentRect(float x1, float y1, float x2, float y2) = 0;
    // Answers through the four references, in the same order that setContentRect takes them.
    virtual void getContentRect(float& x1, float& y1, float& x2, float& y2) = 0;
    virtual void setOverscroll(float left, float top, float right, float bottom) = 0;
    virtual void getOverscroll(float& left, float& top, float& right, float& bottom) = 0;
    virtual void setAutoContentRect(bool automatic) = 0;
    virtual bool getAutoContentRect() = 0;
    virtual void setHorizontalKineticScroll(bool enabled) = 0;
    virtual KineticScroller* getHorizontalScroller() = 0;
    virtual void setVerticalKineticScroll(bool enabled) = 0;
    virtual KineticScroller* getVerticalScroller() = 0;
    virtual void setClipRect(float x1, float y1, float x2, float y2) = 0;
    virtual void getClipRect(float& x1, float& y1, float& x2, float& y2) = 0;
    virtual void setHorizontalScroll(float scroll) = 0;
    virtual float getHorizontalScroll() = 0;
    virtual void setVerticalScroll(float scroll) = 0;
    virtual float getVerticalScroll() = 0;
    virtual float getMaxVelocity() = 0;
    virtual void setMaxVelocity(float velocity) = 0;
    virtual void setContentAlign(float horizontal, float vertical) = 0;
    virtual void resetScrollPosition() = 0;
    virtual void setScrollerBounceNP(int distance) = 0;
    virtual void setScroll(bool horizontal, bool vertical) = 0;
    virtual void AddMagnitPointVertical(float point) = 0;
    virtual void AddMagnitPointHorizontal(float point) = 0;
    virtual void SetPositionVertical(float distance, float speed) = 0;
    virtual void SetPositionHorizontal(float distance, float speed) = 0;
    virtual bool IsScrollingHorizontally() = 0;
    virtual bool IsScrollingVertically() = 0;
    virtual void StartConstantVerticalMotion(float target, float step) = 0;
    virtual void StopConstantVerticalMotion() = 0;
    virtual void StartConstantHorizontalMotion(float target, float step) = 0;
    virtual void StopConstantHorizontalMotion() = 0;
    virtual void StopKineticScroll() = 0;

protected:
    // Protected and not virtual: nothing deletes through this interface, and the object's life
    // runs through the IGCRef count.
    ~IScrollingContainer() = default;
};
