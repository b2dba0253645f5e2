/*
 * Hosts a stage display list inside a GUI widget. The constructor reads the XML attributes for the
 * static flag, design size, touch interception and scale mode. Mouse input is mapped into stage
 * space and drives touch 0. Update initialises lazily, then moves the touch and runs the stage's
 * collected updates. Initialize and Deinitialize bracket the stage's life with Lua callbacks and
 * broadcast events, and every call into the stage is wrapped in RunStageGuarded.
 */
#include "Flash/bindings/FlashStageWidget.h"

#include <cstring>
#include <exception>
#include <mutex>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Log.h"
#include "Core/LuaError.h"
#include "Core/Script.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashWidgetUtil.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/events/FlashEventNames.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/Vector3.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace {

// Named design sizes for the screenSize attribute; each landscape name carries the same size as
// its plain name.
struct StageScreenPreset {
    const char* name;
    float width;
    float height;
};

const StageScreenPreset kStageScreenPresets[] = {
    {"iPhone", 480.0f, 320.0f},
    {"iPhoneLandscape", 480.0f, 320.0f},
    {"iPad", 1024.0f, 768.0f},
    {"iPadLandscape", 1024.0f, 768.0f},
    {"iPhoneRetina", 960.0f, 640.0f},
    {"iPhoneRetinaLandscape", 960.0f, 640.0f},
    {"iPhonePortrait", 320.0f, 480.0f},
    {"iPadPortrait", 768.0f, 1024.0f},
    {"iPhoneRetinaPortrait", 640.0f, 960.0f},
};

struct StageScaleModeName {
    const char* name;
    int32_t mode;
    // The scale limits the mode sets; a maximum of 0 sets none.
    float maxScale;
};

// "scaleToRetina" and "scaleToOriginal" are both showAll, capped at a maximum scale of 2 and 1.
const StageScaleModeName kStageScaleModeNames[] = {
    {"noScale", FlashStage::kNoScale, 0.0f},       {"exactFit", FlashStage::kExactFit, 0.0f},
    {"noBorder", FlashStage::kNoBorder, 0.0f},     {"showAll", FlashStage::kShowAll, 0.0f},
    {"scaleToRetina", FlashStage::kShowAll, 2.0f}, {"scaleToOriginal", FlashStage::kShowAll, 1.0f},
};

// Notes whether a hit test hit anything.
class StageHitNote : public IHitTestDelegate {
public:
    // Any hit at all is enough; the object and the point are ignored.
    void onHit(IFlashDisplayObject*, float, float) override { hit = true; }
    bool hit = false;
};

// Runs one entry of the display list from the widget; an exception that leaves
// it is logged, so that it never reaches the window's input or the frame loop. A
// Lua error goes on to the protected call that catches it (a script that called
// in).
template <class F>
void RunStageGuarded(const std::string& widget, const char* what, F&& body) {
    try {
        body();
    } catch (Core::LuaError) {
        throw;
    } catch (const std::exception& e) {
        WriteError("FlashWidget '" + widget + "': " + what + ": " + e.what());
    } catch (...) {
        WriteError("FlashWidget '" + widget + "': " + what + ": unknown exception");
    }
}

void SendStageLifeEvent(IFlashDisplayObject* stage, const char* type) {
    FlashEvent event(type, true);
    EventManager::getInstance().broadcast(stage, event, false);
}

}  // namespace

// A known screenSize preset wins over designWidth and designHeight. A missing size is reported,
// but construction goes on with the values as found. scaleMode defaults to showAll.
FlashStageWidget::FlashStageWidget(const std::string& name, rapidxml::xml_node<char>* elem)
    : GUI::Widget(name) {
    std::string text;
    if (elem != nullptr && Xml::TryGetAttribute(elem, "static", text)) {
        setStatic(utils::ParseBool(text.c_str()));
    }

    _stage = CreateStandAloneObject<LiveFlashStage>();

    float designWidth = 0.0f;
    float designHeight = 0.0f;
    bool preset = false;
    if (elem != nullptr && Xml::TryGetAttribute(elem, "screenSize", text)) {
        for (const StageScreenPreset& p : kStageScreenPresets) {
            if (text == p.name) {
                designWidth = p.width;
                designHeight = p.height;
                preset = true;
                break;
            }
        }
    }
    if (!preset && elem != nullptr) {
        if (Xml::TryGetAttribute(elem, "designWidth", text)) {
            designWidth = utils::ParseFloat(text.c_str());
        }
        if (Xml::TryGetAttribute(elem, "designHeight", text)) {
            designHeight = utils::ParseFloat(text.c_str());
        }
    }
    if (designWidth == 0.0f || designHeight == 0.0f) {
        ReportError("widget design size not set", "l_designWidth != 0 && l_designHeight != 0",
                    __FILE__, __LINE__);
    }
    RunStageGuarded(name, "setDesignSize",
                    [&] { _stage->setDesignSize(designWidth, designHeight); });

    if (elem != nullptr && Xml::TryGetAttribute(elem, "interceptAllTouches", text)) {
        _interceptAllTouches = FlashWidgetUtil::ParseExactBool(text);
    }

    std::string mode = "showAll";
    if (elem != nullptr) {
        Xml::TryGetAttribute(elem, "scaleMode", mode);
    }
    const StageScaleModeName* found = nullptr;
    for (const StageScaleModeName& m : kStageScaleModeNames) {
        if (mode == m.name) {
            found = &m;
            break;
        }
    }
    RunStageGuarded(name, "scale mode", [&] {
        // An unknown name reaches Halt inside the guard, so an exception from it is logged instead
        // of leaving the constructor.
        if (found == nullptr) {
            Halt("invalid scale mode");
            return;
        }
        _stage->setScaleMode(found->mode);
        if (found->maxScale > 0.0f) {
            _stage->setScaleLimits(0.0f, found->maxScale);
        }
    });
    RunStageGuarded(name, "layout", [&] { _stage->layout(); });
    _stage->setUpMouse();
}

