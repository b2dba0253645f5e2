// The stock-widget test kit: a fixture in which widgets are built from XML text,
// placed on the real screen in layers loaded from Lua, driven by input and
// messages, stepped through frames and drawn through the real GLES2 device, whose
// pixels are read back.
//
// The world of one test:
// - the global render device bound to a kScreenWidth x kScreenHeight pbuffer that
//   is also the logical screen (pixel (x, y) is logical point (x, y), y up);
// - a scratch folder mounted as the virtual file system's write directory, for
//   layer lists, images and fonts;
// - the Lua state with the main Lua API ("GUI", "Screen", "Message", ...);
// - the stock widget types registered as start-up registers them;
// - the input state handing input to the screen, as the application sets it.
// TearDown empties the screen and the layer registry, drops the kit's resources,
// queued messages and controllers, and unbinds the device, so each test starts
// from the same state.
//
// Depends on the engine (screen, layers, widgets, resources, text, Lua, render
// device), GoogleTest and the support's TempDir, PNG encoder and headless GL.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Screen.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"
#include "Render/Text.h"
#include "Render/Texture.h"
#include "Support/TempDir.h"
#include "Utils/Color.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"

namespace testsupport {

// The pixels of a test texture: pixel (x, y), y up, is where it lands when the
// texture is drawn plainly at the origin.
class Picture {
public:
    Picture(int width, int height, const Color& fill);

    // Fills the part of the rectangle that lies in the picture.
    Picture& Fill(const IRect& rect, const Color& color);
    Picture& Set(int x, int y, const Color& color);
    // Without an alpha channel the file is RGB and the texture's image has no alpha
    // (alpha values are then ignored).
    Picture& WithoutAlpha();

    const Color& At(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasAlpha() const { return hasAlpha_; }

private:
    int width_;
    int height_;
    bool hasAlpha_ = true;
    std::vector<Color> pixels_;  // rows from the bottom
};

// One message as a layer's recording Lua handler got it.
struct RecordedMessage {
    std::string publisher;
    std::string data;
    int param = 0;
    std::string target;

    // "publisher/data/param/target".
    std::string ToString() const;
};

class WidgetKit : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 128;
    static constexpr int kScreenHeight = 128;
    // The frame step Frame uses unless told otherwise: exact in binary.
    static constexpr float kFrameStep = 1.0f / 64.0f;
    // The kit's text style: DejaVu Sans at 16 pixels, left and bottom aligned.
    static constexpr const char* kFontStyle = "KitSans";

    void SetUp() override;
    void TearDown() override;

    // --- Resources, registered until the test ends.

    // A texture loaded from a PNG file the kit writes ("kit/<id>.png"), with
    // nearest filtering. alphaLimit above 0 gives it an opacity mask: texels whose
    // alpha is above the limit are opaque to hit tests.
    Render::Texture* AddTexture(const std::string& id, const Picture& picture,
                                uint8_t alphaLimit = 0);
    // A one-coloured texture.
    Render::Texture* AddTexture(const std::string& id, int width, int height, const Color& color,
                                uint8_t alphaLimit = 0);
    // A text resource in the kit's style, or in the given style string ("font=...").
    Render::Text* AddText(const std::string& id, const std::string& markup,
                          const std::string& style = "");
    // Registers the kit's style and makes text ready to print and measure, as
    // AddText does.
    void UseKitFont();
    // A further text style (once per process) of the size in one of the system's
    // DejaVu faces ("DejaVuSansMono.ttf"), its font file written for this test.
    void AddFontStyle(const std::string& style, const std::string& dejaVuFile, float size = 16.0f);

    // --- Widgets built from XML text through the widget-type factory, with no layer.

    GUI::Widget::HardPtr MakeWidget(const std::string& xml);
    // The widget as its class; fails the test when it is of another class.
    template <class W>
    boost::intrusive_ptr<W> Make(const std::string& xml) {
        GUI::Widget::HardPtr widget = MakeWidget(xml);
        W* typed = dynamic_cast<W*>(widget.get());
        EXPECT_NE(typed, nullptr) << "not of the expected class: " << xml;
        return boost::intrusive_ptr<W>(typed);
    }

