// The main window's handling of events: mode switches between frames, and input
// that the pause flag holds back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Core/LogSinks.h"
#include "Core/MainWindow.h"
#include "IO/VirtualFileSystem.h"
#include "Platform/VirtualKeys.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/Display.h"

namespace {

// Gives a fixed 640 by 480 client size whatever it is asked with, and records each mode change it
// is told of.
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

// Records each input call as a short text, so a test can compare both the order and the values the
// window passed on.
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

// An event with only its type set; every other field keeps its default value.
Platform::WindowEvent Event(Platform::WindowEvent::Type type) {
    Platform::WindowEvent event;
    event.type = type;
    return event;
}

TEST(MainWindow, AltEnterAndMaximiseSwitchModeOnlyWhenApplied) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    ModeDelegate delegate;
    // The window reads the global delegate; it is cleared at the end because the delegate is local
    // to this test.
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

        // Alt+Enter arrives as a system key-down carrying the return key; handling it only
        // requests the switch.
        Platform::WindowEvent altEnter = Event(Platform::WindowEvent::Type::SysKeyDown);
        altEnter.key = Platform::VK_RETURN;
        window.HandleEvent(altEnter);
        EXPECT_TRUE(window.IsWindowed());  // not before the next idle pass
        // The pending request is carried out here, and the delegate hears "fullscreen".
        window.ApplyModeSwitch();
        EXPECT_FALSE(window.IsWindowed());
        EXPECT_TRUE(window.GetPlatformWindow().IsFullscreen());
        window.ApplyModeSwitch();  // no request: nothing
        EXPECT_FALSE(window.IsWindowed());

        // Maximising while fullscreen requests the way back to a window, again only once the
        // switch is applied.
        window.HandleEvent(Event(Platform::WindowEvent::Type::Maximize));
        window.ApplyModeSwitch();
        EXPECT_TRUE(window.IsWindowed());
        EXPECT_FALSE(window.GetPlatformWindow().IsFullscreen());
        window.SetWindowed(true);  // already windowed: nothing
        // One call each: the second ApplyModeSwitch and SetWindowed(true) added none.
        EXPECT_EQ(delegate.heard, std::vector<std::string>({"fullscreen", "windowed"}));
        // The render device keeps the delegate's 640 by 480 through both switches.
        EXPECT_EQ(Render::device->GetWidth(), 640);
        EXPECT_EQ(Render::device->GetHeight(), 480);
    }
    Core::appDelegate = nullptr;
}

TEST(MainWindow, PausedApplicationHoldsBackMouseAndKeysButNotTheWheel) {
    // The application gives IsPaused, which the window's deactivate and activate events set and
    // clear.
    Core::Application app;
    Core::MainWindow window;  // never created: only its event handling is used
    InputState& input = InputState::Instance();
    Receiver receiver;
    input.SetReceiver(&receiver);

    Platform::WindowEvent press = Event(Platform::WindowEvent::Type::ButtonDown);
    Platform::WindowEvent key = Event(Platform::WindowEvent::Type::KeyDown);
    key.key = 'A';
    Platform::WindowEvent wheel = Event(Platform::WindowEvent::Type::Wheel);
    // A delta of 120 reaches the receiver as a step of 1.
    wheel.wheelDelta = 120;

    window.HandleEvent(Event(Platform::WindowEvent::Type::Deactivate));
    EXPECT_TRUE(app.IsPaused());
    receiver.calls.clear();
    window.HandleEvent(press);
    window.HandleEvent(key);
    window.HandleEvent(wheel);
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"wheel 1"}));
    EXPECT_TRUE(input.IsKeyDown('A'));  // the key table still follows the keyboard
    // The button, unlike the key, is not recorded while paused.
    EXPECT_FALSE(input.IsLeftButtonDown());

    receiver.calls.clear();
    window.HandleEvent(Event(Platform::WindowEvent::Type::Activate));
    EXPECT_FALSE(app.IsPaused());
    window.HandleEvent(press);
    window.HandleEvent(key);
    // On activation the receiver first hears cancel; the held-back press then comes as a move and
    // a down, and the key 'A', code 65, as -65.
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"cancel", "move", "down", "key -65"}));
    // The input state outlives the local receiver, so it is unhooked before the receiver goes.
    input.SetReceiver(nullptr);
}

}  // namespace

namespace {

// Closing the window and Alt+F4 end the process at once with exit code 0, without
// the shutdown, but with the log written out and its HTML page finished.
void ExpectQuitAtOnce(const Platform::WindowEvent& quit, const std::string& folder) {
    // Threadsafe style starts the child from the beginning of the test binary instead of forking
    // in the middle of the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs the test afresh, so the folder has a fixed name in the
    // test's working directory.
    const std::filesystem::path dir = std::filesystem::absolute(folder);
    // A log left from an earlier run would let the checks below pass without this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The child must exit with code 0; the empty pattern accepts any standard error output.
    EXPECT_EXIT(
        {
            IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.string());
            Log::Logger::Instance().AddSink(new Log::HtmlFileLogSink("log.htm", true));
            WriteMessage("before the quit");
            Core::MainWindow window;
            window.HandleEvent(quit);
        },
        testing::ExitedWithCode(0), "");
    // Read in the parent once the child has gone; binary mode keeps the bytes as they were
    // written.
    std::ifstream in(dir / "log.htm", std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("before the quit"), std::string::npos);
    // This text is absent because the shutdown never ran.
    EXPECT_EQ(page.find("Application shutdown!"), std::string::npos);
    const std::string end = "</body></html>";
    // The size check comes first so the subtraction cannot wrap for a page shorter than the
    // closing tags.
    EXPECT_TRUE(page.size() >= end.size() && page.substr(page.size() - end.size()) == end);
    std::filesystem::remove_all(dir);
}

TEST(MainWindow, ClosingTheWindowEndsTheProcessAfterWritingTheLog) {
    ExpectQuitAtOnce(Event(Platform::WindowEvent::Type::Close), "close-test-write-directory");
}

TEST(MainWindow, AltF4EndsTheProcessAfterWritingTheLog) {
    Platform::WindowEvent altF4 = Event(Platform::WindowEvent::Type::SysKeyDown);
    // Alt+F4 arrives as a system key-down carrying the F4 key.
    altF4.key = Platform::VK_F4;
    ExpectQuitAtOnce(altF4, "alt-f4-test-write-directory");
}

}  // namespace
