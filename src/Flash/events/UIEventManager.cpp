/*
 * Turns raw touch and mouse input into touch events sent through the event manager. Each touch has
 * a record in a list indexed by its id, and setUpMouse claims slot 0 for the mouse. A press made
 * while no other is active is hit-tested and reported; a concurrent touch gets an unpressed
 * record, so its moves and end send nothing. Each change of the object under a touch sends leave
 * and enter, then rollout and rollover up to the common ancestor, before the begin, move or end
 * event itself.
 */
#include "Flash/events/UIEventManager.h"

#include <vector>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Utils/Checks.h"

// Keeps only the first object the hit test reports; later hits are ignored.
void UIEventManagerHitTest::onHit(IFlashDisplayObject* object, float, float) {
    if (_target == nullptr) {
        _target = object;
    }
}

// Starts with one record, slot 0, so the first touch or the mouse gets id 0.
UIEventManagerBase::UIEventManagerBase(FlashStage* stage) : _stage(stage), _touches(1) {}

UIEventManagerBase::~UIEventManagerBase() {}

const UIEventManagerBase::TouchRecord* UIEventManagerBase::getTouch(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= _touches.size()) {
        return nullptr;
    }
    return &_touches[id];
}

IFlashDisplayObject* UIEventManagerBase::getObjectUnder(int32_t id) const {
    const TouchRecord* record = getTouch(id);
    return record != nullptr ? record->objectUnder.get() : nullptr;
}

// Reuses the first record not in use, else appends one whose id is its index.
UIEventManagerBase::TouchRecord& UIEventManagerBase::takeFreeSlot() {
    for (TouchRecord& record : _touches) {
        if (!record.inUse) {
            return record;
        }
    }
    TouchRecord fresh;
    fresh.id = static_cast<int32_t>(_touches.size());
    // push_back may reallocate, so references to records taken earlier are no longer valid.
    _touches.push_back(fresh);
    return _touches.back();
}

// Unlike getTouch, a negative id maps to slot 0 and a larger id grows the list; e.g. id 3 on a
// list of 1 appends ids 1, 2 and 3.
UIEventManagerBase::TouchRecord& UIEventManagerBase::recordOf(int32_t id) {
    if (id < 0) {
        id = 0;
    }
    while (_touches.size() <= static_cast<size_t>(id)) {
        TouchRecord fresh;
        fresh.id = static_cast<int32_t>(_touches.size());
        _touches.push_back(fresh);
    }
    return _touches[id];
}

void UIEventManagerBase::setUpMouse() {
    TouchRecord& record = takeFreeSlot();
    // The mouse must own slot 0: if a touch holds it, the free slot is 1 or more and setup halts.
    if (record.id != 0) {
        Halt("no touches allowed before mouse input");
        return;
    }
    record.pressed = true;
    // Pressed but not in use: moves go out as passive moves, and the record is not counted as an
    // active touch.
    record.inUse = false;
    record.hitTarget = true;
    record.startX = record.startY = 0.0f;
    record.currentX = record.currentY = 0.0f;
    record.objectUnder.reset();
}

IFlashDisplayObject* UIEventManagerBase::hitTestStage(const TouchRecord& record, float x, float y) {
    IFlashDisplayObject* stage = _stage;
    UIEventManagerHitTest delegate;
    stage->hitTest(x, y, &delegate);
    // The stage is the target when nothing is hit or the record asks for no hit target.
    if (delegate.getTarget() == nullptr || !record.hitTarget) {
        return stage;
    }
    return delegate.getTarget();
}

void UIEventManagerBase::send(IFlashDisplayObject* target, const char* type,
                              const TouchRecord& record) {
    TouchEvent event(type, record.id, record.currentX, record.currentY);
    EventManager::getInstance().dispatch(target, event);
}

