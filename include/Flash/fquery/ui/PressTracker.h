// fquery::ui::PressTracker: the touch a control follows from the "touchBegin" that
// presses it to the end of that touch, shared by the pressable and the button,
// which differ in how they show it and in whether they ignore input meanwhile.
//
// The tracker keeps hovered (between "rollover" and "rollout") and down (from an
// accepted "touchBegin" until the stage root's "touchEnd" or "touchCancel"). While
// down it keeps its "touchEnd" and "touchCancel" handlers on the root of the
// object's display list (StageRootHandlers), where every touch ends up; a tracker
// destroyed meanwhile takes them away. A "touchEnd" while hovered sends "click" to
// the object first. After every change of state the control shows it (showPress);
// a control that does not take input (takesInput false) ignores "touchBegin",
// "rollover" and "rollout", but a touch it already holds still ends as usual.
//
// The end of a touch is shown in one of two orders, chosen by the control:
// - PressShownBy::kLook (the button): the look is updated while the root handlers
//   are still bound, then they go. A look cannot fail, so after a failing "click"
//   handler the touch ends and the look is updated as well.
// - PressShownBy::kEvents (the pressable): the state is announced by events whose
//   script handlers may fail, so the root lets go first and a failing "release"
//   handler leaves nothing held; a failing "click" handler ends the touch with
//   nothing more announced (forgetShownPress).
// A handler on the root reached after the object died (the collector frees it one
// collection before its behaviours) only ends the touch: the object, its parts and
// its handlers are not touched.
//
// The handlers are named by the control's class seed with the operation codes 1 to
// 5; a control numbers the handlers it binds itself from kOwnHandlerOperations.
// Main thread only. Depends on UIElement, StageRootHandlers and TouchEvent.
#pragma once

#include <cstdint>

#include "Flash/fquery/ui/StageRootHandlers.h"
#include "Flash/fquery/ui/UIElement.h"

class TouchEvent;

namespace fquery {
namespace ui {

enum class PressShownBy { kLook, kEvents };

class PressTracker : public UIElement {
public:
    static constexpr uint32_t kOwnHandlerOperations = 6;

    ~PressTracker() override;
    PressTracker(const PressTracker&) = delete;
    PressTracker& operator=(const PressTracker&) = delete;

    bool isHovered() const { return _hovered; }
    bool isDown() const { return _down; }

    void onTouchBegin(TouchEvent& event);
    void onRollOver(TouchEvent& event);
    void onRollOut(TouchEvent& event);
    // On the stage root while a touch is held.
    void onTouchEnd(TouchEvent& event);
    void onTouchCancel(TouchEvent& event);

protected:
    // The seed names the handlers; the key is the one the control is stored under,
    // asked before a root handler touches the object.
    PressTracker(uint32_t handlerClassSeed, const char* storageKey, PressShownBy shownBy);

    // Binds the object's "touchBegin", "rollover" and "rollout" and starts up, not
    // hovered; the caller then shows the state.
    void bindPress(IFlashDisplayObject* object);

    // Shows hovered and down through the control's look or events.
    virtual void showPress() = 0;
    virtual bool takesInput() const { return true; }
    // The touch ended without being shown: a control that remembers what it last
    // announced forgets it, so that the next press is announced again.
    virtual void forgetShownPress() {}

    IFlashDisplayObject* object() const { return _object; }

private:
    void endTouch();
    void endTouchQuietly();

    const uint32_t _handlerClassSeed;
    const char* const _storageKey;
    const PressShownBy _shownBy;
    IFlashDisplayObject* _object = nullptr;
    bool _hovered = false;
    bool _down = false;
    // The stage root, captured at each accepted "touchBegin", with the handlers
    // bound there.
    StageRootHandlers _stageRoot;
};

}  // namespace ui
}  // namespace fquery
