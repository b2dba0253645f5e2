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
// RegisterLuaCallErrorHandler). Either way the Lua stack is set back. Run by a
// frame's update, the value form's copy of its value and its pushes run in a
// protected call too (Script::EnterLua), whose error is reported; the tree goes on.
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

// What the two steps share: each update and each stop runs the step once (unless it
// is running already), takes no time and ends it; the clone is the step itself.
class FlashFXLuaStep : public FlashFXCombinator {
public:
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;

protected:
    // Runs the step's Lua under the Lua lock.
    virtual void call() = 0;

private:
    void run();

    bool _running = false;
};

class FlashFXLuaCall : public FlashFXLuaStep {
public:
    explicit FlashFXLuaCall(const std::string& code);

protected:
    void call() override;

private:
    std::string _code;
};

class FlashFXLuaObjectCall : public FlashFXLuaStep {
public:
    explicit FlashFXLuaObjectCall(const Core::LuaValueHolder::Ptr& value);

protected:
    void call() override;

private:
    Core::LuaValueHolder::Ptr _value;
};

// A Lua error raised by a Lua value that native code called (a FlashFXLuaObjectCall's
// value, an fquery event handler). what() is the error message (for a value that is
// no string or number, a text naming its type), cut to Script::kValueTextLimit bytes
// with the count of bytes left out, for the log lines that carry it ("FX update
// failed: …"); value() is the error value itself, whole.
class LuaCallError : public luabind::error {
public:
    LuaCallError(lua_State* L, const LuaRef& value, const std::string& message);
    // The error of the error value at a stack index of L (left on the stack).
    static LuaCallError FromStack(lua_State* L, int index);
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
