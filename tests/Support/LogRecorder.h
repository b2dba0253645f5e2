// A test helper that keeps the messages the engine's log is given, for tests that
// check what code logs.
//
// There is one recorder per test program. It is added to the log on its first use
// and stays there (the log keeps its sinks until exit), so messages written before
// that first use are not seen. Tests take or clear what they look at; messages of
// other severities stay for whoever takes them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Core/Log.h"

namespace testsupport {

class LogRecorder {
public:
    struct Line {
        Log::Severity severity;
        std::string text;
    };

    static LogRecorder& Instance();

    // The kept messages in the order they were written; nothing is removed.
    std::vector<Line> Lines() const;
    // Removes and returns the kept messages of that severity.
    std::vector<std::string> Take(Log::Severity severity);
    // Removes and returns every kept message as "<severity tag> <text>".
    std::vector<std::string> TakeTagged();
    void Clear();

private:
    class Sink;
    LogRecorder() = default;
    void Add(Log::Severity severity, const std::string& text);

    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

}  // namespace testsupport
