#include "Core/ControllerManager.h"

#include <vector>

namespace Core {

ControllerManager& ControllerManager::Instance() {
    static ControllerManager manager;
    return manager;
}

void ControllerManager::addController(IController* controller) {
    if (controller == nullptr) {
        return;
    }
    _pending.push_back(boost::intrusive_ptr<IController>(controller));
    _hasPending = true;
}

void ControllerManager::AddPending() {
    if (!_hasPending) {
        return;
    }
    _hasPending = false;
    // Controllers added by these first updates wait for the next AddPending.
    ControllerList arriving;
    arriving.swap(_pending);
    for (auto& controller : arriving) {
        controller->Update(0.0f);
    }
    _active.splice(_active.end(), arriving);
}

void ControllerManager::Update(float dt) {
    RemoveFinished();
    // A copy holds every controller while the pass runs, so an update that clears
    // the manager or adds controllers cannot pull the list out from under it.
    std::vector<boost::intrusive_ptr<IController>> pass(_active.begin(), _active.end());
    for (auto& controller : pass) {
        if (controller->IsFinished()) {
            controller->_finished = true;
        } else {
            if (!controller->_paused) {
                controller->Update(dt);
            }
            controller->_finished = false;
        }
    }
    RemoveFinished();
}

void ControllerManager::RemoveFinished() {
    for (auto it = _active.begin(); it != _active.end();) {
        if ((*it)->_finished) {
            it = _active.erase(it);
        } else {
            ++it;
        }
    }
}

void ControllerManager::Clear() {
    _active.clear();
    _pending.clear();
    _hasPending = false;
}

}  // namespace Core
