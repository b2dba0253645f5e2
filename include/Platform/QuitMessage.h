// The process's quit message: the one request that ends the application's message
// loop in order (the window's own close requests end the process at once instead).
// Another thread, or another process through SIGTERM, SIGINT or SIGHUP, posts it.
// An error dialog that waits for an answer ends on it too (Platform/ErrorDialog.h).
//
// Only the first termination signal asks for the orderly end. One that comes after
// it, while that end has not been reached (a script, a frame or the shutdown does
// not return), ends the process at once: a thread kept for it calls the end set with
// SetEndAtOnce, with the status 128 + the signal's number, as a shell reports a
// process that the signal ended. Without an end set, that thread flushes the C
// streams and ends the process with _Exit.
#pragma once

namespace Platform {

// Posts the quit message; async-signal-safe and callable from any thread.
void PostQuitMessage();
// Takes the quit message if one was posted; true when it was.
bool TakeQuitMessage();

// From now on SIGTERM, SIGINT and SIGHUP post the quit message instead of ending
// the process, the first one; any later one ends the process at once (above).
// Caught, not ignored: the programs the process starts get them at their default.
void RouteTerminationSignalsToQuitMessage();

// Whether a termination signal has come since they were routed to the quit message:
// the process is ending, whether or not the message loop has taken the message yet.
bool TerminationSignalled();

// How the process ends at once on a second termination signal: never returns. Called
// on a thread of its own, while the rest of the process may still run.
using EndAtOnce = void (*)(int status);
// Sets that end; null restores the default (the C streams flushed, then _Exit).
// Waits for an end already running, which then never returns: so once this has
// returned null, the end set before it is no longer called, and what it uses may go.
void SetEndAtOnce(EndAtOnce end);

}  // namespace Platform
