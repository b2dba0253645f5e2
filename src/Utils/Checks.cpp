#include "Utils/Checks.h"

#include <exception>
#include <mutex>
#include <sstream>

#include "Core/Log.h"
#include "Platform/Debugger.h"
#include "Platform/ErrorDialog.h"
#include "Utils/TextLimits.h"

namespace Checks {

namespace {

std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}

// The hooks are never destroyed: a check may fail in any static destructor at exit,
// also in one that runs after an ordinary static of this file would be gone.
Handler& CurrentHandler() {
    static Handler* handler = new Handler;
    return *handler;
}

TraceProvider& CurrentTraceProvider() {
    static TraceProvider* provider = new TraceProvider;
    return *provider;
}

// A provider that fails a check itself must not start a second trace.
thread_local bool insideTrace = false;

// Marks the trace as being taken; cleared however the provider is left.
class TraceScope {
public:
    TraceScope() { insideTrace = true; }
    ~TraceScope() { insideTrace = false; }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
};

std::string TakeTrace(size_t room) {
    if (insideTrace) {
        return std::string();
    }
    TraceProvider provider;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        provider = CurrentTraceProvider();
    }
    if (!provider) {
        return std::string();
    }
    const TraceScope taking;
    return provider(room);
}

thread_local int silentDepth = 0;

bool IsSilent() {
    return silentDepth > 0;
}

}  // namespace

SilentScope::SilentScope() {
    ++silentDepth;
}

SilentScope::~SilentScope() {
    --silentDepth;
}

Handler SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    std::swap(CurrentHandler(), handler);
    return handler;
}

TraceProvider SetTraceProvider(TraceProvider provider) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    std::swap(CurrentTraceProvider(), provider);
    return provider;
}

std::string ComposeReport(const std::string& title, const std::string& message, const char* file,
                          int line) {
    std::ostringstream text;
    text << title << '\n' << message << "\n\n" << (file ? file : "") << '(' << line << ')';
    return text.str();
}

}  // namespace Checks

void ReportError(const std::string& title, const std::string& message, const char* file, int line) {
    // A check reached while the stack unwinds stays silent.
    if (std::uncaught_exceptions() > 0 || Checks::IsSilent()) {
        return;
    }
    const std::string kept = TextLimits::Cut(message, Checks::kMessageLimit);
    Checks::Report report{title, kept, file ? file : "", line,
                          Checks::ComposeReport(title, kept, file, line)};
    const char traceHeading[] = "\n\nLua stack trace:\n";
    const size_t used = report.text.size() + sizeof traceHeading - 1;
    const std::string trace =
        Checks::TakeTrace(used < Checks::kReportLimit ? Checks::kReportLimit - used : 0);
    if (!trace.empty()) {
        report.text += traceHeading + trace;
    }
    // A title or a source name past every bound, or a provider that overran its room.
    report.text = TextLimits::Cut(report.text, Checks::kReportLimit);
    // Every sink gets the report, the debugger output at once.
    WriteFatal(report.text);

    Checks::Handler handler;
    {
        std::lock_guard<std::mutex> lock(Checks::HandlerMutex());
        handler = Checks::CurrentHandler();
    }
    Checks::Answer answer = Checks::Answer::Retry;
    if (handler) {
        answer = handler(report);
    } else {
        if (Platform::IsDebuggerAttached()) {
            return;
        }
        answer = Platform::AskRetryOrCancel(report.text) == Platform::ErrorChoice::Cancel
                     ? Checks::Answer::Cancel
                     : Checks::Answer::Retry;
    }
    if (answer == Checks::Answer::Cancel) {
        std::terminate();
    }
}
