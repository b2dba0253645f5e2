// Running key-bound Lua code.
#include "Core/KeyScripts.h"

#include "Core/Script.h"

namespace Core {

// Keys outside 0 to kKeyScriptCount-1, and keys with an empty script, do nothing; any other script
// goes through Script::DoString.
void RunKeyScript(const KeyScripts& scripts, int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kKeyScriptCount) {
        return;
    }
    const std::string& script = scripts[virtualKey];
    if (!script.empty()) {
        Script::DoString(script);
    }
}

}  // namespace Core
