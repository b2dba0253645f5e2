// The engine's global objects are built in one fixed order before the program's
// entry point runs, and destroyed at exit in the reverse order.
#pragma once

namespace Core {

// Builds every global object that does not exist yet, in the engine's order. Runs
// during static initialisation of the program (and again, doing nothing, when the
// engine starts).
void SetUpGlobalObjects();

}  // namespace Core
