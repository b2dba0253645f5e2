// UIEventManagerBase: the touch and mouse state of one stage, which turns pointer
// input into display-list events. Each touch has a slot: where it started and is,
// whether it is pressed, and the object under it (counted). Every begin, move,
// end and cancel hit-tests the stage and sends the touch event to the object hit
// (capture, at-target and upward phases); when the object under a touch changes,
// the old one hears "touchLeave" and the new one "touchEnter", and every object
// between them and their common ancestor hears "rollout" or "rollover".
//
// Only one touch is pressed at a time; further simultaneous touches get slots and
// ids but stay silent. The stage widget feeds the mouse in as touch 0, which
// between presses keeps tracking the object under the pointer ("touchPassiveMove").
// Points are in the stage's space.
//
// UIEventManagerHitTest is the hit-test delegate that keeps the innermost object
// hit (the first one reported).
// Main thread only. Depends on the display interfaces, the event manager and
// TouchEvent.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/IFlashDisplayObject.h"

class FlashStage;

class UIEventManagerHitTest : public IHitTestDelegate {
public:
    void onHit(IFlashDisplayObject* object, float x, float y) override;
    IFlashDisplayObject* getTarget() const { return _target; }

private:
    IFlashDisplayObject* _target = nullptr;
};

class UIEventManagerBase {
public:
    struct TouchRecord {
        int32_t id = 0;
        float startX = 0.0f;
        float startY = 0.0f;
        float currentX = 0.0f;
        float currentY = 0.0f;
        boost::intrusive_ptr<IFlashDisplayObject> objectUnder;
        bool pressed = false;
        bool inUse = false;
        // While clear, the touch's events go to the stage instead of the object hit.
        bool hitTarget = false;
    };

    explicit UIEventManagerBase(FlashStage* stage);
    virtual ~UIEventManagerBase();
    UIEventManagerBase(const UIEventManagerBase&) = delete;
    UIEventManagerBase& operator=(const UIEventManagerBase&) = delete;

    // Prepares touch 0 as the mouse; reported when some touch is in use already.
    void setUpMouse();
    // Answers the touch's id.
    int32_t touchBegin(float x, float y);
    void touchMove(int32_t id, float x, float y);
    void touchEnd(int32_t id, float x, float y);
    void touchCancel(int32_t id);
    // Forgets every touch: one fresh record, nothing pressed.
    void resetTouches();

    int32_t getActiveTouches() const { return _activeTouches; }
    // Null for an id that has no record.
    const TouchRecord* getTouch(int32_t id) const;
    IFlashDisplayObject* getObjectUnder(int32_t id) const;

private:
    TouchRecord& takeFreeSlot();
    // The record of an id, growing the list for an id not seen yet.
    TouchRecord& recordOf(int32_t id);
    IFlashDisplayObject* hitTestStage(const TouchRecord& record, float x, float y);
    void changeObjectUnder(TouchRecord& record, IFlashDisplayObject* target, bool keep);
    void releaseActiveTouch();
    void send(IFlashDisplayObject* target, const char* type, const TouchRecord& record);

    FlashStage* _stage;
    int32_t _activeTouches = 0;
    std::vector<TouchRecord> _touches;
};
