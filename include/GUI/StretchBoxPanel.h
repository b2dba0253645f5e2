// GUI::StretchBoxPanel: the stock widget "StretchBoxPanel". Draws one stretch box
// over its client rect and takes presses on the box's opaque pixels. With the
// attribute "mouse_active" (whatever its value) and a name, an accepted press
// posts (name, "down") and the following release posts (name, "click") to the
// owning layer, wherever the pointer then is. It is never dragged; without a size
// of its own it takes its texture's.
//
// A box without a texture (no "box" element, or an unknown texture) is reported
// while loading and never used: the panel then draws nothing and takes no press.
// Main thread only. Depends on Widget, StretchBox and the message manager.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/StretchBox.h"
#include "GUI/Widget.h"

namespace GUI {

class StretchBoxPanel : public Widget {
public:
    StretchBoxPanel(const std::string& name, rapidxml::xml_node<char>* elem);

    // Tests the box's pixels from `position` over the widget's size; the client
    // rect, the input mask and the hit inset play no part.
    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void Draw() override;

    const StretchBox& GetBox() const { return _box; }
    bool IsMouseActive() const { return _mouseActive; }

private:
    StretchBox _box;
};

}  // namespace GUI
