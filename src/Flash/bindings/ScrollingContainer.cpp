/*
 * A sprite whose children are seen through a clip window that moves by the offsets _scrollX and
 * _scrollY, with one KineticScroller per axis driving them. onTouchBegin installs move, end and
 * cancel handlers on the touched root; once the finger passes a threshold, the container takes the
 * touch as a drag, cancels it for the object beneath and feeds positions to the scrollers. update
 * advances the enabled scrollers and applies their positions through setAxisScroll, which shifts
 * the base position while the position the container reports stays put. Child bounds, content rect
 * and visible list are caches that contentChanged marks stale; they are rebuilt lazily in the
 * order bounds, content, limits, visible list.
 */
#include "Flash/bindings/ScrollingContainer.h"

#include <algorithm>
#include <cmath>

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/Render/FlashRender.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Utils/Checks.h"

// Passed to MakeNativeHandler together with each operation code below.
const uint32_t ScrollingContainer::kHandlerClassSeed = NativeHandlerClassSeed("ScrollingContainer");

namespace {

// The operation codes of the container's native handlers.
enum ScrollingHandlerOperation : uint32_t {
    kScrollingTouchBegin = 1,
    kScrollingTouchMove = 2,
    kScrollingTouchEnd = 3,
    kScrollingTouchCancel = 4,
};

// An offset that is not a whole number breaks text pixel snapping.
bool ScrollOffsetIsFractional(float offset) {
    // The tolerance is 0.001: 3.0004 counts as whole and 3.01 does not. trunc keeps negatives
    // right, since -2.5 differs from -2 by 0.5.
    return std::fabs(offset - std::trunc(offset)) > 0.001f;
}

// The container's rectangles (content, overscroll, clip) are kept as four floats.
void StoreScrollingRect(float (&rect)[4], float a, float b, float c, float d) {
    rect[0] = a;
    rect[1] = b;
    rect[2] = c;
    rect[3] = d;
}

// An offset or window coordinate as the container keeps it: within
// ±kLargestCoordinate (callers refuse values that are not finite first).
float HeldScrollingCoordinate(float value) {
    // NaN must be refused before this call; std::min and std::max do not clamp it.
    const float limit = ScrollingContainer::kLargestCoordinate;
    return std::max(-limit, std::min(limit, value));
}

void LoadScrollingRect(const float (&rect)[4], float& a, float& b, float& c, float& d) {
    a = rect[0];
    b = rect[1];
    c = rect[2];
    d = rect[3];
}

// The per-axis operations of the container's interface, on an enabled axis's
// scroller (null: the axis is off, nothing happens).
void AddScrollerMagnetPoint(KineticScroller* scroller, float point) {
    if (scroller != nullptr) {
        scroller->addMagnetPoint(point);
        // Setting the cruise speed to the maximum makes released motion run at full speed until it
        // stops on the next magnet ahead.
        scroller->setCruiseSpeed(scroller->getMaxVelocity());
    }
}

void ScrollScrollerBy(KineticScroller* scroller, float distance, float speed) {
    // A second call while one is still animating is dropped, so the animation never restarts
    // midway.
    if (scroller != nullptr && !scroller->isAnimating()) {
        scroller->scrollBy(distance, speed);
    }
}

bool ScrollerIsMoving(const KineticScroller* scroller) {
    return scroller != nullptr && scroller->getVelocity() != 0.0f;
}

void StartScrollerConstantMotion(KineticScroller* scroller, float target, float step) {
    if (scroller != nullptr) {
        scroller->startConstantMotion(target, step);
    }
}

void StopScrollerConstantMotion(KineticScroller* scroller) {
    if (scroller != nullptr) {
        scroller->stopConstantMotion();
    }
}

}  // namespace

