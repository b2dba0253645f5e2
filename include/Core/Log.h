// The engine's log: every message, with its severity, goes to each registered sink
// in the order in which it was written.
//
// The sinks are in Core/LogSinks.h. Any thread may log. Depends on reference
// counting and the checks.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "RefCounter.h"

namespace Log {

enum Severity { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3, FATAL = 4 };

// "[DEBUG]" ... "[FATAL]"; halts and gives "" for any other value.
std::string SeverityTag(Severity severity);

class LogSink : public RefCounter {
public:
    virtual void Write(Severity severity, const std::string& text) = 0;
};

class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The engine's log. Built on first use, together with the log-writer thread.
    static Logger& Instance();

    // Hands the message to every sink, in the order the sinks were added. A message
    // longer than its bound is cut to it, with the count of bytes left out
    // (Utils/TextLimits.h): a report (FATAL, which the checks write) to
    // Checks::kReportLimit, any other message to Checks::kMessageLimit, so that a
    // script's string that a log line carries keeps the log to its bounds.
    void Write(Severity severity, const std::string& text);
    // The log keeps the sink until it is destroyed; there is no removal.
    void AddSink(LogSink* sink);
    // Releases every sink: file sinks write out what is queued and end their files.
    // For a process about to end without its static destructors; later messages
    // reach no sink.
    void CloseSinks();

private:
    std::recursive_mutex _mutex;
    std::vector<boost::intrusive_ptr<LogSink>> _sinks;
    Severity _minSeverity;
};

}  // namespace Log

// The log's entry points, one per severity; any thread may call them.
void WriteDebugMessage(const std::string& text);
void WriteMessage(const std::string& text);
void WriteWarning(const std::string& text);
void WriteError(const std::string& text);
void WriteFatal(const std::string& text);
