// The platform's application: the main window, start-up, the message loop and
// quitting, and RunApplication, the engine's whole life.
#include "Core/Application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ControllerManager.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GlobalObjects.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Core/MainWindow.h"
#include "Core/ResourceLoadManager.h"
#include "Core/Screen.h"
#include "Platform/QuitMessage.h"
#include "Utils/Checks.h"

namespace Core {

Application::Application() : _running(false) {
    // Another process asks the program to end through a signal; it then shuts
    // down in order like on any quit message. A second signal, while that end has
    // not come, ends it at once through the log (Core/Log.h).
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
