// The global message queue: a main queue and a deferred queue for publishers that
// begin with "post:", which the frame moves one step per frame towards the main
// queue. MessageFunc is a layer's message handler; LuaHandlerFunc calls a global
// Lua function with the message.
//
// Every operation of the manager takes its recursive lock. Depends on Message,
// RefCounter, and (in its source) the Lua core.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Message.h"
#include "RefCounter.h"

namespace Core {

class MessageManagerImpl {
public:
    // Queues a copy: "post:" publishers to the deferred queue, others to the main.
    void putMessage(const Message& message);
    // The per-frame step of the deferred queue (end of every frame).
    void ProcessPosted();
    bool HasMessages() const;
    // The oldest message of the main queue, removed. Only when HasMessages.
    Message PopMessage();
    void ClearAll();

private:
    // Messages enter at the front and leave from the back.
    std::deque<Message> _main;
    std::deque<Message> _deferred;
    mutable std::recursive_mutex _mutex;
};

// The global message manager (Lua "messageManager").
MessageManagerImpl& GlobalMessageManager();

// Calls the global Lua function of that name with the message under the global
// Lua lock; an error is reported as "LUA: Error in call "name": " and its text, and
// raised nowhere. The global is looked up inside the call, so a missing one, or
// one that the globals' metamethods refuse, is reported so too; the pushes run in
// a protected call of their own.
void CallLuaMessageHandler(const std::string& functionName, const Message& message);

}  // namespace Core

class Layer;

// A layer's message handler; the plain one does nothing.
class MessageFunc : public RefCounter {
public:
    virtual void Call(const Message& message);
    static boost::intrusive_ptr<MessageFunc> Create();

    // The layer that owns the handler, set by that layer; not counted.
    void SetLayer(Layer* layer) { _layer = layer; }
    Layer* GetLayer() const { return _layer; }

private:
    Layer* _layer = nullptr;
};

// The handler of a layer that names a global Lua function.
class LuaHandlerFunc : public MessageFunc {
public:
    explicit LuaHandlerFunc(const std::string& functionName) : _functionName(functionName) {}
    void Call(const Message& message) override;
    const std::string& GetFunctionName() const { return _functionName; }

private:
    std::string _functionName;
};
