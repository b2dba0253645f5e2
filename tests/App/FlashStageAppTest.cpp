// A display list inside the running application: a layer's "FlashWidget" shows
// its stage with the origin at the window's top left, the screen's mouse reaches
// the display list as touches, the stock "FlashWidget" type cannot be replaced,
// and the renderer is made once. The test runs on an X server of its own: on the
// display the test runner shares, another test's window may take the focus,
// which pauses the application and holds the press back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GUIManager.h"
#include "Core/InputState.h"
#include "Core/Screen.h"
#include "Core/WidgetFactory.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEventNames.h"
#include "IO/VirtualFileSystem.h"
#include "Layer/Layer.h"
#include "Platform/QuitMessage.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/HeadlessGL.h"
#include "Support/PrivateXServer.h"
#include "Support/TempDir.h"

namespace {

// A 10 x 10 red square at its origin that answers hit tests on it.
class RedSquare : public FlashDisplayObject<IFlashDisplayObject> {
public:
    // Names the one interface the square answers to, with a closing 0.
    static constexpr int32_t kInterfaceIds[] = {IFlashDisplayObject::kInterfaceId, 0};

    // Each corner of the 10 x 10 square goes through the render's current matrix, so the quad
    // lands where the stage places the square. Under an identity matrix the corner (10, 10) stays
    // at (10, 10). The quad is solid red with an empty texture rectangle, which is why
    // OnBeforeDraw turns texturing off.
    void draw(FlashRender& render) override {
        FPoint corners[4] = {FPoint(0, 0), FPoint(10, 0), FPoint(10, 10), FPoint(0, 10)};
        const FlashMatrix matrix = render.getMatrix();
        for (FPoint& corner : corners) {
            matrix.transform(corner.x, corner.y);
        }
        render.drawQuad(corners, Color(255, 0, 0, 255), FRect(0, 0, 0, 0));
    }
    // Coordinates are the square's own, and the range is half-open: (9.5, 0) hits, (10, 10)
    // misses. The delegate may be null and is told only of a hit.
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override {
        const bool hit = x >= 0 && y >= 0 && x < 10 && y < 10;
        if (hit && delegate != nullptr) {
            delegate->onHit(this, x, y);
        }
        return hit;
    }
    // The same 0..10 box in each axis whatever object is passed.
    bool getBounds(float& x1, float& y1, float& x2, float& y2, IFlashDisplayObject*) override {
        x1 = y1 = 0;
        x2 = y2 = 10;
        return true;
    }
};

// Drives the frames: frame 1 puts the square on the stage, frame 2's draw is sampled, frame 3
// presses the mouse and frame 4 releases it. The loop quits at the first touch or at frame 300.
class StageDelegate : public Core::EngineAppDelegate {
public:
    int frames = 0;
    // Starts true, so the expected false can come only from the registration call.
    bool secondRegistration = true;
    bool rendererKept = false;
    int touchBegins = 0;
    testsupport::Rgba topLeft{0, 0, 0, 0};
    testsupport::Rgba bottomLeft{0, 0, 0, 0};
    int height = 0;

    // 160 x 120, the design size given in layers.xml.
    void GetWindowSize(int, int, int& width, int& h) override {
        width = 160;
        h = 120;
    }
    void RegisterWidgetTypes() override {
        secondRegistration = RegisterWidgetType("FlashWidget", [](rapidxml::xml_node<char>*) {
            return static_cast<GUI::Widget*>(nullptr);
        });
    }
    // The renderer is read before CreateFlashRenderer. rendererKept holds only if one existed
    // already and the call left that same object in place.
    void OnAfterStart() override {
        FlashRender* render = GetFlashRender();
        CreateFlashRenderer();
        rendererKept = render != nullptr && GetFlashRender() == render;
        Core::GUIManager::Instance().LoadLayers("layers.xml");
        Core::ScreenImpl::Instance().pushLayer("Main");
    }
    void Update(float) override {
        ++frames;
        if (frames == 1) {
            Layer* layer = Core::GUIManager::Instance().getLayer("Main");
            // Null if the "Stage" widget is not a FlashStageWidget. The early quit then leaves
            // touchBegins at 0, and the test fails.
            auto* widget = dynamic_cast<FlashStageWidget*>(layer->getWidget("Stage"));
            if (widget == nullptr) {
                Platform::PostQuitMessage();
                return;
            }
            auto* square = CreateStandAloneObject<CFlashUnknown<RedSquare>>();
            widget->DisplayObject()->addChild(square);
            // The handler counts through a pointer to the delegate's field.
            int* begins = &touchBegins;
            EventManager::getInstance().addHandler(square, FlashEventNames::TouchBegin,
                                                   {[begins](FlashEvent&) { ++*begins; }, 1},
                                                   false);
            // Gives up the reference from creation once the stage and the handler have the square.
            square->release();
        } else if (frames == 3) {
            // The window pixel (5, 5) from the top left.
            InputState::Instance().MouseMove(5, 5);
            InputState::Instance().LeftDown();
        } else if (frames == 4) {
            InputState::Instance().LeftUp();
        }
        // Frame 300 bounds the run if the press never arrives.
        if (touchBegins > 0 || frames == 300) {
            Platform::PostQuitMessage();
        }
    }
    void OnBeforeDraw() override { Render::device->EnableTexturing(false); }
    void OnAfterDraw() override {
        Render::device->EnableTexturing(true);
        if (frames == 2) {
            height = Render::device->GetHeight();
            // Pixel counts rows from the bottom, so y = height - 5 is five rows below the window's
            // top edge, inside the square if the origin is at the top left. Pixel (5, 5) is near
            // the bottom and must not be red.
            topLeft = testsupport::Pixel(5, height - 5);
            bottomLeft = testsupport::Pixel(5, 5);
        }
    }
};

TEST(FlashStageApp, TheStageShowsAtTheTopLeftAndHearsTheMouse) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.Started()) << "Xvfb did not start";
    testsupport::TempDir dir;
    dir.Write("layers.xml",
              "<Layers><Layer name=\"Main\"><Controls><FlashWidget name=\"Stage\" "
              "designWidth=\"160\" designHeight=\"120\"/></Controls></Layer></Layers>");
    // Lets LoadLayers find the layers.xml just written.
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());

    StageDelegate delegate;
    RunApplication(&delegate);

    // The stock "FlashWidget" type refused the replacement.
    EXPECT_FALSE(delegate.secondRegistration);
    EXPECT_TRUE(delegate.rendererKept);
    EXPECT_EQ(delegate.height, 120);
    EXPECT_EQ(delegate.topLeft.r, 255);
    EXPECT_EQ(delegate.topLeft.g, 0);
    EXPECT_EQ(delegate.bottomLeft.r, 0);
    EXPECT_EQ(delegate.touchBegins, 1);
}

}  // namespace
