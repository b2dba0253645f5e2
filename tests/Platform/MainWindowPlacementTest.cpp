// The main window's place on the screen as the server has it: created centred on
// the work area, and back there with its earlier size after Alt+Enter twice, with
// the window's events handed to it between the switches as the message loop does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/MainWindow.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
#include "Support/Display.h"

// Last: Xlib's macros (KeyPress among them) would clash with engine names.
#include <X11/Xlib.h>

namespace {

class SizeDelegate : public Core::EngineAppDelegate {
public:
    void GetWindowSize(int, int, int& width, int& height) override {
        width = 640;
        height = 480;
    }
};

// The client area's top-left corner on the root window and its size.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.width << "x" << p.height << " at (" << p.x << ", " << p.y << ")";
}

Display* DisplayOf(Core::MainWindow& window) {
    return static_cast<Display*>(window.GetPlatformWindow().NativeDisplay());
}

// Asked on the window's own connection, so the server has handled every request
// the window sent before.
Placement PlacementOf(Core::MainWindow& window) {
    Display* display = DisplayOf(window);
    const ::Window id = static_cast<::Window>(window.GetPlatformWindow().NativeWindow());
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    Placement placement;
    if (XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
        XTranslateCoordinates(display, id, root, 0, 0, &placement.x, &placement.y, &child) != 0) {
        placement.width = static_cast<int>(width);
        placement.height = static_cast<int>(height);
    }
    return placement;
}

// Hands the window every event the server has sent it so far, as the message loop
// does between frames (the new size after a switch among them).
void HandlePendingEvents(Core::MainWindow& window) {
    XSync(DisplayOf(window), False);
    Platform::WindowEvent event;
    while (window.GetPlatformWindow().PollEvent(event)) {
        window.HandleEvent(event);
    }
}

void AltEnter(Core::MainWindow& window) {
    Platform::WindowEvent altEnter;
    altEnter.type = Platform::WindowEvent::Type::SysKeyDown;
    altEnter.key = Platform::VK_RETURN;
    window.HandleEvent(altEnter);
    window.ApplyModeSwitch();
    HandlePendingEvents(window);
}

TEST(MainWindowPlacement, AltEnterTwiceReturnsToTheCentredWindow) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    SizeDelegate delegate;
    Core::appDelegate = &delegate;
    {
        Core::MainWindow window;
        ASSERT_TRUE(window.Create());
        window.Show();
        HandlePendingEvents(window);
        const Placement before = PlacementOf(window);
        EXPECT_EQ(before.width, 640);
        EXPECT_EQ(before.height, 480);
        // Centred: the margins on either side differ by the odd pixel at most.
        Platform::ScreenArea area;
        ASSERT_TRUE(Platform::Window::GetWorkArea(area));
        EXPECT_LE(std::abs((before.x - area.x) - (area.x + area.width - before.x - before.width)),
                  1)
            << before;
        EXPECT_LE(std::abs((before.y - area.y) - (area.y + area.height - before.y - before.height)),
                  1)
            << before;

        AltEnter(window);
        ASSERT_FALSE(window.IsWindowed());
        Placement screen;
        ASSERT_TRUE(Platform::Window::GetScreenSize(screen.width, screen.height));
        ASSERT_EQ(PlacementOf(window), screen);

        AltEnter(window);
        ASSERT_TRUE(window.IsWindowed());
        EXPECT_EQ(PlacementOf(window), before);
    }
    Core::appDelegate = nullptr;
}

}  // namespace
