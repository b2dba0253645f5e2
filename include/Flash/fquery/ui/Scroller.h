// fquery::ui::Scroller: the slider behaviour. Its display object (the track) has
// three direct children: the markers "min" and "max" and the "bar", which the user
// drags along the straight segment between the markers. The bar's place on the
// segment maps linearly to a number between the options' minimum and maximum,
// rounded to the step when there is one; every set of the number sends "changed"
// (ValueEvent<double>) to the track before the bar moves. A touch on the track
// outside the bar makes the bar jump there; a drag that strays at least the break
// distance from the segment snaps the value back to where the drag began (or, with
// a hard break, ends the drag). Scripts set and read the number with
// "setNumberValue" and "queryNumberValue".
//
// While a drag runs, the scroller's move, end and cancel handlers sit on the root
// of the track's display list; endDrag (also run by the destructor) takes them off.
//
// The track and the root are plain pointers: the scroller never keeps them alive.
// It lives in the track's local storage (made by CreateScrollers) and is destroyed
// one collection after the track; a drag whose track has died in between ends at
// the root's next event without touching the track. The parts are looked up on the
// track at each use and never kept, as a script may detach one and the collector
// free it; the bar found at creation is kept only to take its "touchBegin"
// handler off again when the scroller goes (the bar may outlive it).
//
// A track that lacks a part is logged at creation; its scroller still keeps,
// sets, reports and announces its number, but never places a bar or follows a
// touch. Bar positions are always finite: where the mapping gives none (minimum
// equal to maximum, an unbounded value), the bar sits on the "min" marker.
// Main thread only. Depends on UIElement, the event manager, TouchEvent,
// ValueEvent and QueryEvent.
#pragma once

#include <cstdint>

#include "Flash/core/DisplayObjectLink.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/ui/UIElement.h"

class IFlashDisplayObject;
class TouchEvent;

namespace fquery {
namespace ui {

struct ScrollerOptions {
    double minimum = 0.0;
    double maximum = 1.0;
    // 0: no rounding.
    double step = 0.0;
    // Placed as it is at creation: neither clamped nor rounded, and not announced.
    double initialValue = 0.0;
    // In the track's coordinate units.
    double breakDistance = 200.0;
    // Straying beyond the break distance ends the drag instead of snapping back.
    bool hardBreak = false;
};

class Scroller : public UIElement {
public:
    static const uint32_t kHandlerClassSeed;
    static constexpr const char* kStorageKey = "scroller";
    static constexpr const char* kTwiceWarning =
        "::scroller() called twice for the same IFlashDisplayObject";

    Scroller() = default;
    // Ends a drag under way and unbinds the bar's handler, so that no handler of
    // this scroller stays on the root or on a bar that outlives it.
    ~Scroller() override;
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;

    // Finds the parts, binds the track's (and the bar's) handlers and places the bar
    // for the initial value without sending anything.
    void initialise(IFlashDisplayObject* track, const ScrollerOptions& options);

    // Clamps to the range (not-a-number gives the minimum), rounds to the step,
    // sends "changed" with the result, then places the bar.
    void setValue(double value);
    // Sets the value for the point (track coordinates) projected on the segment, and
    // applies the break rule to the point's distance from the segment.
    void moveTo(float x, float y);
    // Takes the drag handlers off the root; nothing when no drag runs.
    void endDrag();

    double getValue() const { return _value; }
    bool isDragging() const { return _stageRoot.get() != nullptr; }
    const ScrollerOptions& getOptions() const { return _options; }

    void onBarTouchBegin(TouchEvent& event);
    void onDragMove(TouchEvent& event);
    void onDragEnd(TouchEvent& event);
    void onDragCancel(TouchEvent& event);
    void onTrackTouchBegin(TouchEvent& event);
    void onQueryNumber(QueryEvent<double>& event);
    void onSetNumber(ValueEvent<double>& event);

private:
    struct Parts {
        IFlashDisplayObject* minMarker = nullptr;
        IFlashDisplayObject* maxMarker = nullptr;
        IFlashDisplayObject* bar = nullptr;
    };
    // The track's parts now (the track must live); false when one is missing.
    bool findParts(Parts& parts) const;
    void placeBar();
    // False once the collector has found the track dead: the scroller outlives it
    // by one collection, during which a drag's handlers on the root may still run.
    bool trackIsAlive() const;
    // The event's local point in the track's coordinates.
    void trackPoint(TouchEvent& event, float& x, float& y) const;

    IFlashDisplayObject* _track = nullptr;
    double _value = 0.0;
    double _dragStartValue = 0.0;
    float _dragOffsetX = 0.0f;
    float _dragOffsetY = 0.0f;
    // The root a drag's handlers are on, and the bar whose "touchBegin" handler
    // this scroller bound: links, which answer null once their object is gone (its
    // handlers went with it), so that nothing is unbound from another object that
    // has its address by then.
    DisplayObjectLink _stageRoot;
    DisplayObjectLink _boundBar;
    ScrollerOptions _options;
};

// Equips every selected object that has no scroller yet with one, each with its own
// copy of the options (the factory scheme of UIElement.h). Returns the selection.
FQuerySelector& CreateScrollers(FQuerySelector& selection, const ScrollerOptions& options);

}  // namespace ui
}  // namespace fquery
