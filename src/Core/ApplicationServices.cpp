// The application-services hook and the behaviour of each service without an
// application.
#include "Core/ApplicationServices.h"

#include <atomic>
#include <utility>

namespace Core {

namespace {

// Read by the sound update thread as well as the main thread.
std::atomic<ApplicationServices*> installed{nullptr};

}  // namespace

ApplicationServices* SetApplicationServices(ApplicationServices* services) {
    return installed.exchange(services);
}

ApplicationServices* GetApplicationServices() {
    return installed.load();
}

void LoadingStep(const std::function<void()>& withoutApplication) {
    if (ApplicationServices* services = installed.load()) {
        services->LoadingStep();
    } else if (withoutApplication) {
        withoutApplication();
    }
}

void PostToMainThread(std::function<void()> task) {
    if (ApplicationServices* services = installed.load()) {
        services->PostToMainThread(std::move(task));
    } else if (task) {
        task();
    }
}

bool IsApplicationPaused() {
    ApplicationServices* services = installed.load();
    return services != nullptr && services->IsPaused();
}

FrameTimerPause::FrameTimerPause() : _services(installed.load()) {
    if (_services != nullptr) {
        _services->PauseFrameTimer();
    }
}

FrameTimerPause::~FrameTimerPause() {
    if (_services != nullptr) {
        _services->ResumeFrameTimer();
    }
}

}  // namespace Core