ScrollingContainer::ScrollingContainer() {
    // Only TouchBegin is registered on the container itself; the move, end and cancel handlers go
    // on the touched root for each touch.
    EventManager::getInstance().addHandler(
        this, FlashEventNames::TouchBegin,
        MakeNativeHandler(this, &ScrollingContainer::onTouchBegin, kHandlerClassSeed,
                          kScrollingTouchBegin),
        false);
}

ScrollingContainer::~ScrollingContainer() {
    // No handler may outlive the container it calls.
    EventManager::getInstance().removeAllHandlers(this);
    // The per-touch handlers live on another object, so removeAllHandlers(this) does not cover
    // them. The Entry records belong to the container.
    removeTouchRootHandlers();
    for (Entry* entry : _children) {
        delete entry;
    }
}

// ---- Display object -------------------------------------------------------------

void ScrollingContainer::draw(FlashRender& render) {
    IFlashCustomDrawOperation* operation = getCustomDrawOperation();
    // A false beforeDraw skips the whole draw, afterDraw included.
    if (operation != nullptr && !operation->beforeDraw(this, render)) {
        return;
    }
    const ClipEdges edges(_clipX, _clipY, _clipX, _clipY);
    // The scissor is pushed only when at least one axis clips, and the edges tell the renderer
    // which axes those are.
    const bool scissor = _clipX || _clipY;
    if (scissor) {
        const IRect rect(
            static_cast<int>(_clip[0] + _scrollX), static_cast<int>(_clip[3] + _scrollY),
            static_cast<int>(_clip[2] - _clip[0]), static_cast<int>(_clip[1] - _clip[3]));
        render.pushScissor(rect, edges);
    }
    validateVisibleList();
    // A fractional offset turns off text pixel snapping for the children's draw.
    const bool noSnap = ScrollOffsetIsFractional(_scrollX) || ScrollOffsetIsFractional(_scrollY);
    if (noSnap) {
        PushTextPixelSnap(false);
    }
    // Undoes both pushes in reverse order, even if a child's draw throws.
    struct PopOnExit {
        FlashRender& render;
        bool scissor;
        bool noSnap;
        ~PopOnExit() {
            if (noSnap) {
                PopTextPixelSnap();
            }
            if (scissor) {
                render.popScissor();
            }
        }
    };
    {
        PopOnExit pop{render, scissor, noSnap};
        // A copy: a child's draw may change the content.
        const std::vector<Entry*> visible = _visible;
        for (Entry* entry : visible) {
            FlashDisplayTree::DrawChild(render, entry->child);
        }
    }
    if (operation != nullptr) {
        operation->afterDraw(this, render);
    }
}

bool ScrollingContainer::hitTest(float x, float y, IHitTestDelegate* delegate) {
    if (!getVisible() || getHitTestTransparent()) {
        return false;
    }
    // x and y are in the container's own space, where the window sits at clip + scroll, so
    // subtracting the scroll lets the point be compared with the clip rect.
    const float wx = x - _scrollX;
    const float wy = y - _scrollY;
    if (wx < _clip[0] || wx > _clip[2] || wy < _clip[1] || wy > _clip[3]) {
        return false;
    }
    validateVisibleList();
    const std::vector<Entry*> visible = _visible;
    // Walks from last to first, so the child drawn on top is tested first.
    for (size_t i = visible.size(); i-- > 0;) {
        IFlashDisplayObject* child = visible[i]->child;
        if (!child->getVisible() || child->getHitTestTransparent()) {
            continue;
        }
        float lx = x;
        float ly = y;
        child->parentToLocal(lx, ly);
        if (child->hitTest(lx, ly, delegate)) {
            // A dispatcher container reports itself as well after a child was hit.
            if (getHitTestDispatcher()) {
                FlashDisplayTree::ReportHit(delegate, this, x, y);
            }
            return true;
        }
    }
    // Inside its window the container is always hit.
    if (delegate != nullptr) {
        // Keeps the container rooted for the collector while the delegate runs.
        FlashMarkSweep::StackRoot root(this);
        delegate->onHit(this, x, y);
    }
    return true;
}

