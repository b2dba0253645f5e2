// Assert and Halt checks and the reporter behind them.
//
// Failures inside the engine are reported, not thrown: a failed check calls
// ReportError, and the calling code goes on with an empty or default result.
// Depends on the log (reports are written at FATAL) and the platform layer
// (debugger presence, the error dialog).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The reporter of every failed check: logs the report and asks the user whether to
// go on (Retry) or end the process (Cancel). Callable from any thread. A report is
// kept to its bounds (below): the message to kMessageLimit bytes, the whole text to
// kReportLimit bytes, each with the line that says what was cut.
void ReportError(const std::string& title, const std::string& message, const char* file, int line);

namespace Checks {

// The most a report's message holds, and the most its whole text holds (title,
// message, source and stack trace), in bytes; what is cut is said in its place
// (Utils/TextLimits.h).
constexpr size_t kMessageLimit = 16 * 1024;
constexpr size_t kReportLimit = 64 * 1024;

// One report as ReportError composed it.
struct Report {
    std::string title;
    std::string message;
    std::string file;
    int line = 0;
    std::string text;  // the full text shown to the user and written to the log
};

enum class Answer { Retry, Cancel };

// Replaces the user's choice: while a handler is installed it decides for every
// report (tests record reports this way). An empty handler restores the default.
using Handler = std::function<Answer(const Report&)>;
Handler SetHandler(Handler handler);

// While one lives on a thread, failed checks on that thread are neither logged nor
// shown. The log-writer thread holds one for its whole life: a log file that fails
// to write must not report into the log that feeds it.
class SilentScope {
public:
    SilentScope();
    ~SilentScope();
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;
};

// Composes the report text: title, message, a blank line, "file(line)".
std::string ComposeReport(const std::string& title, const std::string& message, const char* file,
                          int line);

// The scripting layer installs a provider of the script call stack; every report
// then ends with "Lua stack trace:" and that text when it is not empty. Keeping it
// a hook spares the checks a dependency on the scripting layer. The provider is
// called on the reporting thread and must decide itself whether it can safely read
// the script state from there. It is given the room left in the report, in bytes,
// and keeps to it. An empty provider removes it; returns the previous.
using TraceProvider = std::function<std::string(size_t room)>;
TraceProvider SetTraceProvider(TraceProvider provider);

}  // namespace Checks

#define Assert(cond)                                                      \
    do {                                                                  \
        if (!(cond))                                                      \
            ::ReportError("Assersion failed", #cond, __FILE__, __LINE__); \
    } while (false)

#define Assert2(cond, description)                                   \
    do {                                                             \
        if (!(cond))                                                 \
            ::ReportError((description), #cond, __FILE__, __LINE__); \
    } while (false)

#define Halt(message) ::ReportError("Halt occured", (message), __FILE__, __LINE__)
