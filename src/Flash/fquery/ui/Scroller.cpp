/*
 * Turns a track with "min", "max" and "bar" parts into a slider whose value stays between the
 * options' minimum and maximum, may snap to a step, and is shown by placing the bar on the line
 * between the two markers. initialise binds the value query and set handlers and a touch-begin
 * handler on the track, and a touch-begin handler on the bar. A bar touch binds move, end and
 * cancel handlers on the bar's root, so the drag goes on wherever the finger moves, and endDrag
 * takes them off again. Each move projects the point onto the marker segment, sets the value, and
 * breaks the drag once the point strays past breakDistance. Every setValue sends "changed" to the
 * track and moves the bar, and the parts are looked up again on each use.
 */
#include "Flash/fquery/ui/Scroller.h"

#include <cmath>
#include <string>

#include "Core/Log.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/LocalStorage.h"

namespace fquery {
namespace ui {

// The destructor and endDrag rebuild callbacks from this seed and the codes below, so what they
// unbind matches what was bound.
const uint32_t Scroller::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::Scroller");

namespace {

// The operation codes of the scroller's native handlers.
enum ScrollerHandlerOperation : uint32_t {
    kScrollerQueryNumber = 1,
    kScrollerSetNumber = 2,
    kScrollerTrackTouchBegin = 3,
    kScrollerBarTouchBegin = 4,
    kScrollerDragEnd = 5,
    kScrollerDragCancel = 6,
    kScrollerDragMove = 7,
};

// Used both to bind and, rebuilt the same way, to unbind.
template <class E>
EventManager::Callback ScrollerHandler(Scroller* scroller, void (Scroller::*operation)(E&),
                                       uint32_t code) {
    return MakeNativeHandler(scroller, operation, Scroller::kHandlerClassSeed, code);
}

// The drag handlers, in the order they are bound on the root.
struct ScrollerDragBinding {
    const char* type;
    void (Scroller::*operation)(TouchEvent&);
    uint32_t code;
};
// onBarTouchBegin binds from this table and endDrag unbinds from it, so the two stay in step.
const ScrollerDragBinding kScrollerDragBindings[] = {
    {FlashEventNames::TouchEnd, &Scroller::onDragEnd, kScrollerDragEnd},
    {FlashEventNames::TouchCancel, &Scroller::onDragCancel, kScrollerDragCancel},
    {FlashEventNames::TouchMove, &Scroller::onDragMove, kScrollerDragMove},
};

// "min, bar" for the parts a track lacks.
std::string MissingScrollerParts(IFlashDisplayObject* minMarker, IFlashDisplayObject* maxMarker,
                                 IFlashDisplayObject* bar) {
    // Lists names in min, max, bar order: only the bar missing gives "bar", min and bar missing
    // give "min, bar".
    std::string missing;
    const std::pair<IFlashDisplayObject*, const char*> parts[] = {
        {minMarker, "min"}, {maxMarker, "max"}, {bar, "bar"}};
    for (const auto& part : parts) {
        if (part.first == nullptr) {
            missing += missing.empty() ? "" : ", ";
            missing += part.second;
        }
    }
    return missing;
}

}  // namespace

// The bar's handler is removed from the bar found at initialise, which may no longer be the
// track's current "bar".
Scroller::~Scroller() {
    endDrag();
    if (IFlashDisplayObject* bar = _boundBar.get()) {
        UnbindHandler(bar, FlashEventNames::TouchBegin,
                      ScrollerHandler(this, &Scroller::onBarTouchBegin, kScrollerBarTouchBegin));
    }
}

// All three fields are filled even when some are missing, so the caller can report which ones;
// true only when all three are found.
bool Scroller::findParts(Parts& parts) const {
    parts.minMarker = FindPart(_track, "min");
    parts.maxMarker = FindPart(_track, "max");
    parts.bar = FindPart(_track, "bar");
    return parts.minMarker != nullptr && parts.maxMarker != nullptr && parts.bar != nullptr;
}

void Scroller::initialise(IFlashDisplayObject* track, const ScrollerOptions& options) {
    _track = track;
    _options = options;
    Parts parts;
    // Only warns: binding still goes ahead, and BindHandler skips a missing bar.
    if (!findParts(parts)) {
        WriteWarning("::scroller() on \"" + track->getName() + "\" lacks the parts: " +
                     MissingScrollerParts(parts.minMarker, parts.maxMarker, parts.bar));
    }
    BindHandler(track, EventNames::QueryNumberValue,
                ScrollerHandler(this, &Scroller::onQueryNumber, kScrollerQueryNumber));
    BindHandler(track, EventNames::SetNumberValue,
                ScrollerHandler(this, &Scroller::onSetNumber, kScrollerSetNumber));
    BindHandler(track, FlashEventNames::TouchBegin,
                ScrollerHandler(this, &Scroller::onTrackTouchBegin, kScrollerTrackTouchBegin));
    _boundBar.reset(parts.bar);
    BindHandler(parts.bar, FlashEventNames::TouchBegin,
                ScrollerHandler(this, &Scroller::onBarTouchBegin, kScrollerBarTouchBegin));
    // Stored as given, not clamped or snapped, and no "changed" is sent for it.
    _value = options.initialValue;
    placeBar();
}

void Scroller::setValue(double value) {
    // Not-a-number fails every comparison, so it is caught by the first test.
    const double clamped = !(value > _options.minimum) ? _options.minimum : value;
    _value = clamped < _options.maximum ? clamped : _options.maximum;
    // Snaps to the nearest step counted from the minimum: with min 0, step 3 and value 8,
    // floor(8/3 + 0.5) = 3 gives 9.
    if (_options.step != 0.0) {
        _value = _options.minimum +
                 _options.step * std::floor((_value - _options.minimum) / _options.step + 0.5);
        // Rounding up can pass the maximum: with min 0, max 10 and step 4, the value 10 gives
        // floor(2.5 + 0.5) = 3 steps, which is 12, so the value is pulled back to 10.
        if (_value > _options.maximum) {
            _value = _options.maximum;
        }
    }
    // Sent on every call, even when the value does not change.
    ValueEvent<double> changed(EventNames::Changed, _value);
    SendToObject(_track, changed);
    placeBar();
}

void Scroller::placeBar() {
    Parts parts;
    if (!findParts(parts)) {
        return;
    }
    float ax, ay, bx, by;
    parts.minMarker->getPosition(ax, ay);
    parts.maxMarker->getPosition(bx, by);
    // An empty range has no place for any value: the bar rests on "min".
    const double range = _options.maximum - _options.minimum;
    // For example, min 0, max 100 and value 25 give t = 0.25, so with markers at (0,0) and (200,0)
    // the bar goes to (50,0).
    const double t = range != 0.0 ? (_value - _options.minimum) / range : 0.0;
    const float dx = bx - ax;
    const float dy = by - ay;
    float x = static_cast<float>(ax + static_cast<double>(dx) * t);
    float y = static_cast<float>(ay + static_cast<double>(dy) * t);
    // Nor has an unbounded value (an initial one is not clamped).
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = ax;
        y = ay;
    }
    // Markers moved off to infinity leave the bar where it is.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    parts.bar->setPosition(x, y);
}

void Scroller::moveTo(float x, float y) {
    Parts parts;
    if (!findParts(parts)) {
        return;
    }
    float ax, ay, bx, by;
    parts.minMarker->getPosition(ax, ay);
    parts.maxMarker->getPosition(bx, by);
    const float dx = bx - ax;
    const float dy = by - ay;
    // along is the point's coordinate on the min-to-max axis and across is its offset to the side
    // of it, both measured from the "min" marker.
    const double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    const float length = std::sqrt(dx * dx + dy * dy);
    const float px = x - ax;
    const float py = y - ay;
    const float angleF = static_cast<float>(angle);
    const float c = std::cos(angleF);
    const float s = std::sin(angleF);
    const float along = px * c + py * s;
    const float across = py * c - px * s;
    float distance;
    // Distance is to the segment: to the nearer marker past either end, and straight across within
    // it. For example, markers at (0,0) and (100,0) and a point at (150,30) give along 150 and
    // beyond 50, so the distance is about 58.3, and t = 1.5 is clamped to the maximum.
    if (along < 0.0f) {
        distance = std::sqrt(across * across + along * along);
    } else if (along > length) {
        const float beyond = along - length;
        distance = std::sqrt(across * across + beyond * beyond);
    } else {
        distance = std::fabs(across);
    }
    // A zero-length segment gives an infinite or undefined t, which the clamp of
    // setValue turns into the maximum (points past the markers) or the minimum.
    const float t = along / length;
    setValue(_options.minimum + (_options.maximum - _options.minimum) * static_cast<double>(t));
    // A hard break ends the drag and keeps the value just set. A soft break puts back the start
    // value, sending a second "changed", and keeps the drag so a later move can resume it.
    if (distance >= _options.breakDistance) {
        if (_options.hardBreak) {
            endDrag();
        } else {
            setValue(_dragStartValue);
        }
    }
}

void Scroller::endDrag() {
    // Cleared before unbinding, and a no-op when no drag is bound.
    IFlashDisplayObject* root = _stageRoot.get();
    _stageRoot.reset();
    if (root == nullptr) {
        return;
    }
    for (const ScrollerDragBinding& binding : kScrollerDragBindings) {
        UnbindHandler(root, binding.type, ScrollerHandler(this, binding.operation, binding.code));
    }
}

bool Scroller::trackIsAlive() const {
    // The track's storage holds this scroller exactly while the track lives: the
    // collector's sweep takes the entry out of the dictionary when the track dies.
    // Only pointers are compared, so a dead track is never touched.
    return IsStoredUnder(_track, kStorageKey, this);
}

// Converts the touch's local coordinates from the current target's space into the track's space;
// on the track itself, or with no current target, they are used as given.
void Scroller::trackPoint(TouchEvent& event, float& x, float& y) const {
    x = event.getLocalX();
    y = event.getLocalY();
    IFlashDisplayObject* from = event.getCurrentTarget();
    if (from != nullptr && from != _track) {
        from->localToTarget(x, y, _track);
    }
}

void Scroller::onBarTouchBegin(TouchEvent& event) {
    // The object this handler fired on; the drag handlers go on its root.
    IFlashDisplayObject* bar = event.getCurrentTarget();
    if (bar == nullptr || !trackIsAlive()) {
        return;
    }
    // The track lives: its bar now (a detached one no longer drags).
    IFlashDisplayObject* trackBar = FindPart(_track, "bar");
    if (trackBar == nullptr) {
        return;
    }
    // A drag started again (a script's touch) first leaves the root it was bound to,
    // which may be another one by now.
    endDrag();
    IFlashDisplayObject* root = bar->getRoot();
    _stageRoot.reset(root);
    for (const ScrollerDragBinding& binding : kScrollerDragBindings) {
        BindHandler(root, binding.type, ScrollerHandler(this, binding.operation, binding.code));
    }
    float px, py;
    trackPoint(event, px, py);
    float barX, barY;
    trackBar->getPosition(barX, barY);
    // The bar keeps the spot where it was grabbed instead of jumping to the finger.
    _dragOffsetX = barX - px;
    _dragOffsetY = barY - py;
    // Restored by a soft break and by a cancel.
    _dragStartValue = _value;
}

void Scroller::onDragMove(TouchEvent& event) {
    if (!trackIsAlive()) {
        endDrag();
        return;
    }
    float px, py;
    trackPoint(event, px, py);
    moveTo(px + _dragOffsetX, py + _dragOffsetY);
}

void Scroller::onDragEnd(TouchEvent&) {
    endDrag();
}

void Scroller::onDragCancel(TouchEvent&) {
    endDrag();
    // setValue is skipped for a dead track, since it would send an event to the track and look up
    // its parts.
    if (trackIsAlive()) {
        setValue(_dragStartValue);
    }
}

// A touch on the track jumps the value to that point, with no grab offset. It is ignored while a
// drag is bound, and when the target is the bar or inside it, which is when their common ancestor
// is the bar.
void Scroller::onTrackTouchBegin(TouchEvent& event) {
    if (isDragging()) {
        return;
    }
    IFlashDisplayObject* target = event.getTarget();
    IFlashDisplayObject* bar = FindPart(_track, "bar");
    if (bar != nullptr && target != nullptr && target->getCommonAncestor(bar) == bar) {
        return;
    }
    float px, py;
    trackPoint(event, px, py);
    moveTo(px, py);
}

void Scroller::onQueryNumber(QueryEvent<double>& event) {
    // Only the first answer counts; stopping propagation keeps later handlers from answering too.
    if (!event.isAnswered()) {
        event.answer(_value);
        event.stopImmediatePropagation();
    }
}

void Scroller::onSetNumber(ValueEvent<double>& event) {
    setValue(event.getValue());
}

FQuerySelector& CreateScrollers(FQuerySelector& selection, const ScrollerOptions& options) {
    // Each track gets its own scroller, and initialise copies the options into it.
    return CreateBehaviours<Scroller>(selection, Scroller::kStorageKey, Scroller::kTwiceWarning,
                                      [&options](Scroller& scroller, IFlashDisplayObject* track) {
                                          scroller.initialise(track, options);
                                      });
}

}  // namespace ui
}  // namespace fquery
