// The smooth button: its element, the hit test on the current image, press, move
// and release with their looks, messages and sounds, and the "press" lock-out.
#include "GUI/SmoothButton.h"

#include "Core/MessageManager.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/PointerState.h"
#include "Render/Texture.h"
#include "Utils/IPoint.h"
#include "Utils/Xml.h"

namespace GUI {

namespace {

float smoothButtonEnableTime = 1.0f;

const char* const kSmoothButtonClickSound = "ButtonClick";
const char* const kSmoothButtonOverSound = "ButtonOnMouse";

}  // namespace

void SetSmoothButtonEnableTime(float seconds) {
    smoothButtonEnableTime = seconds;
}

float GetSmoothButtonEnableTime() {
    return smoothButtonEnableTime;
}

SmoothButton::SmoothButton(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem), _lockTimer(0.0f), _orient(0), _enabled(true), _useSound(true) {
    // A button is never dragged, whatever its element says.
    _freeze = true;
    if (elem != nullptr) {
        ReadChildren(elem);
    }
    IRect rect = clientRect;
    rect.ApplyOrientation(_orient);
    setClientRect(rect);
    _changer = MakePushButtonChanger(_textures.normal, _text, _pressedText, _textPosition);
}

SmoothButton::~SmoothButton() {
    _changer.reset();
    _text.reset();
    _pressedText.reset();
    DestroyMembers();
}

void SmoothButton::ReadChildren(rapidxml::xml_node<char>* elem) {
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "text") {
            ReadCaption(child, _text);
        } else if (childName == "textPressed") {
            ReadCaption(child, _pressedText);
        } else if (childName == "textPosition") {
            ReadFirstChildPoint(child, name, _textPosition);
        } else if (childName == "state") {
            ReadPushButtonState(child, *this, _textures, _textPosition);
        } else if (childName == "rectangle") {
            const IRect rect = ReadRect(child, name);
            setClientRect(rect.MovedBy(position));
            _textPosition = IPoint(rect.width / 2, rect.height / 2);
        } else if (childName == "orient") {
            ReadQuarterTurn(child, _orient);
        } else if (childName == "noUseSound") {
            _useSound = false;
        }
    }
}

void SmoothButton::ChangeTo(Render::Texture* texture, Render::Text* caption) {
    ChangeToLook(*_changer, texture, caption, _textPosition, _text != nullptr);
}

bool SmoothButton::HitsImage(const IPoint& point) const {
    // While a press on a button without a pressed image (or a "Disable" without
    // deactive and pressed images) shows no image, the normal image keeps the hit
    // area.
    Render::Texture* image = _changer->GetCurrentItem().texture;
    if (image == nullptr) {
        image = _textures.normal;
    }
    if (image == nullptr) {
        return false;
    }
    // A texel beyond int lies outside any texture.
    const IPoint texel = SaturatedDifference(point, IPoint(clientRect.x, clientRect.y));
    return !image->IsTransparentAt(texel.x, texel.y);
}

bool SmoothButton::HitTest(const IPoint& point) {
    return HitsImage(point);
}

bool SmoothButton::MouseDown(const IPoint& point) {
    if (IsRightButtonHeld()) {
        return false;
    }
    if (_enabled && !_pressed && HitTest(point)) {
        Core::GlobalMessageManager().putMessage(Message(name, "down"));
        if (_useSound) {
            PlayButtonSound(kSmoothButtonClickSound);
        }
        ChangeTo(_textures.pressed, _pressedText.get());
    }
    // A static button has sent "down" but is not pressed: its release sends nothing.
    return Widget::MouseDown(point);
}

void SmoothButton::MouseMove(const IPoint& point) {
    if (!HitsImage(point) || !_enabled) {
        _mouseOver = false;
    } else {
        if (!_mouseOver && !_pressed && _useSound) {
            PlayButtonSound(kSmoothButtonOverSound);
        }
        _mouseOver = true;
    }

    // A look without an image keeps the current look.
    if (!_enabled) {
        if (_textures.deactive) {
            ChangeTo(_textures.deactive, _text.get());
        }
    } else if (_mouseOver && _pressed) {
        if (_textures.pressed) {
            ChangeTo(_textures.pressed, _pressedText.get());
        }
    } else if (_mouseOver) {
        if (_textures.active) {
            ChangeTo(_textures.active, _text.get());
        }
    } else if (_textures.normal) {
        ChangeTo(_textures.normal, _text.get());
    }
}

void SmoothButton::MouseUp(const IPoint& point) {
    if (_mouseOver && _pressed && _enabled) {
        if (_lockTimer >= 0.0f) {
            _lockTimer = -smoothButtonEnableTime;
            Message press(name, "press");
            if (!_layerName.empty()) {
                press.setTargetLayer(_layerName);
            }
            Core::GlobalMessageManager().putMessage(press);
        }
        ChangeTo(_textures.normal, _text.get());
    }
    // Clears the press and fits the look to where the pointer is now.
    Widget::MouseUp(point);
}

void SmoothButton::Draw() {
    // The colour itself is already on the colour stack (DrawTree); the changer
    // needs the opacity for its own fades.
    _changer->SetAlpha(static_cast<float>(_color.alpha) / 255.0f);
    _changer->Draw(position);
}

void SmoothButton::Update(float dt) {
    _changer->Update(dt);
    if (_lockTimer < 0.0f) {
        _lockTimer += dt;
    }
}

void SmoothButton::AcceptMessage(const Message& message) {
    if (message.is("Active")) {
        _enabled = message.getIntegerParam() > 0;
        // Switched off, the look changes at the next move.
        if (_enabled) {
            MouseMove(SaturatedDifference(PointerPosition(), getParentPosition()));
        }
    } else if (message.is("Disable")) {
        _enabled = false;
        _changer->ChangeTo(_textures.deactive ? _textures.deactive : _textures.pressed);
    } else if (message.is("Enable")) {
        _enabled = true;
        // The caption comes back with the next look change of a move.
        _changer->ChangeTo(_textures.normal);
    }
}

Message SmoothButton::QueryState(const Message& message) {
    if (message.is("GetIsActive")) {
        return Message("IsActive", _enabled ? 1 : 0);
    }
    return Widget::QueryState(message);
}

}  // namespace GUI