bool ScrollingContainer::getBounds(float& x1, float& y1, float& x2, float& y2,
                                   IFlashDisplayObject* target) {
    // The bounds are the window, never the children: the clip rect ordered with min and max and
    // shifted by the scroll.
    const float left = std::min(_clip[0], _clip[2]) + _scrollX;
    const float right = std::max(_clip[0], _clip[2]) + _scrollX;
    const float top = std::min(_clip[1], _clip[3]) + _scrollY;
    const float bottom = std::max(_clip[1], _clip[3]) + _scrollY;
    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
    if (target != nullptr && target != this) {
        FlashDisplayTree::RectToTarget(this, target, x1, y1, x2, y2);
    }
    return true;
}

void ScrollingContainer::collectUpdates(FlashUpdateQueue& queue, float dt) {
    FlashMarkSweep::StackRoot root(this);
    queue.append(this, dt);
    // A count of zero means no descendant wants updates, so the children are not walked. Each
    // child's rate scales dt, and a rate of 0 skips that child.
    if (_updatableCount > 0) {
        for (size_t i = 0; i < _children.size(); ++i) {
            IFlashDisplayObject* child = _children[i]->child;
            const float rate = child->getUpdateRate();
            if (rate != 0.0f) {
                child->collectUpdates(queue, rate * dt);
            }
        }
    }
}

void ScrollingContainer::setPosition(float x, float y) {
    // The base stores the position minus the scroll and getPosition adds it back. With scrollX 30,
    // setPosition(100) stores 70 and getPosition returns 100.
    Base::setPosition(x - _scrollX, y - _scrollY);
}

void ScrollingContainer::getPosition(float& x, float& y) const {
    Base::getPosition(x, y);
    x += _scrollX;
    y += _scrollY;
}

void ScrollingContainer::setMatrix(const FlashMatrix& matrix) {
    FlashMatrix shifted = matrix;
    // Subtracts the scroll from m[2] and m[5], the same shift setPosition applies to x and y.
    shifted.m[2] = matrix.m[2] - _scrollX;
    shifted.m[5] = matrix.m[5] - _scrollY;
    Base::setMatrix(shifted);
}

void ScrollingContainer::update(float dt) {
    // Horizontal goes first; a disabled axis has no scroller and is skipped.
    for (bool horizontal : {true, false}) {
        if (KineticScroller* scroller = enabledScroller(horizontal)) {
            scroller->update(dt);
            setAxisScroll(scroller->getPosition(), horizontal);
        }
    }
}

void ScrollingContainer::setParent(IFlashSprite* parent) {
    // Moves this subtree's updatable count from the old parent chain to the new one before the
    // parent changes.
    FlashDisplayTree::MoveUpdatableCount(getParent(), parent, _updatableCount);
    Base::setParent(parent);
}

void ScrollingContainer::markChildren() {
    Base::markChildren();
    // The children are reachable only through the Entry records, so each one goes through
    // writeBarrier after the base marking.
    for (Entry* entry : _children) {
        FlashMarkSweep::writeBarrier(entry->child);
    }
}

// ---- Sprite ---------------------------------------------------------------------

void ScrollingContainer::addUpdatableCount(int delta) {
    // Each change is passed up the parent chain; zero stops at once.
    if (delta == 0) {
        return;
    }
    _updatableCount += delta;
    if (IFlashSprite* parent = getParent()) {
        parent->addUpdatableCount(delta);
    }
}

IFlashDisplayObject* ScrollingContainer::getChildByName(const std::string& name) const {
    for (Entry* entry : _children) {
        if (entry->child->getName() == name) {
            return entry->child;
        }
    }
    return nullptr;
}

IFlashDisplayObject* ScrollingContainer::addChild(IFlashDisplayObject* child) {
    return addChildAt(child, getChildrenCount());
}

