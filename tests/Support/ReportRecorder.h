// Test helpers around the engine's failed-check reports.
//
// Every test runs with a handler that fails the test on any report it did not ask
// for. A ReportRecorder, while alive, takes the reports instead and keeps them for
// the test to inspect; it answers Retry (or the answer it was given).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Utils/Checks.h"

namespace testsupport {

class ReportRecorder {
public:
    explicit ReportRecorder(Checks::Answer answer = Checks::Answer::Retry);
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    std::vector<Checks::Report> Reports() const;
    size_t Count() const;
    // The last report; an empty one when there is none.
    Checks::Report Last() const;
    // True when some report's message equals the text.
    bool HasMessage(const std::string& message) const;
    // True when some report's title equals the text.
    bool HasTitle(const std::string& title) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Checks::Report> reports_;
    Checks::Handler previous_;
};

}  // namespace testsupport
