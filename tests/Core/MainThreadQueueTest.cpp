// The main-thread task queue: posting order, tasks that post tasks, posts from other
// threads, and a task that throws.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Log.h"
#include "Core/MainThreadQueue.h"

namespace {

class ErrorSink : public Log::LogSink {
public:
    void Write(Log::Severity severity, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (severity == Log::ERROR) {
            errors_.push_back(text);
        }
    }
    std::vector<std::string> Errors() {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

TEST(MainThreadQueue, RunsTasksInOrderWithTheTasksTheyPostAndThenAgain) {
    Core::MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted by first"); });
    });
    std::thread other([&] { queue.Post([&] { ran.push_back("from another thread"); }); });
    other.join();
    queue.Run();
    EXPECT_EQ(ran, std::vector<std::string>({"first", "from another thread", "posted by first"}));

    // The queue takes and runs work again after a run emptied it.
    queue.Post([&] { ran.push_back("next frame"); });
    queue.Run();
    EXPECT_EQ(ran.back(), "next frame");
    EXPECT_EQ(ran.size(), 4u);
}

TEST(MainThreadQueue, ThrowingTaskIsLoggedAndTheRestWaitForTheNextRun) {
    ErrorSink* sink = new ErrorSink;
    Log::Logger::Instance().AddSink(sink);
    Core::MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.Post([] { throw std::runtime_error("task broke"); });
    queue.Post([&] { ran.push_back("after"); });
    queue.Run();
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(sink->Errors().size(), 1u);
    EXPECT_NE(sink->Errors()[0].find("task broke"), std::string::npos);
    queue.Run();
    EXPECT_EQ(ran, std::vector<std::string>({"after"}));
}

}  // namespace