IFlashDisplayObject* ScrollingContainer::removeChild(IFlashDisplayObject* child) {
    const int index = getChildIndex(child);
    // A child that is not in the container comes back unchanged.
    return index >= 0 ? removeChildAt(index) : child;
}

bool ScrollingContainer::acceptsChild(IFlashDisplayObject* child) {
    if (!FlashDisplayTree::AcceptsChild(this, child)) {
        return false;
    }
    // A child that still has a parent is refused; it must be removed from there first.
    if (child->getParent() != nullptr) {
        Halt("display object has another parent");
        return false;
    }
    return true;
}

IFlashDisplayObject* ScrollingContainer::addChildAt(IFlashDisplayObject* child, int index) {
    if (!acceptsChild(child)) {
        return child;
    }
    // A negative index is refused, and an index past the end appends: with 3 children, index 10
    // adds at the back.
    if (index < 0) {
        Halt("child index out of range: " + std::to_string(index));
        return child;
    }
    Entry* entry = new Entry;
    entry->child = child;
    child->setParent(this);
    // Bounds are cached in the container's space; contentChanged then marks them stale, so
    // validateChildBounds reads them again later.
    child->getBounds(entry->x1, entry->y1, entry->x2, entry->y2, this);
    if (index < getChildrenCount()) {
        _children.insert(_children.begin() + index, entry);
    } else {
        _children.push_back(entry);
    }
    contentChanged();
    FlashDisplayTree::SendChildEvent(child, FlashEventNames::Added);
    return child;
}

IFlashDisplayObject* ScrollingContainer::removeChildAt(int index) {
    if (index < 0 || index >= getChildrenCount()) {
        Halt("child index out of range: " + std::to_string(index));
        return nullptr;
    }
    Entry* entry = _children[index];
    IFlashDisplayObject* child = entry->child;
    child->setParent(nullptr);
    // contentChanged empties _visible before the Entry is deleted, so the visible list never holds
    // a freed pointer.
    contentChanged();
    _children.erase(_children.begin() + index);
    delete entry;
    FlashDisplayTree::SendChildEvent(child, FlashEventNames::Removed);
    return child;
}

IFlashDisplayObject* ScrollingContainer::getChildAt(int index) const {
    if (index < 0 || index >= getChildrenCount()) {
        return nullptr;
    }
    return _children[index]->child;
}

int ScrollingContainer::getChildIndex(IFlashDisplayObject* child) const {
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i]->child == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Scrolling container --------------------------------------------------------

void ScrollingContainer::contentChanged() {
    _visibleValid = false;
    // _visible holds raw Entry pointers, so it is emptied now rather than only flagged. A manual
    // content rect stays valid.
    _visible.clear();
    _childBoundsValid = false;
    if (_autoContentRect) {
        _contentRectValid = false;
    }
}

void ScrollingContainer::setContentRect(float x1, float y1, float x2, float y2) {
    // Each new content rect takes effect on the scroller limits at once.
    StoreScrollingRect(_content, x1, y1, x2, y2);
    recomputeLimits();
}

void ScrollingContainer::getContentRect(float& x1, float& y1, float& x2, float& y2) {
    LoadScrollingRect(_content, x1, y1, x2, y2);
}

void ScrollingContainer::setOverscroll(float left, float top, float right, float bottom) {
    StoreScrollingRect(_overscroll, left, top, right, bottom);
    recomputeLimits();
}

void ScrollingContainer::getOverscroll(float& left, float& top, float& right, float& bottom) {
    LoadScrollingRect(_overscroll, left, top, right, bottom);
}

void ScrollingContainer::setAutoContentRect(bool automatic) {
    if (automatic == _autoContentRect) {
        return;
    }
    _autoContentRect = automatic;
    if (automatic) {
        _contentRectValid = false;
    } else {
        updateContent();
    }
}

void ScrollingContainer::setHorizontalKineticScroll(bool enabled) {
    setAxisKineticScroll(enabled, true);
}

