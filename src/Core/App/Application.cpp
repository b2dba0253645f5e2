// The platform's application: the main window, start-up, the message loop and
// quitting, and RunApplication, the engine's whole life.
#include "Core/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ControllerManager.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GlobalObjects.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Core/MainWindow.h"
#include "Core/ResourceLoadManager.h"
#include "Core/Screen.h"
#include "Platform/FreeStreams.h"
#include "Platform/QuitMessage.h"
#include "Utils/Checks.h"

namespace Core {

namespace {

// A second termination signal: the end the first one asked for has not come (a
// script, a frame or the shutdown does not return). Called on a thread of its own,
// while any other thread may be blocked holding a lock that an orderly end takes
// (the log's, a C stream's): so it writes out, without waiting past the deadline,
// what needs no such lock, first what can never block.
[[noreturn]] void QuitOnSecondSignal(int status, std::chrono::steady_clock::time_point deadline) {
    Platform::FlushFreeStreams(Platform::StreamSet::Files, deadline);
    Log::Logger::Instance().EndAtOnce(
        Log::ERROR,
        "A second termination signal came before the program had ended: it ends at once"
        " with status " +
            std::to_string(status),
        deadline);
    Platform::FlushFreeStreams(Platform::StreamSet::Others, deadline);
    std::_Exit(status);
}

// The end at once of a second termination signal is the application's quit, as long
// as the log it writes out lives: an exit handler registered after the log was
// built, which runs before the log is destroyed, gives the default end back.
void QuitAtOnceWhileTheLogLives() {
    static const bool registered = [] {
        Platform::SetEndAtOnce(&QuitOnSecondSignal);
        return std::atexit([] { Platform::SetEndAtOnce(nullptr); }) == 0;
    }();
    (void)registered;
}

}  // namespace

Application::Application() : _running(false) {
    // Another process asks the program to end through a signal; it then shuts
    // down in order like on any quit message. A second signal, while that end has
    // not come, ends it at once as the window's close does.
    QuitAtOnceWhileTheLogLives();
    Platform::RouteTerminationSignalsToQuitMessage();
}

Application::~Application() {
    _mainWindow.reset();
    InputState::Instance().SetReceiver(nullptr);
}

bool Application::Start() {
    // The window's input goes to the screen from its first event on.
    InputState::Instance().SetReceiver(&ScreenImpl::Instance());
    _mainWindow.reset(new MainWindow);
    if (!_mainWindow->Create()) {
        Halt("The main window could not be created: no display");
        _mainWindow.reset();
        return false;
    }
    EngineAppDelegate& delegate = Delegate();
    delegate.OnWindowCreated();
    _mainWindow->Show();
    OnStarted();

    _running = true;
    delegate.OnStarted();
    if (!_paused) {
        ResourceLoadManager::Instance().Update();
        AsyncWorkingQueue::Instance().ExecuteAllNow(1);
    }
    delegate.OnAfterStart();
    return true;
}

void Application::MainLoop() {
    _frameTimer.Restart();
    ControllerManager::Instance().AddPending();
    _frames.Reset();
    for (;;) {
        if (Platform::TakeQuitMessage()) {
            break;
        }
        Platform::WindowEvent event;
        if (_mainWindow && _mainWindow->GetPlatformWindow().PollEvent(event)) {
            _mainWindow->HandleEvent(event);
            continue;
        }
        if (_mainWindow) {
            _mainWindow->ApplyModeSwitch();
        }
        Update();
        LimitFrameRate();
    }
    _mainWindow.reset();
}

void Application::RequestQuit(int status) {
    Log::Logger::Instance().CloseSinks();
    // What scripts wrote through the C streams (Lua's io library) is not lost.
    std::fflush(nullptr);
    std::_Exit(status);
}

void Application::RequestModeToggle() {
    if (_mainWindow) {
        _mainWindow->RequestModeSwitch();
    }
}

}  // namespace Core

void RunApplication(Core::EngineAppDelegate* delegate) {
    if (delegate == nullptr) {
        Halt("EngineAppDelegate is not specified");
        return;
    }
    Core::SetUpGlobalObjects();
    Core::appDelegate = delegate;
    std::unique_ptr<Core::Application> application(new Core::Application);
    delegate->OnPreStart();
    if (application->Start()) {
        application->MainLoop();
    }
    delegate->OnLoopEnded();
    delegate->OnBeforeShutdown();
    application->Shutdown();
    application.reset();
}
