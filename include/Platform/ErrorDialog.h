// The Retry/Cancel question that a failed check puts to the user.
#pragma once

#include <string>

namespace Platform {

enum class ErrorChoice { Retry, Cancel };

// Shows the report in a modal dialog captioned "Error!" with the buttons Retry and
// Cancel, over the program's window when one exists, and waits for the user's
// choice (Enter or Retry: Retry; Escape, Cancel or closing the dialog: Cancel).
// An unattended run never blocks: with the CI environment variable set, or without
// a display, the report goes to standard error and the answer is Retry. So it does
// when the connection to the display is lost while the dialog waits, and once the
// program is asked to end (Platform/QuitMessage.h): a quit message posted, or a
// SIGINT, SIGTERM or SIGHUP come since they were routed to it, before the dialog
// opens or while it waits. The dialog then closes, the message stays posted, and
// the failed check goes on, so that the message loop ends the program in order.
// Callable from any thread; the dialog blocks only the calling thread.
ErrorChoice AskRetryOrCancel(const std::string& text);

}  // namespace Platform
