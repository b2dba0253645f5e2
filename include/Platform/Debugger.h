// Stand-ins for the operating system's debugger services on Linux.
#pragma once

#include <string>

namespace Platform {

// True when a tracer (a debugger) is attached to this process.
bool IsDebuggerAttached();

// Writes text to the debugger output, which is standard error here.
void WriteDebugOutput(const std::string& text);

}  // namespace Platform
