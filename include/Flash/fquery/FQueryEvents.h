// The event operations of an fquery selection: binding and removing handlers on
// every selected object, and sending events to them, among them the value and
// query events with which scripts set and read the state of the UI behaviours.
//
// Sending builds one event object and dispatches it (capture, at-target and,
// since every event fquery makes has the upward flag set, upward phases) to every
// element in order; every element receives the same object, and a dispatch resets
// its target and stop flags, so a handler that stops the event on its way to one
// element does not keep it from the next. Elements added or removed by a handler
// while a send runs are seen by the rest of the walk.
//
// A query is answered by the first behaviour that finds it unanswered (it sets the
// answer and stops the event's immediate propagation); later elements still get
// it but leave it alone, so the first answering element decides.
// Main thread only. Depends on the selection, EventManager and the event classes.
#pragma once

#include <string>

#include "Flash/events/EventManager.h"
#include "Flash/fquery/fquery.h"

class FlashEvent;

namespace fquery {

// The names of the events that fquery and its UI behaviours send and handle.
namespace EventNames {
constexpr char Click[] = "click";
constexpr char Press[] = "press";
constexpr char Release[] = "release";
constexpr char ToggledOn[] = "toggledOn";
constexpr char ToggledOff[] = "toggledOff";
constexpr char Selected[] = "selected";
constexpr char Changed[] = "changed";
constexpr char Check[] = "check";
constexpr char Uncheck[] = "uncheck";
constexpr char Enable[] = "enable";
constexpr char Disable[] = "disable";
constexpr char SetBoolValue[] = "setBoolValue";
constexpr char SetNumberValue[] = "setNumberValue";
constexpr char QueryBoolValue[] = "queryBoolValue";
constexpr char QueryNumberValue[] = "queryNumberValue";
}  // namespace EventNames

// Adds the handler for the type to every element. An element that already has a
// handler of the same identity for the type keeps that one.
FQuerySelector& bind(FQuerySelector& selection, const std::string& type,
                     const EventManager::Callback& handler, bool useCapture = false);
// Removes every element's handler of the type with the handler's identity.
FQuerySelector& unbind(FQuerySelector& selection, const std::string& type,
                       const EventManager::Callback& handler);
// Removes every handler of every element, those of UI behaviours included.
FQuerySelector& unbindAll(FQuerySelector& selection);

// Dispatches a new FlashEvent of the type (upward flag set) to every element.
FQuerySelector& send(FQuerySelector& selection, const std::string& type);
// Dispatches the caller's event to every element.
FQuerySelector& send(FQuerySelector& selection, FlashEvent& event);

FQuerySelector& check(FQuerySelector& selection);
FQuerySelector& uncheck(FQuerySelector& selection);
FQuerySelector& enable(FQuerySelector& selection);
FQuerySelector& disable(FQuerySelector& selection);

// Sends a ValueEvent<bool> "setBoolValue" / a ValueEvent<double> "setNumberValue".
FQuerySelector& value(FQuerySelector& selection, bool value);
FQuerySelector& value(FQuerySelector& selection, double value);

// Sends one QueryEvent "queryBoolValue" / "queryNumberValue" to every element and
// answers its answer, or fallback when no element answered.
bool queryBool(FQuerySelector& selection, bool fallback);
double queryNumber(FQuerySelector& selection, double fallback);

}  // namespace fquery
