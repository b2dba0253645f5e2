// The Retry/Cancel question that a failed check puts to the user.
#pragma once

#include <string>

namespace Platform {

enum class ErrorChoice { Retry, Cancel };

// Shows the report under the caption "Error!" and waits for the user's choice.
// An unattended run (the CI variable set, or no display) never blocks: the report
// goes to standard error and the answer is Retry.
ErrorChoice AskRetryOrCancel(const std::string& text);

}  // namespace Platform