    // --- Files, Lua and layers.

    const TempDir& Dir() const { return dir_; }
    // A file below the mounted scratch folder (folders created).
    void WriteFile(const std::string& path, const std::string& text);
    // Runs code in the main Lua state (under the Lua lock); a Lua error is a report.
    void RunLua(const std::string& code);
    // The value of a Lua expression.
    std::string LuaString(const std::string& expression);
    double LuaNumber(const std::string& expression);

    // Writes the layer-list text to a new file and loads it from Lua
    // (GUI:LoadLayers).
    void LoadLayers(const std::string& listXml);
    // Pushes a loaded layer from Lua (Screen:pushLayer); the layer, or null.
    Layer* PushLayer(const std::string& name);
    // Loads a list holding the one "Layer" element and pushes that layer.
    Layer* ShowLayer(const std::string& layerXml);

    // Defines the global Lua function `function` to record every message it is
    // called with; name it in a layer's "Script" child to record the layer's
    // messages (its ("Layer", "Init") included).
    void DefineRecorder(const std::string& function);
    std::vector<RecordedMessage> Recorded(const std::string& function);
    // The recorded messages as ToString texts joined by blanks.
    std::string RecordedText(const std::string& function);
    void ClearRecorded(const std::string& function);

    // --- Input.

    Core::ScreenImpl& Screen() { return Core::ScreenImpl::Instance(); }
    // The window pixel (origin top left) that shows a logical point.
    static IPoint ToWindow(const IPoint& logical);
    // Through the input state, as the main window reports input: the pointer moves
    // to the window pixel of the logical point; presses and releases happen where
    // the pointer is.
    void PointerTo(const IPoint& logical);
    void LeftDown();
    void LeftUp();
    void RightDown();
    void RightUp();
    // Pointer to the point, left press, left release.
    void Click(const IPoint& logical);
    // Negative: a key (minus its virtual-key code); positive: a character.
    void Key(int code);

    // --- Frames.

    // Takes every message off the main queue, oldest first, and routes each
    // through the screen; the number routed. Nothing else empties the queue.
    int ProcessMessages();
    // Takes every message off the main queue without routing it, as ToString texts
    // of RecordedMessage joined by blanks (for widgets tested without a layer).
    std::string TakeQueuedText();
    // Controllers' pending additions, the screen's update, the controllers' update.
    void Update(float dt);
    // A scene with the screen drawn into it, as the frame draws.
    void Draw();
    // The given widgets' trees drawn into a new scene, without a screen.
    void DrawWidgets(const std::vector<GUI::Widget*>& widgets);
    // Update, messages, drawing, then the step of the deferred "post:" queue.
    void Frame(float dt = kFrameStep);
    void Frames(int count, float dt = kFrameStep);

public:
    // --- Colours the tests paint with (opaque unless said).

    static const Color kRed;
    static const Color kGreen;
    static const Color kBlue;
    static const Color kGrey;
    static const Color kGold;
    // The cleared scene.
    static const Color kBlack;
    // Fully transparent.
    static const Color kClear;

    // --- Pixels of the last scene (usable outside the fixture too).

    static Color Pixel(int x, int y);
    // Red, green and blue within the tolerance (the pbuffer keeps no alpha).
    static ::testing::AssertionResult HasColor(int x, int y, const Color& expected,
                                               int tolerance = 2);
    // The number of pixels of the rectangle whose colour is within the tolerance.
    static int CountColor(const IRect& rect, const Color& color, int tolerance = 2);
    // The number of pixels of the rectangle that are not black (the cleared scene).
    static int CountInk(const IRect& rect);

private:
    void EnsureText();

    TempDir dir_;
    std::vector<Render::Texture::HardPtr> textures_;
    bool textReady_ = false;
    int listCount_ = 0;
    int oldScreenWidth_ = 0;
    int oldScreenHeight_ = 0;
};

}  // namespace testsupport
