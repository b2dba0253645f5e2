// A job that a script thread waits for: queued in the thread's time machine and
// run by the thread's next step on the main thread.
//
// Depends on RefCounter.
#pragma once

#include "RefCounter.h"

namespace Core {

class JobBase : public virtual RefCounter {
public:
    virtual void Run() = 0;
};

using JobPtr = boost::intrusive_ptr<JobBase>;

}  // namespace Core
