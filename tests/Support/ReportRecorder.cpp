/*
 * Swaps in a check handler for the recorder's lifetime that stores each report under a mutex and
 * answers with a fixed value, and puts the previous handler back on destruction; the queries copy
 * or scan the stored list under the same lock.
 */
#include "Support/ReportRecorder.h"

namespace testsupport {

ReportRecorder::ReportRecorder(Checks::Answer answer) {
    // The lock lets the handler and the queries run on different threads.
    previous_ = Checks::SetHandler([this, answer](const Checks::Report& report) {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(report);
        return answer;
    });
}

ReportRecorder::~ReportRecorder() { Checks::SetHandler(previous_); }

// A copy is returned so the caller reads it after the lock is released.
std::vector<Checks::Report> ReportRecorder::Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

size_t ReportRecorder::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_.size();
}

Checks::Report ReportRecorder::Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_.empty() ? Checks::Report{} : reports_.back();
}

bool ReportRecorder::HasMessage(const std::string& message) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : reports_) {
        if (r.message == message) return true;
    }
    return false;
}

bool ReportRecorder::HasTitle(const std::string& title) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : reports_) {
        if (r.title == title) return true;
    }
    return false;
}

void ReportRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
}

}  // namespace testsupport
