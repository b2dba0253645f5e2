// The process's quit message: the one request that ends the application's message
// loop in order (the window's own close requests end the process at once instead).
// Another thread, or another process through SIGTERM, SIGINT or SIGHUP, posts it.
// An error dialog that waits for an answer ends on it too (Platform/ErrorDialog.h).
#pragma once

namespace Platform {

// Posts the quit message; async-signal-safe and callable from any thread.
void PostQuitMessage();
// Takes the quit message if one was posted; true when it was.
bool TakeQuitMessage();

// From now on SIGTERM, SIGINT and SIGHUP post the quit message instead of ending
// the process.
void RouteTerminationSignalsToQuitMessage();

}  // namespace Platform