KineticScroller* ScrollingContainer::getHorizontalScroller() {
    // The content rect is refreshed first, so the returned scroller's limits match the current
    // children.
    updateContent();
    return &_scrollerX;
}

void ScrollingContainer::setVerticalKineticScroll(bool enabled) {
    setAxisKineticScroll(enabled, false);
}

KineticScroller* ScrollingContainer::getVerticalScroller() {
    updateContent();
    return &_scrollerY;
}

void ScrollingContainer::setClipRect(float x1, float y1, float x2, float y2) {
    // A non-finite coordinate drops the whole call; the other values are clamped.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    StoreScrollingRect(_clip, HeldScrollingCoordinate(x1), HeldScrollingCoordinate(y1),
                       HeldScrollingCoordinate(x2), HeldScrollingCoordinate(y2));
    _childBoundsValid = false;
}

void ScrollingContainer::getClipRect(float& x1, float& y1, float& x2, float& y2) {
    LoadScrollingRect(_clip, x1, y1, x2, y2);
}

void ScrollingContainer::setHorizontalScroll(float scroll) {
    setAxisScroll(scroll, true);
}

void ScrollingContainer::setVerticalScroll(float scroll) {
    setAxisScroll(scroll, false);
}

void ScrollingContainer::setAxisScroll(float scroll, bool horizontal) {
    // A non-finite value is ignored, and an unchanged value returns before any Scroll event is
    // sent.
    if (!std::isfinite(scroll)) {
        return;
    }
    scroll = HeldScrollingCoordinate(scroll);
    float& current = horizontal ? _scrollX : _scrollY;
    if (scroll == current) {
        return;
    }
    float x, y;
    // The position is read before the scroll changes and set again afterwards, so the base shifts
    // by the change. At position 100, going from scroll 0 to 40 stores 60, and the content shows
    // 40 units further along.
    getPosition(x, y);
    current = scroll;
    if (horizontal ? _scrollXEnabled : _scrollYEnabled) {
        updateContent();
        recomputeLimits();
        (horizontal ? _scrollerX : _scrollerY).setPosition(scroll);
    }
    setPosition(x, y);
    _visibleValid = false;
    // The Scroll event goes to the container after all state is updated; StackRoot keeps it alive
    // while handlers run.
    FlashMarkSweep::StackRoot self(this);
    FlashEvent event(FlashEventNames::Scroll, true);
    EventManager::getInstance().dispatchToTarget(this, event);
}

void ScrollingContainer::setAxisKineticScroll(bool enabled, bool horizontal) {
    (horizontal ? _scrollXEnabled : _scrollYEnabled) = enabled;
    (horizontal ? _scrollerX : _scrollerY).setPosition(horizontal ? _scrollX : _scrollY);
    // The seeded position is then clamped into the new range.
    recomputeLimits();
}

KineticScroller* ScrollingContainer::enabledScroller(bool horizontal) {
    if (horizontal) {
        return _scrollXEnabled ? &_scrollerX : nullptr;
    }
    return _scrollYEnabled ? &_scrollerY : nullptr;
}

void ScrollingContainer::setMaxVelocity(float velocity) {
    // Both scrollers change, enabled or not.
    _scrollerX.setMaxVelocity(velocity);
    _scrollerY.setMaxVelocity(velocity);
}

void ScrollingContainer::setContentAlign(float horizontal, float vertical) {
    // An alignment outside 0 to 1 is reported but still stored.
    if (!(horizontal >= 0.0f && horizontal <= 1.0f)) {
        ReportError("Assersion failed", "hAlign >= 0.f && hAlign <= 1.f", __FILE__, __LINE__);
    }
    if (!(vertical >= 0.0f && vertical <= 1.0f)) {
        ReportError("Assersion failed", "vAlign >= 0.f && vAlign <= 1.f", __FILE__, __LINE__);
    }
    _alignX = horizontal;
    _alignY = vertical;
}

