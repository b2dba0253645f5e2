#include "Flash/events/EventManager.h"

#include <functional>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/FlashEvent.h"
#include "Utils/Checks.h"

// The private list of one delivery: (object, callable) pairs copied out of the
// registry before any of them runs. Each object is held until the list goes, so
// that a handler that lets the collector run frees none of them under the
// delivery (a broadcast holds nothing else of the objects it visits).
class EventManager::CallList {
public:
    void add(IFlashDisplayObject* object, const Function& function) {
        _entries.push_back(Entry{boost::intrusive_ptr<IFlashDisplayObject>(object), function});
    }

    // Runs the entries in order. An object change tells the event first and ends the
    // list when propagation was stopped; stopping immediate propagation ends it at
    // once.
    void call(FlashEvent& event) const {
        if (event.isPropagationStopped() || event.isImmediatePropagationStopped()) {
            return;
        }
        for (const Entry& entry : _entries) {
            IFlashDisplayObject* object = entry.object.get();
            if (object != event._currentTarget.get()) {
                event.onCurrentTarget(object);
                if (event.isPropagationStopped()) {
                    return;
                }
            }
            event._currentTarget.reset(object);
            entry.function(event);
            if (event.isImmediatePropagationStopped()) {
                return;
            }
        }
    }

private:
    struct Entry {
        boost::intrusive_ptr<IFlashDisplayObject> object;
        Function function;
    };
    // Most deliveries reach a few handlers: those stay inline.
    boost::container::small_vector<Entry, 32> _entries;
};

EventManager& EventManager::getInstance() {
    static EventManager instance;
    return instance;
}

uint32_t EventManager::addHandler(IFlashDisplayObject* object, const std::string& type,
                                  const Callback& callback, bool useCapture) {
    TypeHandlers& handlers = _handlers[object];
    const auto range = handlers.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.callback.identity == callback.identity) {
            return it->second.id;
        }
    }
    const uint32_t id = _nextId++;
    // Inserted after the handlers of the same type, keeping the order of adding.
    handlers.emplace(type, Handler{useCapture, callback, id});
    _ids[id] = object;
    return id;
}

void EventManager::removeHandler(IFlashDisplayObject* object, const std::string& type,
                                 const Callback& callback) {
    const auto found = _handlers.find(object);
    if (found == _handlers.end()) {
        return;
    }
    TypeHandlers& handlers = found->second;
    const auto range = handlers.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.callback.identity == callback.identity) {
            _ids.erase(it->second.id);
            // The callable may own things whose release runs code: take it out of the
            // registry before it is destroyed.
            Handler removed = std::move(it->second);
            handlers.erase(it);
            if (handlers.empty()) {
                _handlers.erase(found);
            }
            return;
        }
    }
}

void EventManager::removeHandlerById(uint32_t id) {
    const auto idIt = _ids.find(id);
    if (idIt == _ids.end()) {
        return;
    }
    IFlashDisplayObject* object = idIt->second;
    _ids.erase(idIt);
    const auto found = _handlers.find(object);
    if (found == _handlers.end()) {
        return;
    }
    TypeHandlers& handlers = found->second;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->second.id == id) {
            Handler removed = std::move(it->second);
            handlers.erase(it);
            if (handlers.empty()) {
                _handlers.erase(found);
            }
            return;
        }
    }
}

void EventManager::removeAllHandlers(IFlashDisplayObject* object) {
    const auto found = _handlers.find(object);
    if (found == _handlers.end()) {
        return;
    }
    TypeHandlers removed = std::move(found->second);
    _handlers.erase(found);
    for (const auto& entry : removed) {
        _ids.erase(entry.second.id);
    }
}

bool EventManager::hasHandlers(IFlashDisplayObject* object, const std::string& type) const {
    const auto found = _handlers.find(object);
    return found != _handlers.end() && found->second.count(type) != 0;
}

void EventManager::collect(IFlashDisplayObject* object, const FlashEvent& event, bool capture,
                           CallList& list) const {
    const auto found = _handlers.find(object);
    if (found == _handlers.end()) {
        return;
    }
    const auto range = found->second.equal_range(event.getType());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.useCapture == capture) {
            list.add(object, it->second.callback.function);
        }
    }
}

void EventManager::dispatch(IFlashDisplayObject* target, FlashEvent& event) {
    // The target is held until the dispatch ends, and so is every object whose
    // handlers the call lists take; the path, the objects that have handlers for
    // this type, innermost first, only serves to build the lists (no script runs
    // meanwhile).
    const boost::intrusive_ptr<IFlashDisplayObject> heldTarget(target);
    std::vector<IFlashDisplayObject*> path;
    for (IFlashDisplayObject* o = target; o != nullptr; o = o->getParent()) {
        if (!hasHandlers(o, event.getType())) {
            continue;
        }
        if (path.size() == kMaxPathNodes) {
            Halt("too many nodes");
            return;
        }
        path.emplace_back(o);
    }

    CallList capture;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (*it != target) {
            collect(*it, event, true, capture);
        }
    }
    CallList atTarget;
    collect(target, event, false, atTarget);
    CallList upward;
    if (event._upward) {
        for (IFlashDisplayObject* object : path) {
            if (object != target) {
                collect(object, event, false, upward);
            }
        }
    }

    event._target.reset(target);
    event._currentTarget.reset();
    event._stopPropagation = false;
    event._stopImmediatePropagation = false;
    event._phase = FlashEvent::kCapturePhase;
    capture.call(event);
    event._phase = FlashEvent::kAtTargetPhase;
    atTarget.call(event);
    if (event._upward) {
        event._phase = FlashEvent::kUpwardPhase;
        upward.call(event);
    }
}

void EventManager::dispatchToTarget(IFlashDisplayObject* target, FlashEvent& event) {
    const boost::intrusive_ptr<IFlashDisplayObject> heldTarget(target);
    event._phase = FlashEvent::kAtTargetPhase;
    event._target.reset(target);
    event._currentTarget.reset();
    event._stopPropagation = false;
    event._stopImmediatePropagation = false;
    CallList list;
    collect(target, event, false, list);
    list.call(event);
}

namespace {

// Collects the at-target handlers of every object a walk visits.
class BroadcastHandlerCollector : public IFlashVisitor {
public:
    using Collect = std::function<void(IFlashDisplayObject*)>;
    explicit BroadcastHandlerCollector(Collect collect) : _collect(std::move(collect)) {}
    bool visit(IFlashDisplayObject* object) override {
        _collect(object);
        return true;
    }

private:
    Collect _collect;
};

}  // namespace

void EventManager::broadcast(IFlashDisplayObject* target, FlashEvent& event, bool propagate) {
    const boost::intrusive_ptr<IFlashDisplayObject> heldTarget(target);
    if (propagate) {
        dispatch(target, event);
    } else {
        dispatchToTarget(target, event);
    }
    if (event.isHandled() || target == nullptr) {
        return;
    }
    event._phase = FlashEvent::kAtTargetPhase;
    event._currentTarget.reset();
    event._stopPropagation = false;
    event._stopImmediatePropagation = false;
    IFlashSprite* sprite = target->asSprite();
    if (sprite == nullptr) {
        return;
    }
    CallList list;
    BroadcastHandlerCollector collector(
        [&](IFlashDisplayObject* object) { collect(object, event, false, list); });
    sprite->visitByLevel(collector, false);
    list.call(event);
}
