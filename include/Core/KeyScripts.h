// Lua code bound to keys: one script per virtual-key code 0 to 90, filled from the
// key bindings file and run on each key press before the key reaches the screen.
//
// Depends on the Lua core (Script::DoString). Main thread only.
#pragma once

#include <array>
#include <string>

namespace Core {

constexpr int kKeyScriptCount = 91;
using KeyScripts = std::array<std::string, kKeyScriptCount>;

// Runs the code bound to the key, if any, as a Lua code string.
void RunKeyScript(const KeyScripts& scripts, int virtualKey);

}  // namespace Core
