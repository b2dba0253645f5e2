// FlashStageWidget: the widget (layer element "FlashWidget") that puts a display
// list on screen. It owns one stage, sized from its attributes ("screenSize" or
// "designWidth"/"designHeight", "scaleMode"); it turns the mouse into the stage's
// touch 0, flipping the screen's y-up points into the display list's y-down
// space; it runs the display list's per-frame updates and draws the stage
// through DrawFlashObject with y pointing down from the top of the screen.
//
// Its life follows its layer's: at "LayerInit" (or the first Update) it calls
// the Lua global "on" + name + "Initialized" with the stage and broadcasts
// "initialize" into the display list; at "LayerDeinit" it forgets the touches,
// broadcasts "deinitialize", calls "on" + name + "Deinitialized" and empties the
// stage. The older "Create"/"Destroy" callbacks are still called, with a warning.
// The callbacks are optional: each is read raw from the main state's globals (a
// script that guards its globals against names it never set has simply not defined
// it), and its lookup, pushes and call run in a protected call of their own.
//
// The widget is where the display list meets the window's input, the frame and
// the layer's messages: an error that leaves the display list there (a Lua error
// in a callback or handler, an exception from a native handler) is logged at
// ERROR and goes no further.
// Main thread only. Depends on the widget base, the stage, the update queue, the
// renderer and the Lua state.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "Flash/core/FlashStage.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "GUI/Widget.h"

class FlashStageWidget : public GUI::Widget {
public:
    FlashStageWidget(const std::string& name, rapidxml::xml_node<char>* elem);
    ~FlashStageWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseCancel() override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // The stage (Lua "DisplayObject").
    IFlashSprite* DisplayObject() const;
    FlashStage* GetStage() const { return _stage; }
    bool IsInitialized() const { return _initialized; }
    bool InterceptsAllTouches() const { return _interceptAllTouches; }
    // The last pointer position, in the stage's space.
    void GetPointerPosition(float& x, float& y) const;

private:
    // The screen point in the stage's space, stored as the pointer position.
    void ConvertPoint(const IPoint& point);
    void Initialize();
    void Deinitialize();
    // Converts the point; whether a press there is the stage's.
    bool ClaimsPress(const IPoint& point);
    // Calls the Lua global with the stage (and before it this widget when
    // withWidget), logging the warning first when there is one; false when the
    // global, read raw, is nil or false.
    bool CallLuaCallback(const std::string& function, bool withWidget, const std::string& warning);

    LiveFlashStage* _stage = nullptr;
    FlashUpdateQueue _queue;
    bool _initialized = false;
    float _pointerX = 0.0f;
    float _pointerY = 0.0f;
    bool _interceptAllTouches = false;
};