FlashStageWidget::~FlashStageWidget() {
    // The touch records count the objects under the touches, the stage itself
    // among them when nothing else is hit: let go of them, or the stage would keep
    // itself alive.
    if (_stage != nullptr && _stage->getMark() != IGCRef::kDeadMark) {
        _stage->resetTouches();
    }
    ReleaseIfAlive(static_cast<IFlashDisplayObject*>(_stage));
    _stage = nullptr;
    DestroyMembers();
}

IFlashSprite* FlashStageWidget::DisplayObject() const {
    return _stage;
}

void FlashStageWidget::GetPointerPosition(float& x, float& y) const {
    x = _pointerX;
    y = _pointerY;
}

// Screen y is flipped against the device height before the stage maps it into its own space: on a
// 768-high device, y 100 becomes 668. The difference is taken in signed 64-bit arithmetic, so a
// point past the bottom gives a negative y instead of wrapping.
void FlashStageWidget::ConvertPoint(const IPoint& point) {
    float x = static_cast<float>(point.x);
    float y = static_cast<float>(int64_t(Render::device->GetHeight()) - point.y);
    static_cast<IFlashDisplayObject*>(_stage)->globalToLocal(x, y);
    _pointerX = x;
    _pointerY = y;
}

// A static widget, or an unclaimed press, returns false without sending the stage anything.
bool FlashStageWidget::MouseDown(const IPoint& point) {
    if (IsStatic()) {
        return false;
    }
    bool taken = false;
    RunStageGuarded(name, "hitTest", [&] { taken = ClaimsPress(point); });
    if (!taken) {
        return false;
    }
    RunStageGuarded(name, "touchBegin", [&] {
        // Touch 0 is moved to the press point first, so it begins where the press is. Only touch 0
        // is driven: when touchBegin hands back another id, that touch and touch 0 are cancelled
        // and the press is begun again.
        _stage->touchMove(0, _pointerX, _pointerY);
        const int32_t id = _stage->touchBegin(_pointerX, _pointerY);
        if (id != 0) {
            _stage->touchCancel(id);
            _stage->touchCancel(0);
            _stage->touchBegin(_pointerX, _pointerY);
        }
    });
    return true;
}

// Converts the point even when every touch is intercepted, so the pointer is current for the touch
// calls that follow. Otherwise the press is claimed only if some object reports a hit there.
bool FlashStageWidget::ClaimsPress(const IPoint& point) {
    ConvertPoint(point);
    if (_interceptAllTouches) {
        return true;
    }
    StageHitNote note;
    static_cast<IFlashDisplayObject*>(_stage)->hitTest(_pointerX, _pointerY, &note);
    return note.hit;
}

// Neither IsStatic nor a claimed press is checked here; touch 0 is moved to the release point and
// then ended.
void FlashStageWidget::MouseUp(const IPoint& point) {
    RunStageGuarded(name, "touchEnd", [&] {
        ConvertPoint(point);
        _stage->touchMove(0, _pointerX, _pointerY);
        _stage->touchEnd(0, _pointerX, _pointerY);
    });
}

// Only records the pointer; the stage hears of the move on the next Update.
void FlashStageWidget::MouseMove(const IPoint& point) {
    ConvertPoint(point);
}

void FlashStageWidget::MouseCancel() {
    RunStageGuarded(name, "touchCancel", [&] { _stage->touchCancel(0); });
}

// Initialises on the first frame if no LayerInit came first. Each frame sends the pointer again as
// a move of touch 0, then runs the updates the stage collected for dt.
void FlashStageWidget::Update(float dt) {
    if (!_initialized) {
        Initialize();
    }
    RunStageGuarded(name, "touchMove", [&] { _stage->touchMove(0, _pointerX, _pointerY); });
    RunStageGuarded(name, "update", [&] {
        _stage->collectUpdates(_queue, dt);
        _queue.run();
    });
}

