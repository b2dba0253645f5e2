// The screen inside the running application: each frame updates it after the
// game's update and before the controllers, and draws it between the game's
// before-draw and after-draw hooks; the orderly shutdown releases every layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/ControllerManager.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GUIManager.h"
#include "Core/IController.h"
#include "Core/Screen.h"
#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "IO/VirtualFileSystem.h"
#include "Platform/QuitMessage.h"
#include "Support/TempDir.h"

namespace {

// The record is a function-local static, so it outlives the application run and the test can read
// it after RunApplication returns.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Only the second frame is recorded. Update turns this on when the count reaches 2 and OnAfterDraw
// turns it off, so frame 1, with the layer freshly loaded, and frame 3, which posts the quit,
// leave nothing.
bool recording = false;

void Hear(const std::string& what) {
    if (recording) {
        Heard().push_back(what);
    }
}

class FrameProbe : public GUI::Widget {
public:
    explicit FrameProbe(rapidxml::xml_node<char>* elem) : GUI::Widget("probe", elem) {}
    void Update(float) override { Hear("screen update"); }
    void Draw() override { Hear("screen draw"); }
};

GUI::Widget* CreateFrameProbe(rapidxml::xml_node<char>* elem) {
    return new FrameProbe(elem);
}

class Listener : public IController {
public:
    Listener() : IController("listener") {}
    void Update(float dt) override {
        // Only a step with elapsed time is recorded; a call with a dt of zero leaves no entry.
        if (dt > 0.0f) {
            Hear("controller update");
        }
    }
    bool IsFinished() override { return false; }
};

class ScreenDelegate : public Core::EngineAppDelegate {
public:
    int frames = 0;
    bool loadedAtEnd = true;
    int layersAtEnd = -1;

    void RegisterWidgetTypes() override { RegisterWidgetType("FrameProbe", &CreateFrameProbe); }
    void OnAfterStart() override {
        Core::GUIManager::Instance().LoadLayers("layers.xml");
        Core::ScreenImpl::Instance().pushLayer("Main");
        Core::ControllerManager::Instance().addController(new Listener);
    }
    void Update(float) override {
        ++frames;
        recording = frames == 2;
        Hear("game update");
        if (frames == 3) {
            // The quit posted in frame 3 ends the loop; the shutdown that follows calls
            // OnBeforeShutdown and then releases the layers.
            Platform::PostQuitMessage();
        }
    }
    void OnBeforeDraw() override { Hear("before draw"); }
    void OnAfterDraw() override {
        Hear("after draw");
        recording = false;
    }
    void OnBeforeShutdown() override {
        // Read before the shutdown releases the layer, so the test can compare these with the
        // state after RunApplication returns.
        loadedAtEnd = Core::GUIManager::Instance().isLayerLoaded("Main");
        layersAtEnd = Core::ScreenImpl::Instance().getLayersCount();
    }
};

TEST(ScreenFrame, UpdatedAndDrawnInTheirPlacesAndReleasedAtShutdown) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    testsupport::TempDir dir;
    dir.Write("layers.xml",
              "<Layers><Layer name=\"Main\"><Controls><FrameProbe/></Controls></Layer></Layers>");
    // OnAfterStart loads "layers.xml" from this folder, made the write directory; its one layer
    // holds a single FrameProbe.
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());

    ScreenDelegate delegate;
    RunApplication(&delegate);

    // Frame 2 in order: the game, the screen's probe, the controller, then the probe's draw
    // between the two draw hooks.
    const std::vector<std::string> expected = {"game update", "screen update", "controller update",
                                               "before draw", "screen draw",   "after draw"};
    EXPECT_EQ(Heard(), expected);
    // Before shutdown the layer is loaded and shown; shutdown released it, and it
    // took itself off the screen.
    EXPECT_TRUE(delegate.loadedAtEnd);
    EXPECT_EQ(delegate.layersAtEnd, 1);
    EXPECT_FALSE(Core::GUIManager::Instance().isLayerLoaded("Main"));
    EXPECT_EQ(Core::ScreenImpl::Instance().getLayersCount(), 0);
}

}  // namespace
