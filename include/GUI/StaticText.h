// GUI::StaticText: the stock widget "Text". Shows one text resource at its
// position and switches to another with the message "SetText"; presses on it are
// never taken, so they reach the widgets beneath.
//
// Main thread only. Depends on Widget, the text resource and the resource registry.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "Render/Text.h"

namespace GUI {

class StaticText : public Widget {
public:
    // Reads the base element, "visible" and the "text" children with an "id" (the
    // last one wins).
    StaticText(const std::string& name, rapidxml::xml_node<char>* elem);
    ~StaticText() override;

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    Render::Text* GetText() const { return _text.get(); }

private:
    // The new text's reference is taken before the old one is released, so
    // switching to the text already shown keeps it alive.
    void SetText(const std::string& id);

    Render::Text::HardPtr _text;
};

}  // namespace GUI
