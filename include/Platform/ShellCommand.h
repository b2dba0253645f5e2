// Running a command through the shell for a script (Lua's os.execute), as the C
// library's system() runs it and with the same answer, but without system()'s
// change to the whole process: system() ignores SIGINT and SIGQUIT in every thread
// while it waits, in place of the handlers set (the quit message's among them), so
// a Ctrl+C or a SIGINT sent to the program alone while a command runs would be lost.
//
// Here the process's dispositions stay as they are: a SIGINT goes to the handler
// the process set (the quit message's, Platform/QuitMessage.h) as at any other time
// while the command runs on, and a SIGQUIT has the effect it has anywhere else. The command gets
// SIGINT and SIGQUIT at their defaults unless the process ignores them (then ignored, as system()
// and exec leave them), every other signal as exec leaves it (a caught one at its default, an
// ignored one ignored: SIGTERM or SIGHUP too when the process was started with it ignored,
// Platform/QuitMessage.h), the calling thread's signal mask and the process's environment; it runs
// in the process's process group, so a terminal's Ctrl+C reaches it as before.
#pragma once

namespace Platform {

// Runs `/bin/sh -c -- command` and waits for it to end. Answers as system() does:
// the shell's wait status (exit code n: n * 256; ended by signal s: s, plus 128 when
// a core was dumped); 127 * 256 when the shell cannot be started; -1 when the wait
// fails. A null command asks whether a shell is there to run commands: 1 when one
// ran "exit 0" and ended with 0, else 0.
int RunShellCommand(const char* command);

}  // namespace Platform
