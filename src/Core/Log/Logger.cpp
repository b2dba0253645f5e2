// The log object, the severity tags and the log's entry points.
#include <atomic>

#include "Core/Log.h"
#include "LogWriter.h"
#include "SecondSignalEnd.h"
#include "Utils/Checks.h"
#include "Utils/TextLimits.h"

namespace Log {

namespace {

// Set once the engine's log is gone at exit: later messages are dropped instead of
// reaching a destroyed object.
std::atomic<bool> engineLogGone{false};

struct EngineLog {
    Logger logger;
    ~EngineLog() { engineLogGone = true; }
};

}  // namespace

std::string SeverityTag(Severity severity) {
    switch (severity) {
        case DEBUG:
            return "[DEBUG]";
        case INFO:
            return "[INFO]";
        case WARN:
            return "[WARN]";
        case ERROR:
            return "[ERROR]";
        case FATAL:
            return "[FATAL]";
    }
    Halt("Invalid severity!");
    return std::string();
}

Logger::Logger() : _minSeverity(DEBUG) {
    // The writer must exist before the first file sink and outlive this log.
    LogWriter::Instance();
}

Logger::~Logger() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::lock_guard<std::mutex> sinksLock(_sinksMutex);
    // Sinks that write files wait here until their queued lines are on disk.
    _sinks.clear();
}

Logger& Logger::Instance() {
    static EngineLog log;
    // After the log is built, so that exit() gives the default end back before it
    // destroys the log.
    static const bool endsAtOnceThroughIt = (EndAtOnceThroughTheEngineLog(), true);
    (void)endsAtOnceThroughIt;
    return log.logger;
}

const std::string& Logger::Bounded(Severity severity, const std::string& text, std::string& cut) {
    const size_t limit = severity == FATAL ? Checks::kReportLimit : Checks::kMessageLimit;
    if (text.size() <= limit) {
        return text;
    }
    cut = TextLimits::Cut(text, limit);
    return cut;
}

void Logger::Write(Severity severity, const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (severity < _minSeverity) {
        return;
    }
    std::string cut;
    const std::string& line = Bounded(severity, text, cut);
    // By index: a sink may add another sink while it writes.
    for (size_t i = 0; i < _sinks.size(); ++i) {
        LogSink* sink = _sinks[i].get();
        sink->Write(severity, line);
    }
}

void Logger::AddSink(LogSink* sink) {
    if (sink == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::lock_guard<std::mutex> sinksLock(_sinksMutex);
    _sinks.push_back(boost::intrusive_ptr<LogSink>(sink));
}

void Logger::CloseSinks() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::lock_guard<std::mutex> sinksLock(_sinksMutex);
    _sinks.clear();
}

void Logger::EndAtOnce(Severity severity, const std::string& text, Deadline deadline) {
    std::string cut;
    const std::string& line = Bounded(severity, text, cut);
    std::lock_guard<std::mutex> sinksLock(_sinksMutex);
    for (const boost::intrusive_ptr<LogSink>& sink : _sinks) {
        if (!sink->WriteMayWait()) {
            sink->Write(severity, line);
        }
    }
    for (const boost::intrusive_ptr<LogSink>& sink : _sinks) {
        if (!sink->WriteMayWait()) {
            sink->End(deadline);
        }
    }
    for (const boost::intrusive_ptr<LogSink>& sink : _sinks) {
        if (sink->WriteMayWait()) {
            sink->Write(severity, line);
            sink->End(deadline);
        }
    }
}

}  // namespace Log

namespace {

void WriteToEngineLog(Log::Severity severity, const std::string& text) {
    if (Log::engineLogGone) {
        return;
    }
    Log::Logger::Instance().Write(severity, text);
}

}  // namespace

void WriteDebugMessage(const std::string& text) {
    WriteToEngineLog(Log::DEBUG, text);
}

void WriteMessage(const std::string& text) {
    WriteToEngineLog(Log::INFO, text);
}

void WriteWarning(const std::string& text) {
    WriteToEngineLog(Log::WARN, text);
}

void WriteError(const std::string& text) {
    WriteToEngineLog(Log::ERROR, text);
}

void WriteFatal(const std::string& text) {
    WriteToEngineLog(Log::FATAL, text);
}
