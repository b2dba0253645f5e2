// GUI::Button: the stock widget "OldButton", the engine's older push button. Like
// the smooth button it shows a normal, active, pressed or deactive image with an
// optional caption through a cross-fader, but it keeps an explicit state (normal,
// active, pressed, disabled), reports the press ("down") and the release ("up"),
// and sends a signal word ("press" unless changed) to its layer. Its "signal"
// attribute says how the pointer drives it: by clicking ("input"), by hovering
// ("output") or by press-and-drag like a classic push button ("both"). A button
// with an active image takes no press until "Active" has made it active.
//
// The button never drags. Main thread only. Depends on Widget, the smooth texture
// changer, textures, text resources, the resource registry, the pointer state,
// messages, sounds and the log.
#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/ButtonParts.h"
#include "GUI/Widget.h"
#include "Render/Text.h"
#include "SmoothTextureChanger.h"

namespace GUI {

class Button : public Widget {
public:
    enum SignalMode { kSignalInput = 0, kSignalOutput = 1, kSignalBoth = 2 };
    enum State { kNormal = 0, kActive = 1, kPressed = 2, kDisabled = 3 };

    // Reads the base element and "signal" (without it the button works in mode
    // input, with a warning), then in document order "sample", "text",
    // "textPressed", "textPosition", "state", "rectangle", "orient" and "clientRect".
    Button(const std::string& name, rapidxml::xml_node<char>* elem);
    ~Button() override;

    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    int GetState() const { return _state; }
    int GetSignalMode() const { return _signalMode; }
    int GetOrientation() const { return _orient; }
    const std::string& GetMessageWord() const { return _messageWord; }
    const std::string& GetOverSample() const { return _overSample; }
    const std::string& GetPressSample() const { return _pressSample; }
    const IPoint& GetTextPosition() const { return _textPosition; }
    const ButtonTextures& GetTextures() const { return _textures; }
    const SmoothTextureChanger& GetChanger() const { return *_changer; }

private:
    void ReadSignalMode(rapidxml::xml_node<char>* elem);
    void ReadChildren(rapidxml::xml_node<char>* elem);
    // Becomes pressed and sends "down", when the state and the looks allow it.
    void Press();
    // Back to normal with "up", from pressed or active.
    void Release();
    // Shows the look of the state; a state without an image keeps the look.
    void Refresh();
    void SendSignal();

    std::string _overSample;
    std::string _pressSample;
    IPoint _textPosition;
    Render::Text::HardPtr _pressedText;
    int _signalMode;
    int _orient;
    ButtonTextures _textures;
    std::unique_ptr<SmoothTextureChanger> _changer;
    Render::Text::HardPtr _text;
    bool _clientRectGiven;
    std::string _messageWord;
    int _state;
};

}  // namespace GUI
