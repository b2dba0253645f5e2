// Key bindings: Lua code bound to virtual-key codes 0 to 90, read from "KeyMap.xml".
// Depends on the file helpers and the XML document reader.
#pragma once

#include <string>

#include "Core/KeyScripts.h"

namespace Core {

// Applies the "Key" elements under the root of the document: the first byte of
// "key" is the slot, "script" its code (empty or missing: unbound); later elements
// win. A document that does not parse is reported and changes nothing.
void ParseKeyMap(const std::string& text, KeyScripts& scripts);

// Reads "KeyMap.xml" through the virtual file system; a missing file binds nothing.
void ReadKeyMap(KeyScripts& scripts);

}  // namespace Core