void ScrollingContainer::resetScrollPosition() {
    // Only the scroller moves; the offset follows on the next update.
    forEachEnabledScroller(
        [](KineticScroller& scroller) { scroller.setPosition(scroller.getMinimum()); });
}

// The same distance applies to both ends of each enabled axis.
void ScrollingContainer::setScrollerBounceNP(int distance) {
    forEachEnabledScroller(
        [distance](KineticScroller& scroller) { scroller.setOverscroll(distance); });
}

void ScrollingContainer::setScroll(bool horizontal, bool vertical) {
    // One flag per axis turns on both clipping and kinetic scrolling. The child bounds go stale
    // only when clipping actually changed.
    const bool changed = horizontal != _clipX || vertical != _clipY;
    _clipX = horizontal;
    _clipY = vertical;
    setHorizontalKineticScroll(horizontal);
    setVerticalKineticScroll(vertical);
    if (changed) {
        _childBoundsValid = false;
    }
}

void ScrollingContainer::AddMagnitPointVertical(float point) {
    // These forward to an axis's scroller only while that axis is enabled.
    AddScrollerMagnetPoint(enabledScroller(false), point);
}

void ScrollingContainer::AddMagnitPointHorizontal(float point) {
    AddScrollerMagnetPoint(enabledScroller(true), point);
}

void ScrollingContainer::SetPositionVertical(float distance, float speed) {
    ScrollScrollerBy(enabledScroller(false), distance, speed);
}

void ScrollingContainer::SetPositionHorizontal(float distance, float speed) {
    ScrollScrollerBy(enabledScroller(true), distance, speed);
}

bool ScrollingContainer::IsScrollingHorizontally() {
    return ScrollerIsMoving(enabledScroller(true));
}

bool ScrollingContainer::IsScrollingVertically() {
    return ScrollerIsMoving(enabledScroller(false));
}

void ScrollingContainer::StartConstantVerticalMotion(float target, float step) {
    StartScrollerConstantMotion(enabledScroller(false), target, step);
}

void ScrollingContainer::StopConstantVerticalMotion() {
    StopScrollerConstantMotion(enabledScroller(false));
}

void ScrollingContainer::StartConstantHorizontalMotion(float target, float step) {
    StartScrollerConstantMotion(enabledScroller(true), target, step);
}

void ScrollingContainer::StopConstantHorizontalMotion() {
    StopScrollerConstantMotion(enabledScroller(true));
}

void ScrollingContainer::StopKineticScroll() {
    // Zeroes the velocity of each enabled scroller. A finger still down must pass the threshold
    // again before it feeds the scrollers.
    _dragging = false;
    forEachEnabledScroller([](KineticScroller& scroller) { scroller.setVelocity(0.0f); });
}

// ---- Caches ---------------------------------------------------------------------

void ScrollingContainer::recomputeLimits() {
    struct Axis {
        bool enabled;
        KineticScroller& scroller;
        float contentLow, contentHigh, overLow, overHigh, clipLow, clipHigh, align;
    };
    const Axis axes[] = {
        {_scrollXEnabled, _scrollerX, _content[0], _content[2], _overscroll[0], _overscroll[2],
         _clip[0], _clip[2], _alignX},
        {_scrollYEnabled, _scrollerY, _content[1], _content[3], _overscroll[1], _overscroll[3],
         _clip[1], _clip[3], _alignY},
    };
    for (const Axis& axis : axes) {
        if (!axis.enabled) {
            continue;
        }
        // Content 0..1000 in a clip of 0..300 with no overscroll gives a range of 0..700. Content
        // 0..200 gives lo 0 and hi -100, which collapse to -50 with align 0.5.
        float lo = axis.contentLow - axis.overLow - axis.clipLow;
        float hi = axis.contentHigh + axis.overHigh - axis.clipHigh;
        if (lo > hi) {
            // Content smaller than the window: placed by the alignment.
            lo = hi = lo + (hi - lo) * axis.align;
        }
        axis.scroller.setLimits(lo, hi);
        // The scroller's position is kept inside the new range.
        axis.scroller.setPosition(std::max(lo, std::min(hi, axis.scroller.getPosition())));
    }
}

