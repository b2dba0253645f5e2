// Internal to the scripting core: the text of Lua values and of stack frames'
// locals, shared by the stack trace and the text of script threads.
#pragma once

#include <string>

struct lua_State;
struct lua_Debug;

namespace Script {

// The state on which value texts are computed: the current state when it can run
// code, else the main state (a coroutine that failed cannot call tostring).
lua_State* WorkState();

// The text of the value at a stack index of the work state W (see ValueToString).
std::string ValueText(lua_State* W, int index);

// The locals of one activation record of L, one "name = value" line each.
std::string LocalsText(lua_State* L, lua_Debug* ar);

// Inserts the prefix after every newline that is not the text's last character,
// and also in front of the text when `first` is set.
std::string IndentLines(const std::string& text, const std::string& prefix, bool first);

// True while the object is being turned into text further up this thread's stack;
// the guard marks it for its lifetime. Keeps self-containing values finite.
class TextGuard {
public:
    explicit TextGuard(const void* object);
    ~TextGuard();
    bool Repeated() const { return repeated_; }

private:
    const void* object_;
    bool repeated_;
};

}  // namespace Script
