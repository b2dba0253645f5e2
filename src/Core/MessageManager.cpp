// The message queues and the layer message handlers.
#include "Core/MessageManager.h"

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Script.h"

namespace Core {

namespace {

const char kPostPrefix[] = "post:";
const size_t kPostLength = 5;

bool IsDeferred(const std::string& publisher) {
    return publisher.compare(0, kPostLength, kPostPrefix) == 0;
}

}  // namespace

void MessageManagerImpl::putMessage(const Message& message) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (IsDeferred(message.getPublisher())) {
        _deferred.push_front(message);
    } else {
        _main.push_front(message);
    }
}

void MessageManagerImpl::ProcessPosted() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::deque<Message> stay;
    for (Message& message : _deferred) {
        const std::string& publisher = message._publisher;
        message._publisher =
            publisher.size() > kPostLength ? publisher.substr(kPostLength) : std::string();
        if (IsDeferred(message._publisher)) {
            stay.push_back(message);
        } else {
            _main.push_front(message);
        }
    }
    _deferred.swap(stay);
}

bool MessageManagerImpl::HasMessages() const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return !_main.empty();
}

Message MessageManagerImpl::PopMessage() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_main.empty()) {
        return Message();
    }
    Message message = _main.back();
    _main.pop_back();
    return message;
}

void MessageManagerImpl::ClearAll() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _main.clear();
    _deferred.clear();
}

MessageManagerImpl& GlobalMessageManager() {
    static MessageManagerImpl manager;
    return manager;
}

void CallLuaMessageHandler(const std::string& functionName, const Message& message) {
    lua_State* L = Script::GetCurrentState();
    if (!L) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    const int top = lua_gettop(L);
    lua_getglobal(L, functionName.c_str());
    bool pushed = true;
    try {
        luabind::object(L, message).push(L);
    } catch (const std::exception& e) {
        // The Message class is not registered with Lua.
        lua_settop(L, top);
        lua_pushstring(L, e.what());
        pushed = false;
    }
    if (!pushed || lua_pcall(L, 1, 0, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        Script::ReportLuaError(
            L, "LUA: Error in call \"" + functionName + "\": " + (text ? text : ""));
    }
    lua_settop(L, top);
}

}  // namespace Core

void MessageFunc::Call(const Message&) {}

boost::intrusive_ptr<MessageFunc> MessageFunc::Create() {
    return boost::intrusive_ptr<MessageFunc>(new MessageFunc);
}

void LuaHandlerFunc::Call(const Message& message) {
    Core::CallLuaMessageHandler(_functionName, message);
}
