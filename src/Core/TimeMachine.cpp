// Delayed Lua code, messages and jobs.
#include "Core/TimeMachine.h"

#include <algorithm>

#include "Core/MessageManager.h"
#include "Core/Script.h"

namespace Core {

// Every kind of job passes through here under the lock. Ids come from a counter that Clear never
// resets, so they are not reused. The delay is turned into seconds for Update's dt: 1500 ms gives
// 1.5.
int TimeMachine::Add(Job job, int milliseconds) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const int id = _nextId++;
    job.remaining = static_cast<float>(milliseconds * 0.001);
    _jobs.emplace(id, std::move(job));
    return id;
}

int TimeMachine::doString(const std::string& code, int milliseconds) {
    Job job;
    job.kind = Kind::Code;
    job.code = code;
    return Add(std::move(job), milliseconds);
}

int TimeMachine::doMessage(const Message& message, int milliseconds) {
    Job job;
    job.kind = Kind::Message;
    job.message = message;
    return Add(std::move(job), milliseconds);
}

int TimeMachine::AddJob(const JobPtr& object, int milliseconds) {
    Job job;
    job.kind = Kind::Job;
    job.job = object;
    return Add(std::move(job), milliseconds);
}

// Its callers already hold the lock. It scans the done ids from newest to oldest.
bool TimeMachine::IsDone(int id) const {
    // Recent ids are asked for most often.
    return std::find(_doneIds.rbegin(), _doneIds.rend(), id) != _doneIds.rend();
}

// Returns 0 when a waiting job was removed and 1 when the job has already been taken out to run.
// Returns -1 for an id never given out or forgotten by Clear.
int TimeMachine::cancelJob(int id) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_jobs.erase(id) != 0) {
        return 0;
    }
    return IsDone(id) ? 1 : -1;
}

// Uses the same codes as cancelJob but removes nothing: 0 waiting, 1 done, -1 unknown.
int TimeMachine::getState(int id) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_jobs.count(id) != 0) {
        return 0;
    }
    return IsDone(id) ? 1 : -1;
}

void TimeMachine::Update(float dt) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The due jobs are taken out before any runs: jobs added while they run wait
    // for a later update, and a job may clear or update this machine safely.
    std::vector<Job> due;
    for (auto it = _jobs.begin(); it != _jobs.end();) {
        it->second.remaining -= dt;
        // A job is due once its time reaches zero. Remaining 0.016 with dt 0.02 leaves -0.004, so
        // it runs in this update. Its id is marked done before it runs.
        if (it->second.remaining <= 0.0f) {
            _doneIds.push_back(it->first);
            due.push_back(std::move(it->second));
            it = _jobs.erase(it);
        } else {
            ++it;
        }
    }
    // The recursive lock is still held here, so a job that calls back into this machine on the
    // same thread does not deadlock.
    for (Job& job : due) {
        switch (job.kind) {
            case Kind::Code:
                Script::DoString(job.code);
                break;
            case Kind::Message:
                GlobalMessageManager().putMessage(job.message);
                break;
            case Kind::Job:
                if (job.job) {
                    job.job->Run();
                }
                break;
        }
    }
}

// After this, former ids read as -1 in getState and cancelJob.
void TimeMachine::Clear() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _jobs.clear();
    _doneIds.clear();
}

TimeMachine& GlobalTimeMachine() {
    static TimeMachine machine;
    return machine;
}

}  // namespace Core
