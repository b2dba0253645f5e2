// The process's quit message: the one request that ends the application's message
// loop in order (the window's own close requests end the process at once instead).
// Another thread, or another process through SIGTERM, SIGINT or SIGHUP, posts it.
// An error dialog that waits for an answer ends on it too (Platform/ErrorDialog.h).
//
// Only the first termination signal asks for the orderly end. One that comes after
// it, while that end has not been reached (a script, a frame or the shutdown does
// not return), ends the process at once, whatever any thread is blocked in or holds:
// a thread kept for it calls the end set with SetEndAtOnce, with the status 128 + the
// signal's number, as a shell reports a process that the signal ended, and a deadline
// kEndAtOnceWork away. Should that end not have ended the process kEndAtOnceLimit
// after the signal (it waits on something that never comes), the process ends then
// with that status all the same, as it does at once on a further signal, from the
// signal's handler. Without an end set, the end writes out the C streams that no
// other thread holds (Platform/FreeStreams.h) and ends the process with _Exit.
#pragma once

#include <chrono>

namespace Platform {

// How long the end at once may wait for what it writes out, and when the process
// ends whatever the end does.
constexpr std::chrono::milliseconds kEndAtOnceWork{1000};
constexpr std::chrono::milliseconds kEndAtOnceLimit{2000};

// Posts the quit message; async-signal-safe and callable from any thread.
void PostQuitMessage();
// Takes the quit message if one was posted; true when it was.
bool TakeQuitMessage();

// From now on SIGTERM, SIGINT and SIGHUP post the quit message instead of ending
// the process, the first one; any later one ends the process at once (above).
// Caught, not ignored: the programs the process starts get them at their default.
// But one that the process was started with ignored (nohup's SIGHUP, the SIGINT of a
// background job that a shell without a terminal starts) stays ignored, as Unix
// programs leave it, here and in the programs the process starts. The first call
// finds which are; a later call installs over none of those either.
// A program calls it in its first moments (before its static set-up), so that a
// signal that comes while it starts waits for the orderly end too, and so that the
// first call sees the signals as the process was started with them; calling it again
// changes nothing.
void RouteTerminationSignalsToQuitMessage();

// Whether a termination signal has come since they were routed to the quit message:
// the process is ending, whether or not the message loop has taken the message yet.
bool TerminationSignalled();

// How the process ends at once on a second termination signal: never returns. Called
// on a thread of its own, while the rest of the process may still run; gives up
// waiting for anything at the deadline.
using EndAtOnce = void (*)(int status, std::chrono::steady_clock::time_point deadline);
// Sets that end; null restores the default (the free C streams flushed, then _Exit).
// Waits for an end already running, which then never returns: so once this has
// returned null, the end set before it is no longer called, and what it uses may go.
void SetEndAtOnce(EndAtOnce end);

}  // namespace Platform
