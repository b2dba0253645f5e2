// ValueEvent<T>: an event that carries one value to its handlers ("setBoolValue",
// "setNumberValue" from scripts; "selected" and "changed" from the UI behaviours).
// It always has an upward phase.
// Main thread only. Depends on FlashEvent.
#pragma once

#include <string>

#include "Flash/events/FlashEvent.h"

template <class T>
class ValueEvent : public FlashEvent {
public:
    ValueEvent(const std::string& type, T value) : FlashEvent(type, true), _value(value) {}

    T getValue() const { return _value; }

private:
    T _value;
};
