// Fixture of the resource tests: the global async working queue runs with real
// worker threads, and each test leaves no pending job or deferred request behind.
#pragma once

#include <gtest/gtest.h>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceLoadManager.h"
#include "ResourceTestTypes.h"
#include "Support/ReportRecorder.h"

class ResourceTest : public testing::Test {
protected:
    static AsyncWorkingQueue& Queue() { return AsyncWorkingQueue::Instance(); }

    void SetUp() override { Queue().Start(0); }

    void TearDown() override {
        EXPECT_EQ(Queue().HasPending(0), 0);
        EXPECT_EQ(Queue().HasPending(1), 0);
        ResourceLoadManager::Instance().Clear();
        Queue().ExecuteAllNow(0);
        Queue().ExecuteAllNow(1);
    }
};
