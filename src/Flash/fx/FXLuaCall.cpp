// The Lua-call combinators and the error exception of the value form.
#include "Flash/fx/FXLuaCall.h"

#include <mutex>
#include <optional>

#include <lua.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/object.hpp>

#include "Core/LuaStackGuard.h"
#include "Core/Script.h"

namespace fx {

namespace {

// Marks a Lua-call step as running for the length of its call.
class FxLuaCallRunning {
public:
    explicit FxLuaCallRunning(bool& running) : _running(running) { _running = true; }
    ~FxLuaCallRunning() { _running = false; }
    FxLuaCallRunning(const FxLuaCallRunning&) = delete;
    FxLuaCallRunning& operator=(const FxLuaCallRunning&) = delete;

private:
    bool& _running;
};

// The text of a Lua error value, as Lua's own interpreter shows one, cut to a value's
// bound before it is copied: the log lines that carry it keep to theirs, and the
// error's cost does not grow with the string a script raised.
std::string FxLuaErrorText(lua_State* L, int index) {
    std::string text;
    if (Script::ScalarText(L, index, text, Script::kValueTextLimit)) {
        return text;
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

void PushFxLuaCallError(lua_State* L, const LuaCallError& error) {
    error.value().Push(L);
}

}  // namespace

FXPtr FlashFXLuaStep::update(float&) {
    run();
    return FXPtr();
}

FXPtr FlashFXLuaStep::stop() {
    run();
    return FXPtr();
}

FXPtr FlashFXLuaStep::clone() {
    return FXPtr(this);
}

void FlashFXLuaStep::run() {
    // Stopped from inside its own call: the step is running already.
    if (_running) {
        return;
    }
    const FXPtr self(this);
    FxLuaCallRunning running(_running);
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    call();
}

FlashFXLuaCall::FlashFXLuaCall(const std::string& code) : _code(code) {}

void FlashFXLuaCall::call() {
    LuaStackGuard guard(false);
    Script::DoString(_code);
}

FlashFXLuaObjectCall::FlashFXLuaObjectCall(const Core::LuaValueHolder::Ptr& value)
    : _value(value) {}

void FlashFXLuaObjectCall::call() {
    if (Script::GetCurrentState() == nullptr || !_value) {
        return;
    }
    std::optional<LuaCallError> error;
    // Run by a frame's update, the value's copy and the pushes run in a protected
    // call as well: their error is reported and the tree goes on.
    Script::EnterLua([this, &error](lua_State* L) {
        // Leaves the stack as it found it before anything is thrown.
        LuaStackGuard guard(L, false);
        const luabind::object function = _value->get();
        if (function.is_valid()) {
            Script::PushErrorHandler(L);
            const int handler = lua_gettop(L);
            function.push(L);
            if (Script::PcallReported(L, handler, 0, 0) != 0) {
                error.emplace(LuaCallError::FromStack(L, -1));
            }
        }
    });
    if (error) {
        throw *error;
    }
}

LuaCallError::LuaCallError(lua_State* L, const LuaRef& value, const std::string& message)
    : luabind::error(L), _value(value), _message(message) {}

LuaCallError LuaCallError::FromStack(lua_State* L, int index) {
    const LuaRef value = LuaRef::FromStack(L, index);
    return LuaCallError(L, value, FxLuaErrorText(L, index));
}

const char* LuaCallError::what() const noexcept {
    return _message.c_str();
}

void RegisterLuaCallErrorHandler() {
    static std::once_flag registered;
    std::call_once(registered,
                   [] { luabind::register_exception_handler<LuaCallError>(&PushFxLuaCallError); });
}

}  // namespace fx
