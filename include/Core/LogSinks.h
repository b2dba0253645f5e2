// The log's sinks: the debugger output, a text file and an HTML page.
//
// The debugger sink writes at once on the calling thread; the file sinks hand their
// lines to the single log-writer thread, which writes them in logging order. The
// file sinks write through the virtual file system's streams.
#pragma once

#include <string>

#include "Core/Log.h"

namespace Log {

// Writes "[%H:%M:%S]", the tag, a blank, the text and a newline to the debugger
// output (standard error) at once.
class DebugOutputLogSink : public LogSink {
public:
    void Write(Severity severity, const std::string& text) override;
};

}  // namespace Log