void UIEventManagerBase::changeObjectUnder(TouchRecord& record, IFlashDisplayObject* target,
                                           bool keep) {
    // Handlers may move the touch's record (a new touch grows the list) or change
    // the display list: work on copies and hold both objects.
    const boost::intrusive_ptr<IFlashDisplayObject> oldObject = record.objectUnder;
    const boost::intrusive_ptr<IFlashDisplayObject> newObject(target);
    // Same object, or both null: no leave, enter, rollout or rollover is sent.
    if (oldObject == newObject) {
        return;
    }
    const int32_t id = record.id;
    const TouchRecord snapshot = record;
    EventManager& events = EventManager::getInstance();
    if (oldObject) {
        send(oldObject.get(), FlashEventNames::TouchLeave, snapshot);
    }
    if (newObject) {
        send(newObject.get(), FlashEventNames::TouchEnter, snapshot);
    }
    // Without both objects there is no common ancestor, so each path runs up to the root.
    IFlashDisplayObject* common = (oldObject && newObject) ? FlashDisplayTree::GetCommonAncestor(
                                                                 oldObject.get(), newObject.get())
                                                           : nullptr;
    // The objects of each path are held until the notifications end.
    std::vector<boost::intrusive_ptr<IFlashDisplayObject>> outPath;
    for (IFlashDisplayObject* o = oldObject.get(); o != nullptr && o != common;
         o = o->getParent()) {
        outPath.push_back(o);
    }
    std::vector<boost::intrusive_ptr<IFlashDisplayObject>> overPath;
    for (IFlashDisplayObject* o = newObject.get(); o != nullptr && o != common;
         o = o->getParent()) {
        overPath.push_back(o);
    }
    for (const auto& o : outPath) {
        TouchEvent event(FlashEventNames::Rollout, snapshot.id, snapshot.currentX,
                         snapshot.currentY);
        events.dispatchToTarget(o.get(), event);
    }
    for (const auto& o : overPath) {
        TouchEvent event(FlashEventNames::Rollover, snapshot.id, snapshot.currentX,
                         snapshot.currentY);
        events.dispatchToTarget(o.get(), event);
    }
    if (keep) {
        recordOf(id).objectUnder = newObject;
    }
}

int32_t UIEventManagerBase::touchBegin(float x, float y) {
    TouchRecord& slot = takeFreeSlot();
    const int32_t id = slot.id;
    if (_activeTouches == 0) {
        slot.inUse = true;
        slot.hitTarget = true;
        slot.pressed = true;
        ++_activeTouches;
        slot.startX = slot.currentX = x;
        slot.startY = slot.currentY = y;
        IFlashDisplayObject* target = hitTestStage(slot, x, y);
        // Holds the target as a stack root while the handlers below run.
        FlashMarkSweep::StackRoot root(target);
        changeObjectUnder(slot, target, true);
        // recordOf(id) rather than slot: the handlers run by changeObjectUnder may have grown the
        // list.
        send(target, FlashEventNames::TouchBegin, recordOf(id));
    } else {
        slot.startX = slot.currentX = x;
        slot.startY = slot.currentY = y;
        slot.pressed = false;
        slot.inUse = true;
        slot.hitTarget = true;
        slot.objectUnder.reset();
    }
    return id;
}

void UIEventManagerBase::touchMove(int32_t id, float x, float y) {
    TouchRecord& record = recordOf(id);
    // A concurrent touch that never got the press is ignored; the mouse record still passes and
    // sends passive moves.
    if (record.inUse && !record.pressed) {
        return;
    }
    IFlashDisplayObject* target = hitTestStage(record, x, y);
    FlashMarkSweep::StackRoot root(target);
    record.currentX = x;
    record.currentY = y;
    // Read before handlers run, since they may change the record.
    const bool inUse = record.inUse;
    changeObjectUnder(record, target, true);
    send(target, inUse ? FlashEventNames::TouchMove : FlashEventNames::TouchPassiveMove,
         recordOf(id));
}

void UIEventManagerBase::touchEnd(int32_t id, float x, float y) {
    TouchRecord& record = recordOf(id);
    record.inUse = false;
    if (record.pressed) {
        record.pressed = false;
        // Only a pressed record gives back the active count; an unpressed touch just frees its
        // slot.
        releaseActiveTouch();
        IFlashDisplayObject* target = hitTestStage(record, x, y);
        FlashMarkSweep::StackRoot root(target);
        record.currentX = x;
        record.currentY = y;
        changeObjectUnder(record, target, false);
        send(target, FlashEventNames::TouchEnd, recordOf(id));
    }
    recordOf(id).objectUnder.reset();
}

void UIEventManagerBase::touchCancel(int32_t id) {
    TouchRecord& record = recordOf(id);
    record.inUse = false;
    if (record.pressed) {
        record.pressed = false;
        releaseActiveTouch();
        // Cancel goes to the last object under the touch without a new hit test, or to the stage
        // when there is none.
        const boost::intrusive_ptr<IFlashDisplayObject> target =
            record.objectUnder ? record.objectUnder
                               : boost::intrusive_ptr<IFlashDisplayObject>(_stage);
        const TouchRecord snapshot = record;
        send(target.get(), FlashEventNames::TouchCancel, snapshot);
    }
    recordOf(id).objectUnder.reset();
}

void UIEventManagerBase::releaseActiveTouch() {
    // The mouse's record is prepared pressed without being counted, and every
    // widget hears the release of a press another widget took: such a release
    // must not leave the count below 0, or no later press would be heard.
    if (_activeTouches > 0) {
        --_activeTouches;
    }
}

void UIEventManagerBase::resetTouches() {
    // The old records, and the objects they hold, are released when the call ends, after the list
    // and count are already reset.
    std::vector<TouchRecord> old;
    old.swap(_touches);
    _touches.resize(1);
    _activeTouches = 0;
}
