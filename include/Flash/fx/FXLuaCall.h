// The combinators that call back into Lua from a running tree, each taking no
// time: FlashFXLuaCall runs a piece of Lua source, FlashFXLuaObjectCall calls a
// Lua value (normally a function) with no arguments, dropping its results. Both
// run when updated and also when stopped before they ran, and their clones are
// themselves, so inside a repetition the same step runs once per run. A step
// stopped from inside its own call (its code stops its own tree) does not run a
// second time.
//
// Errors: the source form runs through Script::DoString, which reports a Lua error
// ("Lua error") and ends the step as usual. The value form reports it the same way
// and then throws LuaCallError, the binding's error exception carrying the Lua
// error value: the effect registry logs it and drops the tree during a frame, and
// a script that started or stopped the tree gets it back as a Lua error (see
// RegisterLuaCallErrorHandler). Either way the Lua stack is set back.
//
// Main thread, under the Lua lock. Depends on the combinators, the Lua value holder,
// LuaRef and luabind's error exception.
#pragma once

#include <string>

#include <luabind/error.hpp>

#include "Core/LuaRef.h"
#include "Core/LuaValueHolder.h"
#include "Flash/fx/FXCombinators.h"

namespace fx {

class FlashFXLuaCall : public FlashFXCombinator {
public:
    explicit FlashFXLuaCall(const std::string& code);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;

private:
    void run();

    std::string _code;
    bool _running = false;
};

class FlashFXLuaObjectCall : public FlashFXCombinator {
public:
    explicit FlashFXLuaObjectCall(const Core::LuaValueHolder::Ptr& value);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;

private:
    void run();

    Core::LuaValueHolder::Ptr _value;
    bool _running = false;
};

// A Lua error raised by the value a FlashFXLuaObjectCall called. what() is the error
// message (for a value that is no string or number, a text naming its type);
// value() is the error value itself.
class LuaCallError : public luabind::error {
public:
    LuaCallError(lua_State* L, const LuaRef& value, const std::string& message);
    const char* what() const noexcept override;
    const LuaRef& value() const { return _value; }

private:
    LuaRef _value;
    std::string _message;
};

// Lets luabind raise a LuaCallError that leaves a bound function as the original
// error value in the calling script. Once per process; later calls do nothing.
void RegisterLuaCallErrorHandler();

}  // namespace fx
