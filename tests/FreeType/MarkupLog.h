// A log sink that keeps every message with its severity tag, for tests that compare
// the exact lines a text produces.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Core/Log.h"

namespace fonttest {

class MarkupLog : public Log::LogSink {
public:
    static MarkupLog& Get() {
        static MarkupLog* sink = [] {
            auto* s = new MarkupLog();
            Log::Logger::Instance().AddSink(s);  // the log keeps it until exit
            return s;
        }();
        return *sink;
    }
    void Write(Log::Severity severity, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(Log::SeverityTag(severity) + " " + text);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace fonttest
