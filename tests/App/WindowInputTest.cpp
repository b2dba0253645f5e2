// The main window's handling of events: mode switches between frames, and input
// that the pause flag holds back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/InputState.h"
#include "Core/MainWindow.h"
#include "Platform/VirtualKeys.h"
#include "Render/RenderDeviceInterface.h"

namespace {

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

class ModeDelegate : public Core::EngineAppDelegate {
public:
    std::vector<std::string> heard;
    void GetWindowSize(int, int, int& width, int& height) override {
        width = 640;
        height = 480;
    }
    void OnEnterFullscreen() override { heard.push_back("fullscreen"); }
    void OnEnterWindowed() override { heard.push_back("windowed"); }
};

class Receiver : public Core::InputReceiver {
public:
    std::vector<std::string> calls;
    void MouseDown(const IPoint&) override { calls.push_back("down"); }
    void MouseUp(const IPoint&) override { calls.push_back("up"); }
    void MouseMove(const IPoint&) override { calls.push_back("move"); }
    void MouseWheel(int step) override { calls.push_back("wheel " + std::to_string(step)); }
    void KeyPress(int code) override { calls.push_back("key " + std::to_string(code)); }
    void MouseCancel() override { calls.push_back("cancel"); }
    void Deactivate() override { calls.push_back("deactivate"); }
};

Platform::WindowEvent Event(Platform::WindowEvent::Type type) {
    Platform::WindowEvent event;
    event.type = type;
    return event;
}

TEST(MainWindow, AltEnterAndMaximiseSwitchModeOnlyWhenApplied) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    ModeDelegate delegate;
    Core::appDelegate = &delegate;
    {
        Core::MainWindow window;
        ASSERT_TRUE(window.Create());
        window.Show();
        int width = 0;
        int height = 0;
        window.GetPlatformWindow().GetClientSize(width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);

        Platform::WindowEvent altEnter = Event(Platform::WindowEvent::Type::SysKeyDown);
        altEnter.key = Platform::VK_RETURN;
        window.HandleEvent(altEnter);
        EXPECT_TRUE(window.IsWindowed());  // not before the next idle pass
        window.ApplyModeSwitch();
        EXPECT_FALSE(window.IsWindowed());
        EXPECT_TRUE(window.GetPlatformWindow().IsFullscreen());
        window.ApplyModeSwitch();  // no request: nothing
        EXPECT_FALSE(window.IsWindowed());

        window.HandleEvent(Event(Platform::WindowEvent::Type::Maximize));
        window.ApplyModeSwitch();
        EXPECT_TRUE(window.IsWindowed());
        EXPECT_FALSE(window.GetPlatformWindow().IsFullscreen());
        window.SetWindowed(true);  // already windowed: nothing
        EXPECT_EQ(delegate.heard, std::vector<std::string>({"fullscreen", "windowed"}));
        EXPECT_EQ(Render::device->GetWidth(), 640);
        EXPECT_EQ(Render::device->GetHeight(), 480);
    }
    Core::appDelegate = nullptr;
}

TEST(MainWindow, PausedApplicationHoldsBackMouseAndKeysButNotTheWheel) {
    Core::Application app;
    Core::MainWindow window;  // never created: only its event handling is used
    InputState& input = InputState::Instance();
    Receiver receiver;
    input.SetReceiver(&receiver);

    Platform::WindowEvent press = Event(Platform::WindowEvent::Type::ButtonDown);
    Platform::WindowEvent key = Event(Platform::WindowEvent::Type::KeyDown);
    key.key = 'A';
    Platform::WindowEvent wheel = Event(Platform::WindowEvent::Type::Wheel);
    wheel.wheelDelta = 120;

    window.HandleEvent(Event(Platform::WindowEvent::Type::Deactivate));
    EXPECT_TRUE(app.IsPaused());
    receiver.calls.clear();
    window.HandleEvent(press);
    window.HandleEvent(key);
    window.HandleEvent(wheel);
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"wheel 1"}));
    EXPECT_TRUE(input.IsKeyDown('A'));  // the key table still follows the keyboard
    EXPECT_FALSE(input.IsLeftButtonDown());

    receiver.calls.clear();
    window.HandleEvent(Event(Platform::WindowEvent::Type::Activate));
    EXPECT_FALSE(app.IsPaused());
    window.HandleEvent(press);
    window.HandleEvent(key);
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"cancel", "move", "down", "key -65"}));
    input.SetReceiver(nullptr);
}

}  // namespace
