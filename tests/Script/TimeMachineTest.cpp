// The time machine: ids, due order, cancelling, states and the kinds of job.
#include <vector>

#include "Core/MessageManager.h"
#include "Core/TimeMachine.h"
#include "ScriptFixture.h"

namespace scripttest {
namespace {

using TimeMachineTest = ScriptTest;

// Appends its tag to a shared log when run, so the log records the order in which the machine ran
// its jobs. The log is held by reference and must outlive the job.
class RecordingJob : public Core::JobBase {
public:
    RecordingJob(std::vector<int>& log, int tag) : log_(log), tag_(tag) {}
    void Run() override { log_.push_back(tag_); }

private:
    std::vector<int>& log_;
    int tag_;
};

// Delays are in milliseconds and Update steps in seconds. After 0.04 s (40 ms) nothing is due.
// After 0.2 s in all both jobs have run, in id order 100 then 50, although 50 was due first.
// States: 0 pending, 1 done, -1 unknown. Job 3 is still pending, so the machine is not empty.
TEST_F(TimeMachineTest, JobsRunInIdOrderOnceDue) {
    Core::TimeMachine machine;
    std::vector<int> ran;
    EXPECT_EQ(machine.AddJob(new RecordingJob(ran, 100), 100), 1);
    EXPECT_EQ(machine.AddJob(new RecordingJob(ran, 50), 50), 2);
    EXPECT_EQ(machine.doString("", 1000), 3);  // ids count jobs of every kind
    machine.Update(0.04f);
    EXPECT_EQ(ran, (std::vector<int>{}));  // 50 ms: not yet, remaining is kept
    EXPECT_EQ(machine.getState(2), 0);
    machine.Update(0.16f);
    EXPECT_EQ(ran, (std::vector<int>{100, 50}));
    EXPECT_EQ(machine.getState(1), 1);
    EXPECT_EQ(machine.getState(3), 0);
    EXPECT_EQ(machine.getState(99), -1);
    EXPECT_FALSE(machine.IsEmpty());
}

TEST_F(TimeMachineTest, ZeroDelayIsDueAtTheNextUpdateEvenWithAZeroStep) {
    Core::TimeMachine machine;
    std::vector<int> ran;
    machine.AddJob(new RecordingJob(ran, 1), 0);
    machine.Update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_TRUE(machine.IsEmpty());
}

// cancelJob returns 0 for a pending job, which then becomes unknown (-1), 1 for a job already done
// and -1 for an unknown id. Clear also forgets done jobs.
TEST_F(TimeMachineTest, CancelAndStates) {
    Core::TimeMachine machine;
    std::vector<int> ran;
    const int pending = machine.AddJob(new RecordingJob(ran, 1), 10);
    const int done = machine.AddJob(new RecordingJob(ran, 2), 0);
    machine.Update(0.0f);
    EXPECT_EQ(machine.cancelJob(pending), 0);
    EXPECT_EQ(machine.getState(pending), -1);
    EXPECT_EQ(machine.cancelJob(done), 1);
    EXPECT_EQ(machine.cancelJob(42), -1);
    machine.Update(1.0f);
    EXPECT_EQ(ran, (std::vector<int>{2}));
    machine.Clear();
    EXPECT_EQ(machine.getState(done), -1);
}

// The global machine is the one scripts reach as timeMachine. A delay-0 job added while Update
// runs waits for the next Update, so the count goes 1 and then 11. Clear leaves the shared machine
// empty for later tests.
TEST_F(TimeMachineTest, CodeJobAddedByACodeJobRunsAtTheFollowingUpdate) {
    RunLua("tmCount = 0");
    Core::TimeMachine& machine = Core::GlobalTimeMachine();
    machine.doString("tmCount = tmCount + 1; timeMachine:doString('tmCount = tmCount + 10', 0)", 0);
    machine.Update(0.0f);
    EXPECT_EQ(GlobalNumber("tmCount"), 1);
    machine.Update(0.0f);
    EXPECT_EQ(GlobalNumber("tmCount"), 11);
    machine.Clear();
}

// A plain publisher is queued at once. A "post:" publisher is held until ProcessPosted and then
// appears without its prefix.
TEST_F(TimeMachineTest, MessageJobsGoThroughTheMessageManager) {
    Core::MessageManagerImpl& manager = Core::GlobalMessageManager();
    manager.ClearAll();
    Core::TimeMachine machine;
    machine.doMessage(Message("direct"), 0);
    machine.doMessage(Message("post:later"), 0);
    machine.Update(0.0f);
    ASSERT_TRUE(manager.HasMessages());
    EXPECT_EQ(manager.PopMessage().getPublisher(), "direct");
    EXPECT_FALSE(manager.HasMessages());
    manager.ProcessPosted();
    EXPECT_EQ(manager.PopMessage().getPublisher(), "later");
}

// Both jobs run in one Update, and the first adds a delay-0 job. Clear before the next Update
// drops that job, so "never" stays nil.
TEST_F(TimeMachineTest, AJobMayClearItsOwnMachine) {
    Core::TimeMachine& machine = Core::GlobalTimeMachine();
    machine.doString("timeMachine:doString('never = true', 0)", 0);
    machine.doString("tmCleared = true", 0);
    machine.Update(0.0f);
    EXPECT_FALSE(GlobalIsNil("tmCleared"));
    machine.Clear();
    machine.Update(0.0f);
    EXPECT_TRUE(GlobalIsNil("never"));
}

}  // namespace
}  // namespace scripttest
