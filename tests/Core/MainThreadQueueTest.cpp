// The main-thread task queue: posting order, tasks that post tasks, posts from other
// threads, and a task that throws.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Log.h"
#include "Core/MainThreadQueue.h"
#include "Support/LogRecorder.h"

namespace {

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
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Take(Log::ERROR);
    Core::MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.Post([] { throw std::runtime_error("task broke"); });
    queue.Post([&] { ran.push_back("after"); });
    queue.Run();
    EXPECT_TRUE(ran.empty());
    const std::vector<std::string> errors = log.Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("task broke"), std::string::npos);
    queue.Run();
    EXPECT_EQ(ran, std::vector<std::string>({"after"}));
}

}  // namespace
