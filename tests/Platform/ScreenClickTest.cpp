// A click on the running application's window, sent by a second X connection as
// the server would send it, reaches the widget of the top layer under the pointer
// at the logical coordinates (origin bottom left, y up); the layer below gets
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GUIManager.h"
#include "Core/MainWindow.h"
#include "Core/Screen.h"
#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "IO/VirtualFileSystem.h"
#include "Platform/QuitMessage.h"
#include "Support/TempDir.h"

// Last: Xlib's macros (KeyPress among them) would clash with engine names.
#include <X11/Xlib.h>

#include "XWindowDriver.h"

namespace {

struct Press {
    std::string layer;
    IPoint point;
};

std::vector<Press>& Presses() {
    static std::vector<Press> presses;
    return presses;
}

class ClickTarget : public GUI::Widget {
public:
    explicit ClickTarget(rapidxml::xml_node<char>* elem) : GUI::Widget("target", elem) {}
    bool MouseDown(const IPoint& point) override {
        const bool taken = GUI::Widget::MouseDown(point);
        if (taken) {
            Presses().push_back({GetLayerName(), point});
        }
        return taken;
    }
};

GUI::Widget* CreateClickTarget(rapidxml::xml_node<char>* elem) {
    return new ClickTarget(elem);
}

class ClickDelegate : public Core::EngineAppDelegate {
public:
    explicit ClickDelegate(Display* sender) : sender_(sender) {}

    void GetWindowSize(int, int, int& width, int& height) override {
        width = 640;
        height = 480;
    }
    void RegisterWidgetTypes() override { RegisterWidgetType("ClickTarget", &CreateClickTarget); }
    void OnAfterStart() override {
        Core::GUIManager::Instance().LoadLayers("layers.xml");
        Core::ScreenImpl::Instance().pushLayer("Below");
        Core::ScreenImpl::Instance().pushLayer("Top");
    }
    void Update(float) override {
        ++frames_;
        if (!Presses().empty() || frames_ > 600) {
            Platform::PostQuitMessage();
            return;
        }
        // Another window on the display may take the focus and pause the
        // application, which holds presses back: the click is sent again until it
        // arrives.
        if (frames_ % 30 == 5) {
            Core::appInstance->SetPaused(false);
            Click(100, 100);
        }
    }

private:
    void Click(int x, int y) {
        Core::MainWindow* window =
            static_cast<Core::Application*>(Core::appInstance)->GetMainWindow();
        const ::Window target = static_cast<::Window>(window->GetPlatformWindow().NativeWindow());
        testsupport::SendClick(sender_, target, x, y, Button1);
    }

    Display* sender_;
    int frames_ = 0;
};

TEST(ScreenInput, AClickOnTheWindowReachesTheTopLayersWidgetInLogicalCoordinates) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    Display* sender = XOpenDisplay(nullptr);
    ASSERT_NE(sender, nullptr);
    // Both layers cover the pixel (100, 100) of the 640 x 480 window, which is the
    // logical point (100, 479 - 100) = (100, 379).
    testsupport::TempDir dir;
    dir.Write("layers.xml",
              "<Layers>"
              "<Layer name=\"Below\"><Controls><ClickTarget><position x=\"0\" y=\"0\" "
              "width=\"640\" height=\"480\"/></ClickTarget></Controls></Layer>"
              "<Layer name=\"Top\"><Controls><ClickTarget><position x=\"90\" y=\"370\" "
              "width=\"20\" height=\"20\"/></ClickTarget></Controls></Layer>"
              "</Layers>");
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());

    ClickDelegate delegate(sender);
    RunApplication(&delegate);
    XCloseDisplay(sender);

    ASSERT_FALSE(Presses().empty());
    EXPECT_EQ(Presses()[0].layer, "Top");
    EXPECT_EQ(Presses()[0].point, IPoint(100, 379));
}

}  // namespace
