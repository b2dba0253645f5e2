// GUI::CheckButton: the stock widget "CheckBox", a two-state toggle. It draws its
// "off" image, the "on" image over it while checked, and an optional caption. Each
// separate press inside its rectangle shrunk by 2 pixels toggles it and sends
// "Change" and then "On" or "Off"; scripts set ("SetState") and flip ("Switch") it
// silently and read it with "GetState".
//
// The press ignores the static flag, the input mask and which mouse button is
// down; the check box never drags. Main thread only. Depends on Widget, textures,
// text resources, the resource registry and messages.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "Render/Text.h"

namespace GUI {

class CheckButton : public Widget {
public:
    // Reads the base element and "startupState", then in document order "text",
    // "textPosition" (the point of its first child element) and "state" ("on",
    // "off"; the "off" image gives the size).
    CheckButton(const std::string& name, rapidxml::xml_node<char>* elem);
    ~CheckButton() override;

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& message) override;

    bool IsChecked() const { return _checked; }
    int GetHitInset() const { return _hitInset; }
    const IPoint& GetTextPosition() const { return _textPosition; }
    Render::Texture* GetOnTexture() const { return _onTexture; }
    Render::Texture* GetOffTexture() const { return _offTexture; }
    Render::Text* GetText() const { return _text.get(); }

private:
    void ReadChildren(rapidxml::xml_node<char>* elem);

    IPoint _textPosition;
    // Not counted: the resource registry owns textures.
    Render::Texture* _offTexture;
    Render::Texture* _onTexture;
    bool _checked;
    Render::Text::HardPtr _text;
};

}  // namespace GUI
