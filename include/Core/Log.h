// The engine's log: every message, with its severity, goes to each registered sink
// in the order in which it was written.
//
// The sinks are in Core/LogSinks.h. Any thread may log. Depends on reference
// counting, the checks and the platform's termination signals.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "RefCounter.h"

namespace Log {

enum Severity { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3, FATAL = 4 };

// "[DEBUG]" ... "[FATAL]"; halts and gives "" for any other value.
std::string SeverityTag(Severity severity);

using Deadline = std::chrono::steady_clock::time_point;

class LogSink : public RefCounter {
public:
    virtual void Write(Severity severity, const std::string& text) = 0;

    // For Logger::EndAtOnce. Whether Write may wait without bound on something
    // outside the process (a standard error that nobody reads); a sink that only
    // hands the message on, to the log-writer thread, answers false. A sink that does
    // not say may wait.
    virtual bool WriteMayWait() const { return true; }
    // Writes out what the sink still holds and ends its file, waiting for nothing
    // past the deadline; later messages are dropped. Nothing to do for a sink that
    // holds nothing.
    virtual void End(Deadline deadline) { (void)deadline; }
};

class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The engine's log. Built on first use, together with the log-writer thread. From
    // then until exit() destroys it, a second termination signal (Platform/QuitMessage.h)
    // ends the process through it: the C streams written out, the error "A second
    // termination signal came before the program had ended: it ends at once with status
    // N" through EndAtOnce (the sinks ended, the HTML page closed), status N = 128 + the
    // signal's number. So a page added to it at any time gets that end.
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
    // The last message of a process that ends at once while any other thread may be
    // blocked anywhere, in the log too (a message of its own waiting on a standard
    // error that nobody reads, with the log's order held): the message goes to every
    // sink and the sinks are ended, without the lock that orders the messages and
    // without waiting past the deadline for anything but a sink that may wait. The
    // sinks that never wait get the message and end first, so that a sink blocked on
    // it costs them nothing; the others get the message last. Messages that other
    // threads write meanwhile may come before it or be dropped.
    void EndAtOnce(Severity severity, const std::string& text, Deadline deadline);

private:
    // The message, or its copy in `cut` cut to its bound (above).
    static const std::string& Bounded(Severity severity, const std::string& text, std::string& cut);

    // Orders the messages: held while one is handed to the sinks.
    std::recursive_mutex _mutex;
    // Held only while the sink list is read or changed, never while a sink writes
    // but by EndAtOnce: a change holds both locks, a reader one of them.
    std::mutex _sinksMutex;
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
