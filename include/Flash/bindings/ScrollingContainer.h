// ScrollingContainer: a display object that shows its children through a clip
// window and scrolls them with the finger, one KineticScroller per axis. The live
// object is CFlashUnknown<ScrollingContainer>; CreateScrollingContainer makes one
// as scripts get it (scroll axes, then the window, then registration).
//
// It keeps its own child list with each child's bounds cached in its space, and
// draws and hit-tests only the children whose bounds meet the window. The matrix
// translation holds position − scroll, so changing the scroll moves the children
// while getPosition stays. Inside its window it is always hit, so a touch on an
// empty part still starts a drag. Walks (visitDepthFirst, visitByLevel) and
// swapChildren do nothing: a broadcast reaches no descendant of a scrolling
// container. It refuses what every container refuses (FlashDisplayTree::
// AcceptsChild: null, itself and its ancestors, a list too deep) and also a child
// that has another parent.
//
// Touches: a "touchBegin" handler on the container binds three temporary
// handlers ("touchMove", "touchEnd", "touchCancel") on the touch's root. Native
// handler identities name the class and the operation, not the container: with
// nested containers the inner one's root handlers stand for both, and the outer
// one stays held until a touch that begins outside the inner one ends. A touch
// that begins while another is followed replaces it (its root handlers go).
//
// Scripts call contentChanged when children move or change size. Every change of
// the offset sends "scroll" (upward flag set) to the container.
//
// Offsets and the window's coordinates are finite and within
// ±kLargestCoordinate: an offset, or a window, with a value that is not a number
// is ignored (the old one stays, also when a scroller's position is not one), and
// larger values are held at the limit.
// Main thread only. Depends on the display-object templates, the event manager,
// TouchEvent, FlashRender, the text flag stacks and KineticScroller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Flash/bindings/KineticScroller.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/DisplayObjectLink.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/IScrollingContainer.h"

class TouchEvent;

class ScrollingContainer : public FlashDisplayObject<IScrollingContainer> {
    using Base = FlashDisplayObject<IScrollingContainer>;

public:
    static constexpr int32_t kInterfaceIds[] = {IScrollingContainer::kInterfaceId,
                                                IFlashSprite::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};
    // The class seed of the container's native handler identities.
    static const uint32_t kHandlerClassSeed;
    // The largest offset and window coordinate either way, 2^24: beyond it a float
    // holds no longer every whole pixel, and below it the window's corners and
    // sizes, which drawing turns into ints, stay well within an int.
    static constexpr float kLargestCoordinate = 16777216.0f;

    ScrollingContainer();
    ScrollingContainer(const ScrollingContainer&) = delete;
    ScrollingContainer& operator=(const ScrollingContainer&) = delete;
    ~ScrollingContainer() override;

    // The container's lifeline serves the copies of its native handlers too
    // (acquireLifeline, from its DisplayObjectLifelinePart).

    // Display object.
    void draw(FlashRender& render) override;
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;
    void collectUpdates(FlashUpdateQueue& queue, float dt) override;
    void setPosition(float x, float y) override;
    void getPosition(float& x, float& y) const override;
    void setMatrix(const FlashMatrix& matrix) override;
    void update(float dt) override;
    bool needsUpdate() const override { return true; }
    void setParent(IFlashSprite* parent) override;
    void markChildren() override;

    // Sprite.
    void addUpdatableCount(int delta) override;
    IFlashDisplayObject* getChildByName(const std::string& name) const override;
    IFlashDisplayObject* addChild(IFlashDisplayObject* child) override;
    IFlashDisplayObject* removeChild(IFlashDisplayObject* child) override;
    IFlashDisplayObject* addChildAt(IFlashDisplayObject* child, int index) override;
    IFlashDisplayObject* removeChildAt(int index) override;
    IFlashDisplayObject* getChildAt(int index) const override;
    int getChildrenCount() const override { return static_cast<int>(_children.size()); }
    int getChildIndex(IFlashDisplayObject* child) const override;
    void swapChildren(int, int) override {}
    void visitDepthFirst(IFlashVisitor&, bool) override {}
    void visitByLevel(IFlashVisitor&, bool) override {}

