// The check box: its element, the toggling press with its messages, drawing, and
// the state commands and query.
#include "GUI/CheckButton.h"

#include "Core/MessageManager.h"
#include "GUI/ButtonParts.h"
#include "Render/Texture.h"
#include "Utils/FPoint.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// The base hit margin of a fresh check box, and the one after its first press.
const int kCheckBoxFreshHitInset = 16;
const int kCheckBoxPressedHitInset = 2;
// The press is taken this many pixels inside the client rect.
const int kCheckBoxPressInset = 2;

}  // namespace

CheckButton::CheckButton(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _textPosition(50, 0),
      _offTexture(nullptr),
      _onTexture(nullptr),
      _checked(false) {
    // A check box is never dragged, whatever its element says.
    _freeze = true;
    _hitInset = kCheckBoxFreshHitInset;
    if (elem == nullptr) {
        return;
    }
    std::string startup;
    if (Xml::TryGetAttribute(elem, "startupState", startup)) {
        _checked = utils::ParseBool(startup.c_str());
    }
    ReadChildren(elem);
}

CheckButton::~CheckButton() {
    _text.reset();
    DestroyMembers();
}

void CheckButton::ReadChildren(rapidxml::xml_node<char>* elem) {
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "text") {
            ReadCaption(child, _text);
        } else if (childName == "textPosition") {
            ReadFirstChildPoint(child, name, _textPosition);
        } else if (childName == "state") {
            ReadTextureAttribute(child, "on", _onTexture);
            Render::Texture* off = nullptr;
            ReadTextureAttribute(child, "off", off);
            if (off) {
                _offTexture = off;
                setClientRect(IRect(position, off->GetWidth(), off->GetHeight()));
            }
        }
    }
}

bool CheckButton::MouseDown(const IPoint& point) {
    if (!clientRect.ContainsInset(point, kCheckBoxPressInset)) {
        return false;
    }
    // One toggle per press: the base release clears the press.
    if (!_pressed) {
        _checked = !_checked;
        Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
        messages.putMessage(Message(name, "Change"));
        messages.putMessage(Message(name, _checked ? "On" : "Off"));
    }
    _pressed = true;
    _hitInset = kCheckBoxPressedHitInset;
    return true;
}

void CheckButton::Draw() {
    if (_offTexture) {
        _offTexture->Draw(position);
    }
    if (_checked && _onTexture) {
        _onTexture->Draw(position);
    }
    if (_text) {
        const IPoint at = SaturatedSum(position, _textPosition);
        _text->Draw(FPoint(static_cast<float>(at.x), static_cast<float>(at.y)));
    }
}

void CheckButton::AcceptMessage(const Message& message) {
    if (message.is("SetState")) {
        _checked = utils::ParseInt(message.getData().c_str()) > 0;
    } else if (message.is("Switch")) {
        _checked = !_checked;
    }
}

Message CheckButton::QueryState(const Message& message) {
    if (message.is("GetState")) {
        return Message(name, utils::ToString<int>(_checked ? 1 : 0));
    }
    return Widget::QueryState(message);
}

}  // namespace GUI
