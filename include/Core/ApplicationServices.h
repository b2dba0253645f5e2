// What code below the application asks of the running application: the loading
// step between the items of a long load, keeping the frame timer still over
// blocking work, handing a task to the main thread, and the pause flag.
//
// The application installs itself as the services while it lives
// (Core::ApplicationBase does so when constructed and removes itself when
// destroyed), so that resources, scripting, layers, input and sound reach it
// through this hook instead of including the application. Each entry point below
// says what it does while no application is installed. Depends on nothing of the
// engine.
#pragma once

#include <functional>

namespace Core {

class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // The loading step that long loads call between their items.
    virtual void LoadingStep() = 0;
    // Time between a pause and the following resume is no frame time.
    virtual void PauseFrameTimer() = 0;
    virtual void ResumeFrameTimer() = 0;
    // Queues the task for the start of the next frame; callable from any thread.
    virtual void PostToMainThread(std::function<void()> task) = 0;
    virtual bool IsPaused() const = 0;
};

// Installs the services (null removes them) and returns the ones installed before.
// Any thread may read the installed services; installing is the main thread's.
ApplicationServices* SetApplicationServices(ApplicationServices* services);
// The installed services, or null.
ApplicationServices* GetApplicationServices();

// The application's loading step. Without an application, runs withoutApplication
// instead (when given): callers differ in what a load still needs then.
void LoadingStep(const std::function<void()>& withoutApplication = nullptr);

// Posts the task to the application's main thread. Without an application there is
// no frame to wait for: the task runs at once, on the calling thread.
void PostToMainThread(std::function<void()> task);

// The application's pause flag; false without an application.
bool IsApplicationPaused();

// Keeps the application's frame timer paused while it lives, so that the blocking
// work it brackets does not count into the next frame's time step. Resumes the
// timer it paused; does nothing without an application.
class FrameTimerPause {
public:
    FrameTimerPause();
    ~FrameTimerPause();
    FrameTimerPause(const FrameTimerPause&) = delete;
    FrameTimerPause& operator=(const FrameTimerPause&) = delete;

private:
    ApplicationServices* _services;
};

}  // namespace Core
