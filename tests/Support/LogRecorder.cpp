/*
 * Collects the engine log's messages for tests: a sink added to the logger on the recorder's first
 * use forwards each message into one list, kept in arrival order, which tests copy or drain. Each
 * access to the list holds the one mutex, whichever thread writes.
 */
#include "Support/LogRecorder.h"

namespace testsupport {

class LogRecorder::Sink : public Log::LogSink {
public:
    explicit Sink(LogRecorder& recorder) : _recorder(recorder) {}
    void Write(Log::Severity severity, const std::string& text) override {
        _recorder.Add(severity, text);
    }

private:
    LogRecorder& _recorder;
};

LogRecorder& LogRecorder::Instance() {
    // Never destroyed: the log may still write to the sink while the program ends.
    static LogRecorder* recorder = [] {
        auto* r = new LogRecorder;
        Log::Logger::Instance().AddSink(new Sink(*r));
        return r;
    }();
    return *recorder;
}

void LogRecorder::Add(Log::Severity severity, const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.push_back(Line{severity, text});
}

std::vector<LogRecorder::Line> LogRecorder::Lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

std::vector<std::string> LogRecorder::Take(Log::Severity severity) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> taken;
    std::vector<Line> kept;
    // Matching lines move out in order and the rest keep theirs: lines W1, E1, W2 taken for W give
    // [W1, W2] and leave [E1].
    for (Line& line : _lines) {
        if (line.severity == severity)
            taken.push_back(std::move(line.text));
        else
            kept.push_back(std::move(line));
    }
    _lines.swap(kept);
    return taken;
}

std::vector<std::string> LogRecorder::TakeTagged() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> taken;
    for (const Line& line : _lines)
        taken.push_back(Log::SeverityTag(line.severity) + " " + line.text);
    _lines.clear();
    return taken;
}

void LogRecorder::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

}  // namespace testsupport
