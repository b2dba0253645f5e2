// Keeps the running controllers: takes new ones at safe points of the frame,
// updates them with the frame's time step and releases the finished ones.
// Main thread only; no lock.
#pragma once

#include <list>

#include <boost/intrusive_ptr.hpp>

#include "Core/IController.h"

namespace Core {

class ControllerManager {
public:
    // The engine's manager.
    static ControllerManager& Instance();

    // Takes a reference; the controller runs from the next AddPending on.
    void addController(IController* controller);
    // Gives each pending controller Update(0), then makes them active in order.
    void AddPending();
    // Releases finished controllers and updates the others with dt.
    void Update(float dt);
    void RemoveFinished();
    // Releases every active and pending controller.
    void Clear();

    size_t ActiveCount() const { return _active.size(); }
    size_t PendingCount() const { return _pending.size(); }

private:
    using ControllerList = std::list<boost::intrusive_ptr<IController>>;
    ControllerList _active;
    ControllerList _pending;
    bool _hasPending = false;
};

}  // namespace Core
