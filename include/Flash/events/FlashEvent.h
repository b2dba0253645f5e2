// FlashEvent: a named event of the display list, delivered by the EventManager to
// the handlers of its target and, when dispatched, of the target's ancestors.
//
// It carries its type name, its phase (capture, at target, upward), the target it
// was sent to, the current target whose handler runs, the upward flag (given to the
// constructor: whether a dispatch runs the upward phase) and three flags that
// handlers set: stop propagation (the handlers of the current object still run),
// stop immediate propagation (nothing more runs) and handled (a broadcast stops
// after the target's own handlers). Kinds of events derive from it and may refresh
// their data in onCurrentTarget.
//
// Most events live on their sender's stack for one dispatch, and handlers in Lua
// get plain values of them: those values keep the event's lifeline, which ends
// with the event (Core/LuaLifelineValue.h). An event made by a script lives as long
// as the script keeps it, past the objects it was sent to: the target and the
// current target are links (Flash/core/DisplayObjectLink.h), which count nothing
// and answer null once their object is gone; isTargetGone and isCurrentTargetGone
// tell that apart from no object.
// Main thread only. Depends on the display interfaces, DisplayObjectLink and
// Lifeline.
#pragma once

#include <string>

#include "Flash/core/DisplayObjectLink.h"
#include "Utils/Lifeline.h"

class IFlashDisplayObject;
class EventManager;

class FlashEvent {
public:
    static constexpr int kCapturePhase = 0;
    static constexpr int kAtTargetPhase = 1;
    static constexpr int kUpwardPhase = 2;

    FlashEvent(const std::string& type, bool upward);
    virtual ~FlashEvent();

    // Called whenever the handlers of another object are about to run.
    virtual void onCurrentTarget(IFlashDisplayObject* object);

    const std::string& getType() const { return _type; }
    int getPhase() const { return _phase; }
    // The object the event was last sent to; null before the first send and once
    // that object is gone.
    IFlashDisplayObject* getTarget() const { return _target.get(); }
    bool isTargetGone() const { return _target.isGone(); }
    // The target's name, or "none" without a target (also once it is gone).
    std::string getTargetName() const;
    // The object whose handlers run (or ran last); null as the target is.
    IFlashDisplayObject* getCurrentTarget() const { return _currentTarget.get(); }
    bool isCurrentTargetGone() const { return _currentTarget.isGone(); }
    bool isUpward() const { return _upward; }

    // The handlers of the current object still run; later objects and phases not.
    void stopPropagation() { _stopPropagation = true; }
    // Nothing more runs.
    void stopImmediatePropagation();
    bool isPropagationStopped() const { return _stopPropagation; }
    bool isImmediatePropagationStopped() const { return _stopImmediatePropagation; }

    bool isHandled() const { return _handled; }
    void setHandled(bool handled = true) { _handled = handled; }

    // The event's lifeline, with one count for the caller; it ends when the event
    // is destroyed.
    Lifeline* AcquireLifeline() { return _lifeline.Acquire(); }

private:
    friend class EventManager;

    std::string _type;
    int _phase = kCapturePhase;
    DisplayObjectLink _target;
    DisplayObjectLink _currentTarget;
    bool _upward;
    bool _stopPropagation = false;
    bool _stopImmediatePropagation = false;
    bool _handled = false;
    LifelineOwner _lifeline;
};
