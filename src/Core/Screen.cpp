// The screen's layer stack, its transitions, the frame update and drawing.
#include "Core/Screen.h"

#include <algorithm>

#include <boost/intrusive_ptr.hpp>

#include "Core/GUIManager.h"
#include "Core/Log.h"
#include "Core/Script.h"
#include "Layer/Layer.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/Easing.h"

namespace Core {

// Holds the Lua lock and the screen's own mutex for the whole operation. Operations nest these
// locks: RemoveLayer takes one and then calls FindHighest, which takes another. Complete runs
// transition scripts under the lock that Update takes.
ScreenImpl::OperationLock::OperationLock(ScreenImpl& screen)
    : lua(Script::LuaLock()), own(screen._mutex) {}

namespace {

// Set by the constructor and cleared by the destructor. Existing therefore returns null before the
// first Instance call and after the singleton is destroyed at exit.
ScreenImpl* existingScreen = nullptr;

typedef std::vector<boost::intrusive_ptr<Layer>> LayerRefs;

// Counted copies: a layer stays alive while a walk over the copy calls it, even
// when a handler it calls releases it.
LayerRefs Hold(const std::vector<Layer*>& list) {
    return LayerRefs(list.begin(), list.end());
}

// Returns whatever GUIManager holds under that name, possibly null. Callers differ on null:
// pushLayer asserts, while setDebugLayer simply stores it.
Layer* LookUp(const std::string& name) {
    return GUIManager::Instance().getLayer(name);
}

}  // namespace

// _transitionTime is the length in seconds of a transition without ONE_SECOND. Update adds dt /
// 0.5 per frame, so at dt 0.1 progress grows by 0.2 and completes after five frames.
ScreenImpl::ScreenImpl()
    : _debugLayer(nullptr), _lockCounter(0), _transitionTime(0.5f), _inactivityTime(0.0f) {
    existingScreen = this;
}

ScreenImpl::~ScreenImpl() {
    existingScreen = nullptr;
}

ScreenImpl& ScreenImpl::Instance() {
    static ScreenImpl instance;
    return instance;
}

// Unlike Instance, never creates the screen, so code running during shutdown can check whether it
// still exists.
ScreenImpl* ScreenImpl::Existing() {
    return existingScreen;
}

int ScreenImpl::getLayersCount() {
    OperationLock lock(*this);
    return static_cast<int>(_layers.size());
}

// Index 0 is the bottom of the stack and size-1 the top, which is drawn last and offered input
// first. An index out of range asserts and returns null.
Layer* ScreenImpl::getLayer(int index) {
    OperationLock lock(*this);
    if (!(index >= 0 && index < (int)_layers.size())) {
        Assert(index >= 0 && index < (int)_layers.size());
        return nullptr;
    }
    return _layers[index];
}

Layer* ScreenImpl::GetTopLayer() {
    OperationLock lock(*this);
    if (_layers.empty()) {
        Assert(false);
        return nullptr;
    }
    return _layers.back();
}

// With stack [A,B,C] this returns B; fewer than two layers asserts and returns null.
Layer* ScreenImpl::GetSecondLayer() {
    OperationLock lock(*this);
    if (_layers.size() < 2) {
        Assert(false);
        return nullptr;
    }
    return _layers[_layers.size() - 2];
}

// Searches from the bottom and returns the layer just below the first match. With [A,B,C], "C"
// gives B, while "A" halts because nothing lies below it; every failure halts and returns null.
Layer* ScreenImpl::GetLayerNextTo(const std::string& name) {
    OperationLock lock(*this);
    if (_layers.empty()) {
        Halt("На экране нет ни одного слоя!");
        return nullptr;
    }
    for (size_t i = 0; i < _layers.size(); ++i) {
        if (_layers[i]->name == name) {
            if (i == 0) {
                Halt("За слоем: " + name + " нет других слоев!");
                return nullptr;
            }
            return _layers[i - 1];
        }
    }
    Halt("Не найдено ни одного слоя с именем: " + name + "!");
    return nullptr;
}

// Empty when GetLayerNextTo failed, after its Halt.
std::string ScreenImpl::GetLayerNameNextTo(const std::string& name) {
    Layer* layer = GetLayerNextTo(name);
    return layer ? layer->name : std::string();
}

// Unlike GetTopLayer, an empty stack gives an empty name without asserting.
std::string ScreenImpl::getMainLayerName() {
    OperationLock lock(*this);
    return _layers.empty() ? std::string() : _layers.back()->name;
}

bool ScreenImpl::isLayerOnScreen(const std::string& name) {
    return FindHighest(name) != nullptr;
}

// Locked while any transition is pending or Lock calls outnumber Unlock calls; input routing and
// isLayerAccessible depend on this.
bool ScreenImpl::isLocked() {
    OperationLock lock(*this);
    return !_transitions.empty() || _lockCounter > 0;
}

// Searches from the top, so when a name appears twice the upper instance is found; RemoveLayer and
// eliminateLayer act on that one.
Layer* ScreenImpl::FindHighest(const std::string& name) {
    OperationLock lock(*this);
    for (auto it = _layers.rbegin(); it != _layers.rend(); ++it) {
        if ((*it)->name == name) {
            return *it;
        }
    }
    return nullptr;
}

// A layer that refuses deinit still leaves the stack when popped or removed; only its Deinit is
// skipped.
void ScreenImpl::DeinitWhenAllowed(Layer* layer) {
    if (layer->IsAllowDeinit()) {
        layer->Deinit();
    }
}

// Erases the highest occurrence. std::next(it).base() turns the reverse iterator into the forward
// iterator of the same element. An absent layer is ignored, and no Deinit runs here.
void ScreenImpl::TakeOffStack(Layer* layer) {
    auto it = std::find(_layers.rbegin(), _layers.rend(), layer);
    if (it != _layers.rend()) {
        _layers.erase(std::next(it).base());
    }
}

// A new layer is appended and then Init. A layer already on the stack moves to the top without
// another Init, and one already on top is left alone.
void ScreenImpl::pushLayer(Layer* layer) {
    OperationLock lock(*this);
    if (!layer) {
        Assert(false);
        return;
    }
    auto it = std::find(_layers.begin(), _layers.end(), layer);
    if (it == _layers.end()) {
        _layers.push_back(layer);
        layer->Init();
    } else if (*it != _layers.back()) {
        _layers.erase(it);
        _layers.push_back(layer);
    }
}

void ScreenImpl::pushLayer(const std::string& name) {
    pushLayer(LookUp(name));
}

// With above true the layer goes directly over the reference (higher index), otherwise directly
// under it. A reference that is unknown or off the stack logs an error and the layer goes on top.
void ScreenImpl::PushRelative(const std::string& name, const std::string& referenceName,
                              bool above) {
    OperationLock lock(*this);
    Layer* reference = LookUp(referenceName);
    const bool referenceOnStack =
        reference && std::find(_layers.begin(), _layers.end(), reference) != _layers.end();
    if (!referenceOnStack) {
        WriteError("Layer " + referenceName + " not found. Will push " + name + " to the top.");
    }
    Layer* layer = LookUp(name);
    if (!layer) {
        Assert(layer);
        return;
    }
    // Where the layer goes: next to the reference, or the top end of the stack.
    auto place = [&]() {
        if (!referenceOnStack) {
            return _layers.end();
        }
        auto ref = std::find(_layers.begin(), _layers.end(), reference);
        return above ? ref + 1 : ref;
    };
    auto it = std::find(_layers.begin(), _layers.end(), layer);
    if (it == _layers.end()) {
        _layers.insert(place(), layer);
        layer->Init();
        return;
    }
    if (layer == reference) {
        return;
    }
    // Already in place: directly below or above the reference, or on top.
    const auto target = place();
    // Stack [A,R,B]: above R the target is B's slot, so the layer is in place when it sits there;
    // below R the target is R's slot, so it is in place at index 0. With no reference the target
    // is end, meaning the layer is already on top.
    const bool inPlace = (above && referenceOnStack) ? it == target : it + 1 == target;
    if (inPlace) {
        return;
    }
    _layers.erase(it);
    _layers.insert(place(), layer);
}

void ScreenImpl::pushLayerBefore(const std::string& name, const std::string& referenceName) {
    PushRelative(name, referenceName, false);
}

void ScreenImpl::pushLayerAfter(const std::string& name, const std::string& referenceName) {
    PushRelative(name, referenceName, true);
}

// The counted reference keeps the top layer alive through Deinit and the erase, even if either
// releases it.
void ScreenImpl::popLayer() {
    OperationLock lock(*this);
    if (_layers.empty()) {
        Assert(false);
        return;
    }
    boost::intrusive_ptr<Layer> top(_layers.back());
    DeinitWhenAllowed(top.get());
    TakeOffStack(top.get());
}

// Removes only the highest instance with that name; an unknown name does nothing.
void ScreenImpl::RemoveLayer(const std::string& name) {
    OperationLock lock(*this);
    boost::intrusive_ptr<Layer> layer(FindHighest(name));
    if (!layer) {
        return;
    }
    DeinitWhenAllowed(layer.get());
    TakeOffStack(layer.get());
}

// Moves each bottom layer to the top and pops it, reusing popLayer's Deinit. [A,B,C] with C leaves
// [C]. A null layer, or one not on the stack, empties the whole stack.
void ScreenImpl::popBackgroundUntilLayer(Layer* layer) {
    OperationLock lock(*this);
    while (!_layers.empty() && _layers.front() != layer) {
        pushLayer(_layers.front());
        popLayer();
    }
}

void ScreenImpl::popBackgroundUntilLayer(const std::string& name) {
    popBackgroundUntilLayer(LookUp(name));
}

// Deinit runs top to bottom over counted copies before the clear; layers that refuse deinit are
// cleared too.
void ScreenImpl::Clear() {
    OperationLock lock(*this);
    const LayerRefs old = Hold(_layers);
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        DeinitWhenAllowed(it->get());
    }
    _layers.clear();
}

