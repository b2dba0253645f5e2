// The screen's transitions: starting them, advancing and completing them in the
// frame update, and drawing their layers with the fade, zoom, turn and slide.
#include <algorithm>
#include <mutex>

#include <boost/intrusive_ptr.hpp>

#include "Core/ApplicationServices.h"
#include "Core/GUIManager.h"
#include "Core/Log.h"
#include "Core/Screen.h"
#include "Core/Script.h"
#include "Layer/Layer.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Utils/Checks.h"
#include "Utils/Easing.h"

namespace Core {

namespace {

typedef std::vector<boost::intrusive_ptr<Layer>> LayerRefs;

// The bits under EASE_MASK select the curve; any other value leaves t linear.
float Ease(int flags, float t) {
    switch (flags & ScreenImpl::EASE_MASK) {
        case ScreenImpl::EASE_BOUNCE:
            return Easing::InOutBounce(t, 1.1f);
        case ScreenImpl::EASE_QUAD:
            return Easing::InOutQuad(t);
        case ScreenImpl::EASE_ELASTIC:
            return Easing::InOutElastic(t, 1.1f, 0.3f);
        default:
            return t;
    }
}

}  // namespace

// REMOVE runs backward (t = 1 - progress), so a leaving layer starts at its full look. Alpha takes
// t before easing, so the fade is linear while zoom, turn and slide are eased.
ScreenImpl::TransitionLook ScreenImpl::ComputeLook(int kind, int flags, float progress, float width,
                                                   float height) {
    TransitionLook look;
    float t = kind == REMOVE ? 1.0f - progress : progress;
    look.alpha = (flags & FADE) ? t : 1.0f;
    t = Ease(flags, t);
    look.zoom = 1.0f;
    look.angle = 0.0f;
    if (flags & ZOOM) {
        // The low two bits pick a zoom curve that reaches 1 at t = 1: 2 to 1, 0.5 to 1, 3 to 1, or
        // 0.3 to 1. For example, case 2 at t = 0.5 gives 3 - 1 = 2.
        switch (flags & 0x03) {
            case 0:
                look.zoom = 2.0f - t;
                break;
            case 1:
                look.zoom = 0.5f * t + 0.5f;
                break;
            case 2:
                look.zoom = 3.0f - 2.0f * t;
                break;
            default:
                look.zoom = 0.7f * t + 0.3f;
                break;
        }
        // A turn applies only together with ZOOM: one full turn over the transition.
        if (flags & ROTATE) {
            look.angle = 360.0f * t;
        }
    }
    look.offsetX = 0.0f;
    look.offsetY = 0.0f;
    // The offset starts one full screen width or height away and reaches 0 at t = 1; direction 2
    // at t = 0.25 gives offsetX = 0.75 * width. The direction uses the low three bits, the same
    // bits from which the zoom curve takes two.
    if (flags & SLIDE) {
        const float u = 1.0f - t;
        // Directions 0 to 7 go round from above, clockwise on a y-up screen.
        static const float kX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static const float kY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
        const int direction = flags & 0x07;
        look.offsetX = kX[direction] * width * u;
        look.offsetY = kY[direction] * height * u;
    }
    return look;
}

namespace {

ScreenImpl::Transition NewTransition(const std::string& script, int flags, int kind) {
    ScreenImpl::Transition transition;
    transition.progress = 0.0f;
    transition.flags = flags;
    transition.script = script;
    transition.kind = kind;
    return transition;
}

}  // namespace

// The layer is Init now but joins the stack only on completion; until then it is updated and drawn
// through the transition, and the pending transition locks the screen.
void ScreenImpl::StartTransition(Layer* layer, const std::string& script, int flags, Kind kind) {
    OperationLock lock(*this);
    if (!layer) {
        Assert(false);
        return;
    }
    Transition transition = NewTransition(script, flags, kind);
    transition.layers.push_back(layer);
    _transitions.push_back(transition);
    layer->Init();
}

void ScreenImpl::fadeToLayer(Layer* layer, const std::string& script, int flags) {
    StartTransition(layer, script, flags, REPLACE);
}

void ScreenImpl::fadeToLayer(const std::string& name, const std::string& script, int flags) {
    fadeToLayer(GUIManager::Instance().getLayer(name), script, flags);
}

void ScreenImpl::appendLayer(Layer* layer, const std::string& script, int flags) {
    StartTransition(layer, script, flags, APPEND);
}

void ScreenImpl::appendLayer(const std::string& name, const std::string& script, int flags) {
    appendLayer(GUIManager::Instance().getLayer(name), script, flags);
}

// The highest instance leaves the stack at once and is drawn leaving; its Deinit, if allowed,
// waits for completion. An unknown name halts.
void ScreenImpl::eliminateLayer(const std::string& name, const std::string& script, int flags) {
    OperationLock lock(*this);
    Layer* layer = FindHighest(name);
    if (!layer) {
        Halt("Layer " + name + " was not found");
        return;
    }
    TakeOffStack(layer);
    Transition transition = NewTransition(script, flags, REMOVE);
    transition.layers.push_back(layer);
    _transitions.push_back(transition);
}

void ScreenImpl::eliminateLayer(const std::string& script, int flags) {
    eliminateLayers(1, script, flags);
}

// Moves the top n layers, top first, into one transition; it stops early if the stack runs out,
// and n of zero or less adds nothing.
void ScreenImpl::eliminateLayers(int n, const std::string& script, int flags) {
    OperationLock lock(*this);
    Assert(static_cast<int>(_layers.size()) >= n);
    Transition transition = NewTransition(script, flags, REMOVE);
    for (int i = 0; i < n && !_layers.empty(); ++i) {
        transition.layers.push_back(_layers.back());
        _layers.pop_back();
    }
    if (!transition.layers.empty()) {
        _transitions.push_back(transition);
    }
}

// Resources are uploaded before Init and released after it; the counted reference keeps the layer
// alive across these calls.
void ScreenImpl::StartTransitionAsync(Layer* layer, const std::string& script, int flags,
                                      Kind kind) {
    OperationLock lock(*this);
    if (!layer) {
        Assert(false);
        return;
    }
    boost::intrusive_ptr<Layer> hold(layer);
    layer->UploadResources();
    StartTransition(layer, script, flags, kind);
    layer->ReleaseResources();
}

void ScreenImpl::fadeToLayerAsync(Layer* layer, const std::string& script, int flags) {
    StartTransitionAsync(layer, script, flags, REPLACE);
}

void ScreenImpl::fadeToLayerAsync(const std::string& name, const std::string& script, int flags) {
    fadeToLayerAsync(GUIManager::Instance().getLayer(name), script, flags);
}

void ScreenImpl::appendLayerAsync(Layer* layer, const std::string& script, int flags) {
    StartTransitionAsync(layer, script, flags, APPEND);
}

void ScreenImpl::appendLayerAsync(const std::string& name, const std::string& script, int flags) {
    appendLayerAsync(GUIManager::Instance().getLayer(name), script, flags);
}

std::list<ScreenImpl::Transition> ScreenImpl::GetTransitions() {
    OperationLock lock(*this);
    return _transitions;
}

// REPLACE deinits the current stack and makes the transition's layers the stack. APPEND moves each
// layer to the top, dropping an earlier instance. REMOVE deinits each layer where allowed.
void ScreenImpl::Complete(Transition& transition) {
    // Counted copies: the handlers called below may release layers, which then
    // leave the transition's list.
    const LayerRefs layers(transition.layers.begin(), transition.layers.end());
    switch (transition.kind) {
        case REPLACE:
            Clear();
            _layers.assign(transition.layers.begin(), transition.layers.end());
            break;
        case APPEND:
            for (const boost::intrusive_ptr<Layer>& layer : layers) {
                auto lowest = std::find(_layers.begin(), _layers.end(), layer.get());
                if (lowest != _layers.end()) {
                    _layers.erase(lowest);
                }
                // After one instance is erased, a second means the layer was on the stack twice;
                // it is reported and then pushed anyway.
                if (std::find(_layers.begin(), _layers.end(), layer.get()) != _layers.end()) {
                    ReportError("There must be only one layer instance on the stack!",
                                "std::find(_layers.begin(), _layers.end(), *it2) == "
                                "_layers.end()",
                                __FILE__, __LINE__);
                }
                _layers.push_back(layer.get());
            }
            break;
        default:
            for (const boost::intrusive_ptr<Layer>& layer : layers) {
                DeinitWhenAllowed(layer.get());
            }
            break;
    }
    // Under the Update's operation lock, which holds the Lua lock.
    if (!transition.script.empty()) {
        Script::DoString(transition.script);
    }
}

// Flags 0 completes on the first update. ONE_SECOND adds dt, lasting one second. Any other flags
// add dt / _transitionTime, which at dt 0.1 and 0.5 is 0.2 per frame.
void ScreenImpl::Update(float dt) {
    OperationLock lock(*this);
    // A list: transitions that completion scripts start are appended behind the
    // iterator and reached later in this same pass.
    for (auto it = _transitions.begin(); it != _transitions.end();) {
        Transition& transition = *it;
        if (transition.progress < 1.0f) {
            if (transition.flags == 0) {
                transition.progress += 1.0f;
            } else if (transition.flags & ONE_SECOND) {
                transition.progress += dt;
            } else {
                transition.progress += dt / _transitionTime;
            }
        }
        if (transition.progress >= 1.0f) {
            Complete(transition);
            it = _transitions.erase(it);
        } else {
            ++it;
        }
    }

    // Stack layers update first, then transition layers, then the debug layer; a layer both on the
    // stack and in a transition updates twice.
    const LayerRefs stack(_layers.begin(), _layers.end());
    for (const boost::intrusive_ptr<Layer>& layer : stack) {
        layer->Update(dt);
    }
    LayerRefs moving;
    for (const Transition& transition : _transitions) {
        moving.insert(moving.end(), transition.layers.begin(), transition.layers.end());
    }
    for (const boost::intrusive_ptr<Layer>& layer : moving) {
        layer->Update(dt);
    }
    if (_debugLayer) {
        boost::intrusive_ptr<Layer>(_debugLayer)->Update(dt);
    }
    // Idle time grows only while the application runs; each mouse or key event resets it.
    if (!IsApplicationPaused()) {
        _inactivityTime += dt;
    }
}

// The alpha multiplier and the model-view translation are pushed only when the flags ask for them,
// and popped after drawing; zoom and angle go to each layer's Draw.
void ScreenImpl::DrawTransition(const Transition& transition) {
    Render::RenderDeviceInterface& device = *Render::device;
    const TransitionLook look =
        ComputeLook(transition.kind, transition.flags, transition.progress,
                    static_cast<float>(device.GetWidth()), static_cast<float>(device.GetHeight()));
    const bool fade = (transition.flags & FADE) != 0;
    if (fade) {
        Render::PushAlphaMultiplier(look.alpha);
    }
    const bool slide = (transition.flags & SLIDE) != 0;
    if (slide) {
        device.SetMatrixMode(MatrixMode::ModelView);
        device.PushMatrix();
        device.Translate(math::Vector3(look.offsetX, look.offsetY, 0.0f));
    }
    const LayerRefs layers(transition.layers.begin(), transition.layers.end());
    for (const boost::intrusive_ptr<Layer>& layer : layers) {
        layer->Draw(look.zoom, look.angle);
    }
    if (slide) {
        device.SetMatrixMode(MatrixMode::ModelView);
        device.PopMatrix();
    }
    if (fade) {
        Render::PopColor();
    }
}

// Stack layers draw bottom to top without zoom or turn, then pending transitions over them in
// start order, then the debug layer on top.
void ScreenImpl::Draw() {
    OperationLock lock(*this);
    const LayerRefs stack(_layers.begin(), _layers.end());
    for (const boost::intrusive_ptr<Layer>& layer : stack) {
        layer->Draw(1.0f, 0.0f);
    }
    for (const Transition& transition : _transitions) {
        if (transition.progress < 1.0f) {
            DrawTransition(transition);
        }
    }
    if (_debugLayer) {
        boost::intrusive_ptr<Layer>(_debugLayer)->Draw(1.0f, 0.0f);
    }
}

}  // namespace Core
