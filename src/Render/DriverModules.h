// The shared objects that EGL loads for a display (its driver), kept loaded for the
// life of the process.
//
// Mesa unloads its driver when the display is terminated, while blocks that only the
// driver's own data still points to are allocated: they are lost with it, and the
// leak checker of the sanitizer builds reports them when the program ends. Kept
// loaded, they stay referenced. Depends on the dynamic loader only.
#pragma once

#include <set>
#include <string>

namespace Render {

// The paths of the shared objects loaded into the process now.
std::set<std::string> LoadedModules();

// Keeps every shared object loaded now that `before` does not name loaded until the
// process ends.
void KeepModulesLoadedSince(const std::set<std::string>& before);

}  // namespace Render