// Stores raw pointers; ForgetLayer also removes a destroyed layer from this snapshot.
void ScreenImpl::StoreSnapShot() {
    OperationLock lock(*this);
    _savedLayers = _layers;
}

// Layers only in the old stack are Deinit and layers only in the snapshot are Init, both walked
// top first; layers in both keep their state. Deinit here ignores IsAllowDeinit. The old copy
// keeps dropped layers alive until their Deinit.
void ScreenImpl::LoadSnapShot() {
    OperationLock lock(*this);
    Assert(_savedLayers.size() > 0);
    const LayerRefs old = Hold(_layers);
    _layers = _savedLayers;
    const LayerRefs now = Hold(_layers);
    auto contains = [](const LayerRefs& list, const boost::intrusive_ptr<Layer>& layer) {
        return std::find(list.begin(), list.end(), layer) != list.end();
    };
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        if (!contains(now, *it)) {
            (*it)->Deinit();
        }
    }
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (!contains(old, *it)) {
            (*it)->Init();
        }
    }
}

// The debug layer lives outside the stack. It gets every event and message after the stack, even
// while locked, and is updated and drawn last. No lock is taken here.
void ScreenImpl::setDebugLayer(Layer* layer) {
    _debugLayer = layer;
}

void ScreenImpl::setDebugLayer(const std::string& name) {
    setDebugLayer(LookUp(name));
}

// Each Lock blocks presses, wheel, keys and deactivation until its matching Unlock.
void ScreenImpl::Lock() {
    OperationLock lock(*this);
    ++_lockCounter;
}

void ScreenImpl::Unlock() {
    OperationLock lock(*this);
    Assert(_lockCounter > 0);
    --_lockCounter;
}

// Drops every occurrence of the pointer from the stack, the snapshot, each transition and the
// debug slot, without Init or Deinit, so no later walk reaches the layer.
void ScreenImpl::ForgetLayer(Layer* layer) {
    OperationLock lock(*this);
    _layers.erase(std::remove(_layers.begin(), _layers.end(), layer), _layers.end());
    _savedLayers.erase(std::remove(_savedLayers.begin(), _savedLayers.end(), layer),
                       _savedLayers.end());
    for (Transition& transition : _transitions) {
        transition.layers.erase(
            std::remove(transition.layers.begin(), transition.layers.end(), layer),
            transition.layers.end());
    }
    if (_debugLayer == layer) {
        _debugLayer = nullptr;
    }
}

}  // namespace Core
