#include "Core/LogSinks.h"
#include "LogTime.h"
#include "Platform/Debugger.h"

namespace Log {

void DebugOutputLogSink::Write(Severity severity, const std::string& text) {
    // Standard error takes UTF-8 as it is, so text that is not valid UTF-8 passes
    // unchanged instead of failing a conversion.
    std::string line = LocalTimeStamp("[%H:%M:%S]");
    line += SeverityTag(severity);
    line += ' ';
    line += text;
    line += '\n';
    Platform::WriteDebugOutput(line);
}

}  // namespace Log
