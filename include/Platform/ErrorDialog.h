// The Retry/Cancel question that a failed check puts to the user.
#pragma once

#include <string>

namespace Platform {

enum class ErrorChoice { Retry, Cancel };

// Shows the report in a modal dialog captioned "Error!" with the buttons Retry and
// Cancel, over the program's window when one exists, and waits for the user's
// choice (Enter or Retry: Retry; Escape, Cancel or closing the dialog: Cancel).
// A quit message posted while it waits (Platform/QuitMessage.h: SIGINT, SIGTERM
// and SIGHUP post one once they are routed to it) answers Cancel, as closing the
// dialog does (a failed check then ends the program); the message stays posted.
// An unattended run never blocks: with the CI environment variable set, or without
// a display, the report goes to standard error and the answer is Retry; so it does
// when the connection to the display is lost while the dialog waits.
// Callable from any thread; the dialog blocks only the calling thread.
ErrorChoice AskRetryOrCancel(const std::string& text);

}  // namespace Platform
