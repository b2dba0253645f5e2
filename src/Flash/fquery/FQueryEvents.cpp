/*
 * Applies event operations to each non-null object of a selection: binding and unbinding handlers
 * through the shared event manager, and sending events, either given or made from a type name. One
 * event object is dispatched to each element in turn, so whatever the handlers of one element
 * store in it carries over to the next; dispatch resets only the target and stop flags at each
 * start.
 */
#include "Flash/fquery/FQueryEvents.h"

#include "Flash/events/FlashEvent.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"

namespace fquery {

// The walks read the size and each element afresh at every step: a handler may
// change the selection while its events travel.

FQuerySelector& bind(FQuerySelector& selection, const std::string& type,
                     const EventManager::Callback& handler, bool useCapture) {
    EventManager& events = EventManager::getInstance();
    for (int i = 0; i < selection.size(); ++i) {
        if (IFlashDisplayObject* object = selection.at(i)) {
            // addHandler returns the existing id when that callback identity is already bound for
            // the type, so binding twice adds nothing.
            events.addHandler(object, type, handler, useCapture);
        }
    }
    return selection;
}

FQuerySelector& unbind(FQuerySelector& selection, const std::string& type,
                       const EventManager::Callback& handler) {
    EventManager& events = EventManager::getInstance();
    for (int i = 0; i < selection.size(); ++i) {
        if (IFlashDisplayObject* object = selection.at(i)) {
            events.removeHandler(object, type, handler);
        }
    }
    return selection;
}

FQuerySelector& unbindAll(FQuerySelector& selection) {
    EventManager& events = EventManager::getInstance();
    for (int i = 0; i < selection.size(); ++i) {
        if (IFlashDisplayObject* object = selection.at(i)) {
            // Drops every handler of the object, of every type and phase.
            events.removeAllHandlers(object);
        }
    }
    return selection;
}

FQuerySelector& send(FQuerySelector& selection, FlashEvent& event) {
    EventManager& events = EventManager::getInstance();
    for (int i = 0; i < selection.size(); ++i) {
        if (IFlashDisplayObject* object = selection.at(i)) {
            // dispatch holds the object for the call, so a handler that removes it from the
            // selection does not free it mid-dispatch.
            events.dispatch(object, event);
        }
    }
    return selection;
}

FQuerySelector& send(FQuerySelector& selection, const std::string& type) {
    // Built to travel upward, so the ancestors of each element hear it too.
    FlashEvent event(type, true);
    return send(selection, event);
}

FQuerySelector& check(FQuerySelector& selection) {
    return send(selection, EventNames::Check);
}

FQuerySelector& uncheck(FQuerySelector& selection) {
    return send(selection, EventNames::Uncheck);
}

FQuerySelector& enable(FQuerySelector& selection) {
    return send(selection, EventNames::Enable);
}

FQuerySelector& disable(FQuerySelector& selection) {
    return send(selection, EventNames::Disable);
}

FQuerySelector& value(FQuerySelector& selection, bool value) {
    ValueEvent<bool> event(EventNames::SetBoolValue, value);
    return send(selection, event);
}

FQuerySelector& value(FQuerySelector& selection, double value) {
    ValueEvent<double> event(EventNames::SetNumberValue, value);
    return send(selection, event);
}

// Sends one query event through the whole selection before reading its answer with the given
// fallback; an empty selection sends nothing.
bool queryBool(FQuerySelector& selection, bool fallback) {
    QueryEvent<bool> event(EventNames::QueryBoolValue);
    send(selection, event);
    return event.getAnswer(fallback);
}

double queryNumber(FQuerySelector& selection, double fallback) {
    QueryEvent<double> event(EventNames::QueryNumberValue);
    send(selection, event);
    return event.getAnswer(fallback);
}

}  // namespace fquery
