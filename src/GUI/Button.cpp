// The old-style button: its element, the state machine of press and release in
// the three signal modes, its hit test, messages and sounds.
#include "GUI/Button.h"

#include "Core/Log.h"
#include "Core/MessageManager.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/PointerState.h"
#include "Render/Texture.h"
#include "Utils/Xml.h"

namespace GUI {

Button::Button(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _signalMode(kSignalInput),
      _orient(0),
      _clientRectGiven(false),
      _messageWord("press"),
      _state(kNormal) {
    // A button is never dragged, whatever its element says.
    _freeze = true;
    if (elem != nullptr) {
        ReadSignalMode(elem);
        ReadChildren(elem);
    }
    clientRect.ApplyOrientation(_orient);
    // An explicit hit rectangle leaves the place and size alone.
    if (!_clientRectGiven) {
        setClientRect(clientRect);
    }
    _changer = MakePushButtonChanger(_textures.normal, _text, _pressedText, _textPosition);
}

Button::~Button() {
    _changer.reset();
    _text.reset();
    _pressedText.reset();
    DestroyMembers();
}

void Button::ReadSignalMode(rapidxml::xml_node<char>* elem) {
    std::string mode;
    if (!Xml::TryGetAttribute(elem, "signal", mode)) {
        WriteWarning("OldButton '" + name + "' has no attribute 'signal'; it works in mode input");
        return;
    }
    if (mode == "output") {
        _signalMode = kSignalOutput;
    } else if (mode == "both") {
        _signalMode = kSignalBoth;
    }
}

void Button::ReadChildren(rapidxml::xml_node<char>* elem) {
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "sample") {
            Xml::TryGetAttribute(child, "over", _overSample);
            Xml::TryGetAttribute(child, "press", _pressSample);
        } else if (childName == "text") {
            ReadCaption(child, _text);
        } else if (childName == "textPressed") {
            ReadCaption(child, _pressedText);
        } else if (childName == "textPosition") {
            _textPosition = ReadPoint(child, name);
        } else if (childName == "state") {
            ReadPushButtonState(child, *this, _textures, _textPosition);
        } else if (childName == "rectangle") {
            const IRect rect = ReadRect(child, name);
            // The rectangle is the button's place and size in parent space.
            setClientRect(rect.MovedBy(position - IPoint(clientRect.x, clientRect.y)));
            _textPosition = IPoint(rect.width / 2, rect.height / 2);
        } else if (childName == "orient") {
            ReadQuarterTurn(child, _orient);
        } else if (childName == "clientRect") {
            clientRect = ReadRect(child, name).MovedBy(position);
            _clientRectGiven = true;
        }
    }
}

void Button::Refresh() {
    Render::Texture* texture = nullptr;
    Render::Text* caption = _text.get();
    switch (_state) {
        case kNormal:
            texture = _textures.normal;
            break;
        case kActive:
            texture = _textures.active;
            break;
        case kPressed:
            texture = _textures.pressed;
            caption = _pressedText.get();
            break;
        case kDisabled:
            texture = _textures.deactive;
            break;
    }
    if (texture) {
        ChangeToLook(*_changer, texture, caption, _textPosition, _text != nullptr);
    }
}

void Button::Press() {
    if (_state == kPressed || _state == kDisabled) {
        return;
    }
    // A button with an active image must be made active before it can be pressed.
    if (_state == kNormal && _textures.active) {
        return;
    }
    if (!_textures.pressed && !_text) {
        return;
    }
    _state = kPressed;
    Core::GlobalMessageManager().putMessage(Message(name, "down"));
    PlayButtonSound(_pressSample);
    Refresh();
}

void Button::Release() {
    if (_state == kNormal || _state == kDisabled || (!_textures.normal && !_text)) {
        return;
    }
    _state = kNormal;
    Core::GlobalMessageManager().putMessage(Message(name, "up"));
    Refresh();
}

void Button::SendSignal() {
    Message signal(name, _messageWord);
    if (!_layerName.empty()) {
        signal.setTargetLayer(_layerName);
    }
    Core::GlobalMessageManager().putMessage(signal);
}

bool Button::HitTest(const IPoint& point) {
    if (!_clientRectGiven && _textures.normal) {
        // A texel beyond int lies outside any texture.
        const IPoint texel = SaturatedDifference(point, IPoint(clientRect.x, clientRect.y));
        if (_textures.normal->IsTransparentAt(texel.x, texel.y)) {
            return false;
        }
    }
    return Widget::HitTest(point);
}

bool Button::MouseDown(const IPoint& point) {
    if (IsRightButtonHeld()) {
        return false;
    }
    const bool wasPressed = _pressed;
    if (!Widget::MouseDown(point)) {
        return false;
    }
    if (!wasPressed) {
        Press();
    }
    return true;
}

void Button::MouseMove(const IPoint& point) {
    const bool wasOver = _mouseOver;
    Widget::MouseMove(point);
    if (wasOver && !_mouseOver) {
        if (_signalMode == kSignalOutput || _signalMode == kSignalBoth) {
            Release();
        }
    } else if (!wasOver && _mouseOver) {
        PlayButtonSound(_overSample);
        // In mode both only a press that began on this button and is still held.
        if (_signalMode == kSignalOutput || (_signalMode == kSignalBoth && _pressed)) {
            Press();
        }
    }
}

void Button::MouseUp(const IPoint& point) {
    const bool wasPressedState = _state == kPressed;
    const bool wasPressed = _pressed;
    // Clears the press and moves to the release point, which may already release
    // the button in modes output and both.
    Widget::MouseUp(point);
    if (_state == kPressed) {
        Release();
    }
    if (!wasPressedState) {
        return;
    }
    // In mode input any release after a press signals, wherever the pointer is; in
    // mode both only a release over the button.
    if (_signalMode != kSignalBoth || (wasPressed && HitTest(point))) {
        SendSignal();
    }
}

void Button::Draw() {
    _changer->SetAlpha(static_cast<float>(_color.alpha) / 255.0f);
    _changer->Draw(position);
}

void Button::Update(float dt) {
    _changer->Update(dt);
}

void Button::AcceptMessage(const Message& message) {
    if (message.is("Active")) {
        if (message.getIntegerParam() > 0) {
            if (_state != kActive && _state != kDisabled && (_textures.active || _text)) {
                _state = kActive;
            }
        } else if (_state != kNormal && _state != kDisabled && (_textures.normal || _text)) {
            _state = kNormal;
        }
        Refresh();
    } else if (message.is("Disable")) {
        if (_state != kDisabled && (_textures.deactive || _text)) {
            _state = kDisabled;
        }
        Refresh();
    } else if (message.is("Enable")) {
        if (_textures.normal) {
            _state = kNormal;
        }
        Refresh();
    } else if (message.is("SetCustomMessage")) {
        _messageWord = message.getData();
    }
}

}  // namespace GUI
