// Message: the unit of communication between widgets, layers, the time machine and
// Lua: a publisher (what happened), an optional target layer, a data string, an
// integer parameter and a set of named values.
//
// A value type: a copy is another message, with a lifeline of its own (for plain
// values into the message that must not outlive it, such as Lua's value of its
// variable set). Depends on VariableSet and Lifeline; not synchronised.
#pragma once

#include <string>

#include "Core/VariableSet.h"
#include "Utils/Lifeline.h"

namespace Core {
class MessageManagerImpl;
}

class Message {
public:
    Message() = default;
    explicit Message(int param) : _param(param) {}
    explicit Message(const std::string& publisher) : _publisher(publisher) {}
    Message(const std::string& publisher, int param) : _publisher(publisher), _param(param) {}
    Message(const std::string& publisher, const std::string& data)
        : _publisher(publisher), _data(data) {}
    Message(const std::string& publisher, const std::string& data, int param)
        : _publisher(publisher), _data(data), _param(param) {}

    const std::string& getPublisher() const { return _publisher; }
    const std::string& getData() const { return _data; }
    int getIntegerParam() const { return _param; }
    VariableSet& getVariables() { return _variables; }
    const VariableSet& getVariables() const { return _variables; }
    const std::string& getTargetLayer() const { return _targetLayer; }
    void setTargetLayer(const std::string& layer) { _targetLayer = layer; }
    // Sets the target layer; returns the message for chaining.
    Message& To(const std::string& layer) {
        _targetLayer = layer;
        return *this;
    }

    bool is(const std::string& publisher) const { return _publisher == publisher; }
    bool is(const std::string& publisher, const std::string& data) const {
        return _publisher == publisher && _data == data;
    }

    // "Message("publisher", "data", 7, VariableSet(...))": the strings as they are,
    // newlines and all; the target is not shown. In at most room bytes (without one,
    // Script::kValueTextLimit), the strings cut with the count of bytes left out and
    // the set as its own text is. Longer only in a room smaller than what cannot be
    // cut: the frame, the parameter, the line that counts each string's bytes left out
    // and the set's shortest text (some 100 bytes).
    std::string ToString() const;
    std::string ToString(size_t room) const;

    // The message's lifeline, with one count for the caller; it ends when the
    // message is destroyed.
    Lifeline* AcquireLifeline() { return _lifeline.Acquire(); }

private:
    // Shortens deferred publishers as they age.
    friend class Core::MessageManagerImpl;

    std::string _publisher;
    std::string _targetLayer;
    std::string _data;
    int _param = 0;
    VariableSet _variables;
    LifelineOwner _lifeline;
};