    // Scrolling container.
    void contentChanged() override;
    void setContentRect(float x1, float y1, float x2, float y2) override;
    void getContentRect(float& x1, float& y1, float& x2, float& y2) override;
    void setOverscroll(float left, float top, float right, float bottom) override;
    void getOverscroll(float& left, float& top, float& right, float& bottom) override;
    void setAutoContentRect(bool automatic) override;
    bool getAutoContentRect() override { return _autoContentRect; }
    void setHorizontalKineticScroll(bool enabled) override;
    KineticScroller* getHorizontalScroller() override;
    void setVerticalKineticScroll(bool enabled) override;
    KineticScroller* getVerticalScroller() override;
    void setClipRect(float x1, float y1, float x2, float y2) override;
    void getClipRect(float& x1, float& y1, float& x2, float& y2) override;
    void setHorizontalScroll(float scroll) override;
    float getHorizontalScroll() override { return _scrollX; }
    void setVerticalScroll(float scroll) override;
    float getVerticalScroll() override { return _scrollY; }
    float getMaxVelocity() override { return _scrollerX.getMaxVelocity(); }
    void setMaxVelocity(float velocity) override;
    void setContentAlign(float horizontal, float vertical) override;
    void resetScrollPosition() override;
    void setScrollerBounceNP(int distance) override;
    void setScroll(bool horizontal, bool vertical) override;
    void AddMagnitPointVertical(float point) override;
    void AddMagnitPointHorizontal(float point) override;
    void SetPositionVertical(float distance, float speed) override;
    void SetPositionHorizontal(float distance, float speed) override;
    bool IsScrollingHorizontally() override;
    bool IsScrollingVertically() override;
    void StartConstantVerticalMotion(float target, float step) override;
    void StopConstantVerticalMotion() override;
    void StartConstantHorizontalMotion(float target, float step) override;
    void StopConstantHorizontalMotion() override;
    void StopKineticScroll() override;

    // Whether a drag is in progress, and the root the temporary handlers are on.
    bool isDragging() const { return _dragging; }
    IFlashDisplayObject* getTouchRoot() const { return _touchRoot.get(); }

private:
    struct Entry {
        float x1 = 0.0f;
        float y1 = 0.0f;
        float x2 = 0.0f;
        float y2 = 0.0f;
        IFlashDisplayObject* child = nullptr;
    };

    // The touch handlers.
    void onTouchBegin(TouchEvent& event);
    void onTouchMove(TouchEvent& event);
    void onTouchEnd(TouchEvent& event);
    void onTouchCancel(TouchEvent& event);
    void finishTouch(TouchEvent& event, bool stopEvent);
    // Takes the followed touch's handlers off its root; nothing when none is followed.
    void removeTouchRootHandlers();

    void recomputeLimits();
    void validateChildBounds();
    void updateContent();
    void validateVisibleList();
    // The scroll of one axis through the common path of both setters.
    void setAxisScroll(float scroll, bool horizontal);
    // Kinetic scrolling of one axis switched on or off, for both setters.
    void setAxisKineticScroll(bool enabled, bool horizontal);
    // The axis's scroller while kinetic scrolling along it is on, else null: the
    // scroller operations act on enabled axes only.
    KineticScroller* enabledScroller(bool horizontal);
    // Calls op with each enabled axis's scroller, the horizontal one first.
    template <typename Operation>
    void forEachEnabledScroller(Operation op) {
        for (bool horizontal : {true, false}) {
            if (KineticScroller* scroller = enabledScroller(horizontal)) {
                op(*scroller);
            }
        }
    }
    bool acceptsChild(IFlashDisplayObject* child);

    int32_t _updatableCount = 0;
    std::vector<Entry*> _children;
    std::vector<Entry*> _visible;
    float _clip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float _content[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float _overscroll[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool _autoContentRect = true;
    bool _contentRectValid = false;
    float _alignX = 0.0f;
    float _alignY = 0.0f;
    bool _scrollXEnabled = false;
    bool _scrollYEnabled = false;
    KineticScroller _scrollerX;
    KineticScroller _scrollerY;
    bool _visibleValid = true;
    bool _childBoundsValid = true;
    bool _clipX = false;
    bool _clipY = false;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    bool _cancelInProgress = false;
    bool _dragging = false;
    float _touchStartX = 0.0f;
    float _touchStartY = 0.0f;
    float _lastTouchX = 0.0f;
    float _lastTouchY = 0.0f;
    // While a touch is followed: the root its handlers are on (null once the root
    // is gone) and their ids.
    bool _followingTouch = false;
    DisplayObjectLink _touchRoot;
    uint32_t _moveHandlerId = 0;
    uint32_t _endHandlerId = 0;
    uint32_t _cancelHandlerId = 0;
};

using LiveScrollingContainer = CFlashUnknown<ScrollingContainer>;

// A registered container scrolling along the axes given, with its window; the
// caller holds the one reference.
LiveScrollingContainer* CreateScrollingContainer(bool horizontal, bool vertical, float x1, float y1,
                                                 float x2, float y2);
