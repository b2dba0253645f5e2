// A per-frame controller: updated every frame by the controller manager until it
// reports that it is finished. Reference-counted; main thread only.
#pragma once

#include <string>

#include "RefCounter.h"

namespace Core {
class ControllerManager;
}

class IController : public RefCounter {
public:
    explicit IController(const std::string& name) : _name(name) {}

    // Advances the controller by dt seconds; not called while it is paused.
    virtual void Update(float dt) = 0;
    virtual bool IsFinished() = 0;

    const std::string& GetName() const { return _name; }
    // A paused controller gets no Update but is still asked IsFinished.
    void SetPaused(bool paused) { _paused = paused; }
    bool IsPaused() const { return _paused; }

private:
    friend class Core::ControllerManager;

    bool _finished = false;  // the manager's mark: released at its next clean-up
    bool _paused = false;
    std::string _name;
};
