// The main window over the platform window, and its event handling.
#include "Core/MainWindow.h"

#include <algorithm>
#include <vector>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Platform/VirtualKeys.h"
#include "Render/RenderDeviceInterface.h"

namespace Core {

MainWindow::~MainWindow() {
    // Released also when another client destroyed the window: the device still
    // holds the connection that the platform window closes below.
    if (_deviceBound) {
        Render::device->ReleaseWindowGL();
    }
    // Destroying the window is no request to quit: the orderly shutdown follows.
    _window.Destroy();
}

bool MainWindow::Create() {
    EngineAppDelegate& delegate = Delegate();
    delegate.GetWindowed(_windowed);

    // The largest client size: the work area when windowed (the window manager's
    // frame is not known before the window is mapped), the screen in fullscreen.
    int maxWidth = 0;
    int maxHeight = 0;
    Platform::ScreenArea work;
    if (_windowed == 1 && Platform::Window::GetWorkArea(work)) {
        maxWidth = work.width;
        maxHeight = work.height;
    } else {
        Platform::Window::GetScreenSize(maxWidth, maxHeight);
    }

    int width = 1024;
    int height = 768;
    delegate.GetWindowSize(maxWidth, maxHeight, width, height);
    Render::device->SetScreenSize(width, height);

    if (!_window.Create(WindowTitle(), width, height, _windowed == 0)) {
        return false;
    }
    if (_windowed == 1) {
        Center(width, height);
    }
    Render::device->BindWindowGL(&_window, width, height);
    _deviceBound = true;
    return true;
}

void MainWindow::Show() {
    // Showing activates the window at once where the server gives it the focus at
    // once; otherwise the activation arrives later as an event.
    if (_window.Show()) {
        Activate();
    }
}

void MainWindow::Center(int clientWidth, int clientHeight) {
    Platform::ScreenArea area;
    if (!Platform::Window::GetWorkArea(area)) {
        return;
    }
    const Platform::FrameExtents frame = _window.GetFrameExtents();
    const int width = clientWidth + frame.left + frame.right;
    const int height = clientHeight + frame.top + frame.bottom;
    int x = (2 * area.x + area.width) / 2 - width / 2;
    int y = (2 * area.y + area.height) / 2 - height / 2;
    // Kept inside the work area, the top-left corner first.
    if (x < area.x) {
        x = area.x;
    } else if (x + width > area.x + area.width) {
        x = area.x + area.width - width;
    }
    if (y < area.y) {
        y = area.y;
    } else if (y + height > area.y + area.height) {
        y = area.y + area.height - height;
    }
    _window.Move(x, y);
}

void MainWindow::ApplyModeSwitch() {
    if (!_modeSwitchRequested) {
        return;
    }
    SetWindowed(_windowed == 0);
    _modeSwitchRequested = false;
}

void MainWindow::SetWindowed(bool windowed) {
    if (windowed == (_windowed != 0)) {
        return;
    }
    if (!windowed) {
        _windowed = 0;
        _window.SetFullscreen(true);
        _window.Focus();
        Delegate().OnEnterFullscreen();
    } else {
        _windowed = 1;
        // Back to a window of the logical screen's size.
        SetWindowedSize(Render::device->GetWidth(), Render::device->GetHeight());
        _window.Focus();
        Delegate().OnEnterWindowed();
    }
}

void MainWindow::SetWindowedSize(int width, int height) {
    Render::device->SetScreenSize(width, height);
    _window.SetClientSize(width, height);
    _window.SetFullscreen(false);
    // Centred for the size just asked for: the window's own size follows only
    // when the server has applied the request.
    Center(width, height);
}

void MainWindow::Activate() {
    if (appInstance == nullptr) {
        return;
    }
    InputState::Instance().ReleaseAll();
    appInstance->SetPaused(false);
    Delegate().OnActivate();
}

void MainWindow::Deactivate() {
    if (appInstance == nullptr) {
        return;
    }
    InputState& input = InputState::Instance();
    input.ReleaseAll();
    input.Deactivate();
    appInstance->SetPaused(true);
    Delegate().OnDeactivate();
}

void MainWindow::HandleEvent(const Platform::WindowEvent& event) {
    using Type = Platform::WindowEvent::Type;
    InputState& input = InputState::Instance();
    switch (event.type) {
        case Type::Close:
        case Type::Destroyed:
            Application::RequestQuit();
        case Type::DisplayLost:
            WriteError("The connection to the X display was lost: the program ends");
            Application::RequestQuit(Application::kDisplayLostStatus);
        case Type::Activate:
            Activate();
            break;
        case Type::Deactivate:
            Deactivate();
            break;
        case Type::Exposed:
            if (appInstance != nullptr && appInstance->IsPaused()) {
                appInstance->Draw();
            }
            break;
        case Type::Maximize:
            // Maximising switches to fullscreen.
            RequestModeSwitch();
            break;
        case Type::Resize:
            // The new size arrives after a mode switch; the logical screen stays.
            Render::device->SetBackBufferSize(event.width, event.height);
            break;
        case Type::MouseMove:
            input.MouseMove(event.x, event.y);
            break;
        case Type::ButtonDown:
        case Type::ButtonUp:
            if (event.button == Platform::MouseButton::Middle) {
                break;
            }
            input.MouseMove(event.x, event.y);
            if (event.button == Platform::MouseButton::Left) {
                event.type == Type::ButtonDown ? input.LeftDown() : input.LeftUp();
            } else {
                event.type == Type::ButtonDown ? input.RightDown() : input.RightUp();
            }
            break;
        case Type::Wheel:
            input.Wheel(event.wheelDelta);
            break;
        case Type::KeyDown:
            input.SetKeyDown(event.key, true);
            // The key's script runs before the key reaches the screen.
            if (appInstance != nullptr) {
                appInstance->RunKeyScript(event.key);
            }
            input.OnKeyOrChar(-event.key);
            break;
        case Type::KeyUp:
            input.SetKeyDown(event.key, false);
            break;
        case Type::Char:
            // The platform delivers Unicode code points, so no code page is involved.
            input.OnKeyOrChar(static_cast<int>(std::min<uint32_t>(event.character, 0x7FFFFFFF)));
            break;
        case Type::SysKeyDown:
            if (event.key == Platform::VK_RETURN) {
                RequestModeSwitch();  // Alt+Enter
            } else if (event.key == Platform::VK_F4) {
                Application::RequestQuit();  // Alt+F4
            }
            break;
        case Type::SysKeyUp:
            break;
    }
}

}  // namespace Core
