// The screen's input routing and message routing: events walk the stack from the
// top down while the layers let them through, then reach the debug layer; the
// lock holds presses, wheel steps, keys and deactivation back from the stack.
#include <mutex>

#include <boost/intrusive_ptr.hpp>

#include "Core/GUIManager.h"
#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Screen.h"
#include "Layer/Layer.h"
#include "Utils/Checks.h"

namespace Core {

namespace {

typedef boost::intrusive_ptr<Layer> LayerRef;

// The length must match the prefix text. A publisher starting with it is routed to the Lua handler
// named by the rest of the string.
const char kLuaPrefix[] = "lua:";
const size_t kLuaPrefixLength = 4;

}  // namespace

// Offers the event from the top down and stops at the first layer that handles it or is not
// input-transparent. With [A,B,C], C transparent and B opaque, C and B get it and A does not.
template <typename Offer>
void ScreenImpl::Walk(Offer offer) {
    // A counted copy: a widget reached from here may change the stack or drop a
    // layer while the walk goes on.
    const std::vector<LayerRef> stack(_layers.begin(), _layers.end());
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (offer(it->get()) || !(*it)->IsInputTransparent()) {
            return;
        }
    }
}

// Presses are the only event whose handled result stops the walk. While locked the stack gets
// nothing, but the inactivity timer still resets and the debug layer still gets the press.
void ScreenImpl::MouseDown(const IPoint& point) {
    OperationLock lock(*this);
    _inactivityTime = 0.0f;
    if (!isLocked()) {
        Walk([&](Layer* layer) { return layer->MouseDown(point); });
    }
    // The counted reference keeps the debug layer alive while its handler runs.
    if (LayerRef debug = _debugLayer) {
        debug->MouseDown(point);
    }
}

// Releases and moves ignore the lock, so a release after a Lock still reaches layers that saw the
// press.
void ScreenImpl::MouseUp(const IPoint& point) {
    OperationLock lock(*this);
    _inactivityTime = 0.0f;
    Walk([&](Layer* layer) {
        layer->MouseUp(point);
        return false;
    });
    if (LayerRef debug = _debugLayer) {
        debug->MouseUp(point);
    }
}

void ScreenImpl::MouseMove(const IPoint& point) {
    OperationLock lock(*this);
    _inactivityTime = 0.0f;
    Walk([&](Layer* layer) {
        layer->MouseMove(point);
        return false;
    });
    if (LayerRef debug = _debugLayer) {
        debug->MouseMove(point);
    }
}

// Every layer down to the first opaque one gets the steps, whether or not an upper layer used
// them.
void ScreenImpl::MouseWheel(int steps) {
    OperationLock lock(*this);
    _inactivityTime = 0.0f;
    if (!isLocked()) {
        Walk([&](Layer* layer) {
            layer->MouseWheel(steps);
            return false;
        });
    }
    if (LayerRef debug = _debugLayer) {
        debug->MouseWheel(steps);
    }
}

void ScreenImpl::KeyPress(int code) {
    OperationLock lock(*this);
    _inactivityTime = 0.0f;
    if (!isLocked()) {
        Walk([&](Layer* layer) {
            layer->KeyPress(code);
            return false;
        });
    }
    if (LayerRef debug = _debugLayer) {
        debug->KeyPress(code);
    }
}

// Unlike the mouse and key events, this does not reset the inactivity timer.
void ScreenImpl::Deactivate() {
    OperationLock lock(*this);
    if (!isLocked()) {
        Walk([&](Layer* layer) {
            layer->Deactivate();
            return false;
        });
    }
    if (LayerRef debug = _debugLayer) {
        debug->Deactivate();
    }
}

// Reaches every stack layer, ignoring transparency and the lock, then the debug layer.
void ScreenImpl::MouseCancel() {
    OperationLock lock(*this);
    const std::vector<LayerRef> stack(_layers.begin(), _layers.end());
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        (*it)->MouseCancel();
    }
    if (LayerRef debug = _debugLayer) {
        debug->MouseCancel();
    }
}

// While locked only the debug layer is accessible. Otherwise a layer is accessible when it is
// reached from the top through transparent layers only. The debug layer is accessible when the
// whole stack is transparent, or when it is itself reached in that walk.
bool ScreenImpl::isLayerAccessible(Layer* layer) {
    OperationLock lock(*this);
    if (!layer) {
        return false;
    }
    if (isLocked()) {
        return layer == _debugLayer;
    }
    for (auto it = _layers.rbegin(); it != _layers.rend(); ++it) {
        if (*it == layer) {
            return true;
        }
        if (!(*it)->IsInputTransparent()) {
            return false;
        }
    }
    return layer == _debugLayer;
}

bool ScreenImpl::isLayerAccessible(const std::string& name) {
    return isLayerAccessible(GUIManager::Instance().getLayer(name));
}

// A named target gets the message; otherwise a "lua:" publisher goes to its Lua handler; otherwise
// the top layer gets it. An unknown target asserts and is skipped. The debug layer gets every
// message in addition.
void ScreenImpl::ProcessMessage(const Message& message) {
    OperationLock lock(*this);
    const std::string& target = message.getTargetLayer();
    const std::string& publisher = message.getPublisher();
    if (!target.empty()) {
        Layer* targetLayer = GUIManager::Instance().getLayer(target);
        Assert(targetLayer != NULL);
        if (targetLayer) {
            LayerRef hold(targetLayer);
            hold->AcceptMessage(message);
        }
    } else if (publisher.compare(0, kLuaPrefixLength, kLuaPrefix) == 0) {
        CallLuaMessageHandler(publisher.substr(kLuaPrefixLength), message);
    } else if (!_layers.empty()) {
        LayerRef top(_layers.back());
        top->AcceptMessage(message);
    }
    if (LayerRef debug = _debugLayer) {
        debug->AcceptMessage(message);
    }
}

}  // namespace Core
