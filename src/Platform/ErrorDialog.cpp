#include "Platform/ErrorDialog.h"

#include "Platform/Debugger.h"

namespace Platform {

ErrorChoice AskRetryOrCancel(const std::string& text) {
    WriteDebugOutput("Error!\n" + text + "\n");
    return ErrorChoice::Retry;
}

}  // namespace Platform
