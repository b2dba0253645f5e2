// QueryEvent<T>: an event that asks the handlers of the objects it reaches for a
// value ("queryBoolValue", "queryNumberValue"). The first handler that answers
// sets the answered flag and the answer, which lives on the heap and is owned by
// the event; a handler leaves an answered event alone, so the first answer stands.
// It always has an upward phase.
// Main thread only. Depends on FlashEvent.
#pragma once

#include <memory>
#include <string>

#include "Flash/events/FlashEvent.h"

template <class T>
class QueryEvent : public FlashEvent {
public:
    explicit QueryEvent(const std::string& type) : FlashEvent(type, true) {}

    bool isAnswered() const { return _answered; }
    // Sets the answer and the answered flag.
    void answer(T value) {
        _answer = std::make_unique<T>(value);
        _answered = true;
    }
    // The answer, or fallback while unanswered.
    T getAnswer(T fallback) const { return _answered ? *_answer : fallback; }

private:
    bool _answered = false;
    std::unique_ptr<T> _answer;
};