void ScrollingContainer::validateChildBounds() {
    if (_childBoundsValid) {
        return;
    }
    _childBoundsValid = true;
    for (Entry* entry : _children) {
        entry->child->getBounds(entry->x1, entry->y1, entry->x2, entry->y2, this);
    }
}

void ScrollingContainer::updateContent() {
    if (!_autoContentRect || _contentRectValid) {
        return;
    }
    validateChildBounds();
    if (!_children.empty()) {
        // The content is the union of the cached child bounds. With no children the rect stays as
        // it was, but the limits are still recomputed.
        float x1 = _children[0]->x1;
        float y1 = _children[0]->y1;
        float x2 = _children[0]->x2;
        float y2 = _children[0]->y2;
        for (const Entry* entry : _children) {
            x1 = std::min(x1, entry->x1);
            y1 = std::min(y1, entry->y1);
            x2 = std::max(x2, entry->x2);
            y2 = std::max(y2, entry->y2);
        }
        setContentRect(x1, y1, x2, y2);
    }
    recomputeLimits();
    _contentRectValid = true;
}

void ScrollingContainer::validateVisibleList() {
    if (_visibleValid) {
        return;
    }
    validateChildBounds();
    updateContent();
    // The window in container space is clip + scroll. Children that overlap it, with touching
    // edges counting, are visible and keep child order.
    const float left = _clip[0] + _scrollX;
    const float right = _clip[2] + _scrollX;
    const float top = _clip[1] + _scrollY;
    const float bottom = _clip[3] + _scrollY;
    _visible.clear();
    for (Entry* entry : _children) {
        if (entry->x2 >= left && entry->x1 <= right && entry->y2 >= top && entry->y1 <= bottom) {
            _visible.push_back(entry);
        }
    }
    _visibleValid = true;
}

// ---- Touches --------------------------------------------------------------------

void ScrollingContainer::onTouchBegin(TouchEvent& event) {
    // A touch that begins while another is followed (a scripted touch, or one in
    // another tree the container has moved to) replaces it: the earlier root's
    // handlers go first, or they would outlive the container.
    removeTouchRootHandlers();
    // The handlers go on the root so that moves outside the container still reach it.
    IFlashDisplayObject* root = event.getCurrentTarget()->getRoot();
    _touchRoot.reset(root);
    _followingTouch = true;
    _dragging = false;
    // The start point is kept in window coordinates, as onTouchMove computes them.
    _touchStartX = event.getLocalX() - _scrollX;
    _touchStartY = event.getLocalY() - _scrollY;
    EventManager& events = EventManager::getInstance();
    _moveHandlerId = events.addHandler(root, FlashEventNames::TouchMove,
                                       MakeNativeHandler(this, &ScrollingContainer::onTouchMove,
                                                         kHandlerClassSeed, kScrollingTouchMove),
                                       false);
    _endHandlerId = events.addHandler(root, FlashEventNames::TouchEnd,
                                      MakeNativeHandler(this, &ScrollingContainer::onTouchEnd,
                                                        kHandlerClassSeed, kScrollingTouchEnd),
                                      false);
    _cancelHandlerId =
        events.addHandler(root, FlashEventNames::TouchCancel,
                          MakeNativeHandler(this, &ScrollingContainer::onTouchCancel,
                                            kHandlerClassSeed, kScrollingTouchCancel),
                          false);
    // Each enabled scroller is held; finishTouch releases them with unhold.
    forEachEnabledScroller([](KineticScroller& scroller) { scroller.hold(); });
}