void FlashStageWidget::Draw() {
    Render::RenderDeviceInterface& device = *Render::device;
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PushMatrix();
    // (x, y) -> (x, H - y): the display list draws y-down from the screen's top.
    device.Translate(math::Vector3(0.0f, static_cast<float>(device.GetHeight()), 0.0f));
    device.Scale(1.0f, -1.0f, 1.0f);
    RunStageGuarded(name, "draw", [&] { DrawFlashObject(static_cast<IFlashSprite*>(_stage)); });
    // Set again so the pop acts on the model-view stack pushed above, whatever mode drawing left
    // current.
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PopMatrix();
}

void FlashStageWidget::AcceptMessage(const Message& message) {
    if (message.is("Layer", "LayerInit")) {
        Initialize();
    } else if (message.is("Layer", "LayerDeinit")) {
        Deinitialize();
    }
}

// "on<name>Initialized" is tried first. The deprecated "on<name>Create" runs, with the widget as
// an extra argument and a warning, only when the first is not defined.
void FlashStageWidget::Initialize() {
    if (_initialized) {
        return;
    }
    if (!CallLuaCallback("on" + name + "Initialized", false, "")) {
        CallLuaCallback("on" + name + "Create", true,
                        "[DEPRECATED] Use onWidgetNameInitialized(container) instead of "
                        "onWidgetNameCreate(widget, container) for widget '" +
                            name + "'");
    }
    // Set before the event goes out, so an Initialize reached from a handler returns at once; the
    // stack root keeps the stage live while handlers run.
    _initialized = true;
    RunStageGuarded(name, FlashEventNames::Initialize, [&] {
        FlashMarkSweep::StackRoot root(static_cast<IFlashDisplayObject*>(_stage));
        SendStageLifeEvent(static_cast<IFlashSprite*>(_stage), FlashEventNames::Initialize);
    });
}

// Touches are reset and the event is sent while the stage still counts as initialised. The flag is
// cleared before the Lua callbacks, which mirror those of Initialize, so a nested call returns
// early.
void FlashStageWidget::Deinitialize() {
    if (!_initialized) {
        return;
    }
    IFlashSprite* stage = _stage;
    FlashMarkSweep::StackRoot root(stage);
    _stage->resetTouches();
    RunStageGuarded(name, FlashEventNames::Deinitialize,
                    [&] { SendStageLifeEvent(stage, FlashEventNames::Deinitialize); });
    _initialized = false;
    if (!CallLuaCallback("on" + name + "Deinitialized", false, "")) {
        CallLuaCallback("on" + name + "Destroy", true,
                        "[DEPRECATED] Use on" + name + "Deinitialized(container) instead of on" +
                            name + "Destroy(widget, container)");
    }
    // Children go one per pass from the last index down until none are left.
    RunStageGuarded(name, "removeChildAt", [&] {
        while (stage->getChildrenCount() > 0) {
            const int before = stage->getChildrenCount();
            stage->removeChildAt(before - 1);
            if (stage->getChildrenCount() >= before) {
                // A "removed" handler put a child back: stop rather than loop.
                break;
            }
        }
    });
}

// Returns whether the global is defined as something other than nil or false, even when calling it
// fails. The lock is recursive, so the same thread may take it again from inside the callback.
bool FlashStageWidget::CallLuaCallback(const std::string& function, bool withWidget,
                                       const std::string& warning) {
    lua_State* main = Script::GetMainState();
    if (main == nullptr) {
        return false;
    }
    bool found = false;
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // In the main state, whose globals hold the callbacks, inside a protected call
    // of its own: called from a layer's start or end, by the frame or by a script,
    // its errors are reported and the widget goes on.
    Script::CallProtected(main, [&](lua_State* L) {
        const int top = lua_gettop(L);
        // Raw: the callbacks are optional, and a script that guards its globals
        // against names it never set has simply not defined this one.
        lua_pushlstring(L, function.data(), function.size());
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1) || (lua_isboolean(L, -1) && !lua_toboolean(L, -1))) {
            lua_settop(L, top);
            return;
        }
        found = true;
        if (!warning.empty()) {
            WriteWarning(warning);
        }
        // With top at 3, the insert leaves the handler at 4, the callback at 5 and the arguments
        // from 6, which is why the handler index passed below is top + 1.
        Script::PushErrorHandler(L);
        lua_insert(L, -2);
        IFlashSprite* stage = _stage;
        FlashMarkSweep::StackRoot root(stage);
        int args = 0;
        // A failure while pushing the arguments is logged and the stack restored; the callback
        // then counts as found although it was never called.
        try {
            if (withWidget) {
                luabind::object(L, this).push(L);
                ++args;
            }
            luabind::object(L, stage).push(L);
            ++args;
        } catch (const std::exception& e) {
            WriteError("FlashWidget '" + name + "': " + function + ": " + e.what());
            lua_settop(L, top);
            return;
        }
        // Reported as every script error is, with the callback's own frames.
        if (Script::PcallReported(L, top + 1, args, 0) != 0) {
            WriteError(Script::ErrorLine(
                "FlashWidget '" + name + "': Lua error in " + function + ": ", L, -1));
        }
        // Every way out of the lambda leaves the stack at the height it had on entry.
        lua_settop(L, top);
    });
    return found;
}
