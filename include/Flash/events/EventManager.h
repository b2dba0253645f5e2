// EventManager: the one registry of display-list event handlers, keyed by display
// object and event type, and the three ways of delivering an event:
//
//   dispatch          along the parent path: capture handlers of the ancestors from
//                     the outermost in, then the target's handlers, then (with the
//                     event's upward flag) the ancestors' handlers from the innermost
//                     out;
//   dispatchToTarget  the target's handlers alone;
//   broadcast         the target's handlers, then (unless one marked the event
//                     handled) those of its whole subtree, deepest objects first.
//
// A handler is a callable with a 32-bit identity given by whoever builds it; one
// object and type keep at most one handler of an identity. Each registration gets
// an id, counted up from 0, by which it can also be removed.
//
// A delivery copies the handlers it will call first, so handlers added or removed
// while it runs do not change it, and holds a counted reference to its target and
// to every object whose handlers it calls until it ends (also when a handler
// throws): a collection that a handler lets run frees none of them under it. It
// does not hold the rest of a dispatch's path, the ancestors with no handler to
// call: the path is read once, before any handler runs, only to build the lists.
// Display objects are not counted otherwise: the collector removes the handlers of
// an object it declares dead, and an event keeps its objects as links that answer
// null once they are gone (FlashEvent.h).
// Main thread only; no lock. Depends on the display interfaces, FlashEvent and
// Boost.Function.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <boost/function.hpp>

class FlashEvent;
class IFlashDisplayObject;

class EventManager {
public:
    using Function = boost::function<void(FlashEvent&)>;

    // A handler's callable with its identity: two callbacks of equal identity count
    // as the same handler.
    struct Callback {
        Callback() = default;
        Callback(Function function, uint32_t identity)
            : function(std::move(function)), identity(identity) {}

        Function function;
        uint32_t identity = 0;
    };

    struct Handler {
        bool useCapture;
        Callback callback;
        uint32_t id;
    };

    // Created on first use, destroyed at exit.
    static EventManager& getInstance();

    // Adds a handler of the type to the object and answers its id. When the object
    // already has a handler of that type and identity, nothing is added and that
    // handler's id is the answer. Capture handlers run only in the capture phase,
    // the others in the at-target and upward phases.
    uint32_t addHandler(IFlashDisplayObject* object, const std::string& type,
                        const Callback& callback, bool useCapture);
    // Removes the object's first handler of the type with the callback's identity.
    void removeHandler(IFlashDisplayObject* object, const std::string& type,
                       const Callback& callback);
    // An unknown id does nothing.
    void removeHandlerById(uint32_t id);
    void removeAllHandlers(IFlashDisplayObject* object);

    // Whether the object has a handler of the type (of either phase).
    bool hasHandlers(IFlashDisplayObject* object, const std::string& type) const;

    void dispatch(IFlashDisplayObject* target, FlashEvent& event);
    void dispatchToTarget(IFlashDisplayObject* target, FlashEvent& event);
    // propagate: dispatch to the target first (else only its own handlers).
    void broadcast(IFlashDisplayObject* target, FlashEvent& event, bool propagate);

    // A path may hold at most this many objects with handlers.
    static constexpr size_t kMaxPathNodes = 1024;

private:
    EventManager() = default;

    class CallList;
    // The object's handlers of the event's type for the phase, appended to the list.
    void collect(IFlashDisplayObject* object, const FlashEvent& event, bool capture,
                 CallList& list) const;

    using TypeHandlers = std::multimap<std::string, Handler>;
    std::map<IFlashDisplayObject*, TypeHandlers> _handlers;
    std::map<uint32_t, IFlashDisplayObject*> _ids;
    uint32_t _nextId = 0;
};