void ScrollingContainer::onTouchMove(TouchEvent& event) {
    // Moves that are already handled, or that come when no touch is followed, are ignored.
    if (event.isHandled() || !_followingTouch) {
        return;
    }
    event.setHandled();
    // The point is in the space of the root whose handler runs, which the delivery
    // holds.
    float x = event.getLocalX();
    float y = event.getLocalY();
    event.getCurrentTarget()->localToTarget(x, y, this);
    x -= _scrollX;
    y -= _scrollY;
    if (!_dragging) {
        const float dx = x - _touchStartX;
        const float dy = y - _touchStartY;
        // A drag starts when a move on an enabled axis exceeds about 12.2 units (the square root
        // of 150): dx 13 gives 169.
        const bool starts =
            (_scrollXEnabled && dx * dx > 150.0f) || (_scrollYEnabled && dy * dy > 150.0f);
        if (starts) {
            _dragging = true;
            // Both scrollers get touchDown at the start point; update only advances the enabled
            // ones.
            _scrollerX.touchDown(_touchStartX);
            _scrollerY.touchDown(_touchStartY);
            // The object under the finger lets go: the touch is a drag now.
            FlashMarkSweep::StackRoot self(this);
            TouchEvent cancel(FlashEventNames::TouchCancel, event.getTouchId(), event.getGlobalX(),
                              event.getGlobalY());
            // The flag makes onTouchCancel ignore the cancel the container sends itself, so it
            // keeps following the touch. It is cleared on an exception too.
            _cancelInProgress = true;
            try {
                EventManager::getInstance().dispatch(event.getTarget(), cancel);
            } catch (...) {
                _cancelInProgress = false;
                throw;
            }
            _cancelInProgress = false;
        }
    }
    if (_dragging) {
        _scrollerX.touchMoveTo(x);
        _scrollerY.touchMoveTo(y);
        _lastTouchX = x;
        _lastTouchY = y;
    }
    // Every followed move stops here, even before a drag starts.
    event.stopPropagation();
}

void ScrollingContainer::onTouchEnd(TouchEvent& event) {
    finishTouch(event, true);
}

void ScrollingContainer::onTouchCancel(TouchEvent& event) {
    if (_cancelInProgress) {
        return;
    }
    finishTouch(event, false);
}

void ScrollingContainer::finishTouch(TouchEvent& event, bool stopEvent) {
    if (_dragging) {
        // The scrollers are released at the last dragged point, not at the event's point. Only an
        // end event is stopped; a cancel carries on.
        _scrollerX.touchUp(_lastTouchX);
        _scrollerY.touchUp(_lastTouchY);
        if (stopEvent) {
            event.stopImmediatePropagation();
        }
        _dragging = false;
    }
    removeTouchRootHandlers();
    forEachEnabledScroller([](KineticScroller& scroller) { scroller.unhold(); });
}

void ScrollingContainer::removeTouchRootHandlers() {
    if (!_followingTouch) {
        return;
    }
    // By id: the root may be gone (its handlers went with it), and another object
    // may have its address by now.
    EventManager& events = EventManager::getInstance();
    // The handlers are removed by id.
    events.removeHandlerById(_moveHandlerId);
    events.removeHandlerById(_endHandlerId);
    events.removeHandlerById(_cancelHandlerId);
    _touchRoot.reset();
    _followingTouch = false;
}

LiveScrollingContainer* CreateScrollingContainer(bool horizontal, bool vertical, float x1, float y1,
                                                 float x2, float y2) {
    // Both axes take the flags for clipping and kinetic scrolling before the clip rect is set. The
    // container is then registered with the collector and takes one reference before it is
    // returned.
    LiveScrollingContainer* container = new LiveScrollingContainer();
    container->setScroll(horizontal, vertical);
    container->setClipRect(x1, y1, x2, y2);
    IGCRef* ref = GCRefOf(container);
    FlashMarkSweep::registerObject(ref);
    ref->addRef();
    return container;
}
