// Delayed actions: Lua code, a message for the message manager, or a job object,
// each run once its delay (milliseconds) has been counted down by the time steps
// given to Update. Jobs get increasing ids; due jobs run in id order.
//
// Every operation but IsEmpty takes the machine's recursive lock, so jobs may be
// added from any thread; they run on the thread that calls Update. Depends on
// Message, JobBase, the message manager and the Lua core (in its source).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Core/JobBase.h"
#include "Core/Message.h"

namespace Core {

class TimeMachine {
public:
    TimeMachine() = default;
    TimeMachine(const TimeMachine&) = delete;
    TimeMachine& operator=(const TimeMachine&) = delete;

    int doString(const std::string& code, int milliseconds);
    int doMessage(const Message& message, int milliseconds);
    int AddJob(const JobPtr& job, int milliseconds);

    // 0: a pending job was removed; 1: the job has already become due; -1: unknown.
    int cancelJob(int id);
    // 0: pending; 1: has become due; -1: unknown (never given, or cancelled).
    int getState(int id);

    void Update(float dt);
    bool IsEmpty() const { return _jobs.empty(); }
    void Clear();

private:
    enum class Kind { Code, Message, Job };
    struct Job {
        JobPtr job;
        std::string code;
        Message message;
        Kind kind = Kind::Code;
        float remaining = 0.0f;
    };

    int Add(Job job, int milliseconds);
    bool IsDone(int id) const;

    std::map<int, Job> _jobs;
    std::vector<int> _doneIds;
    int _nextId = 1;
    mutable std::recursive_mutex _mutex;
};

// The global time machine (Lua "timeMachine"); nothing in the frame updates it.
TimeMachine& GlobalTimeMachine();

}  // namespace Core
