// GUI::SolidRect: the stock widget "SolidRect". Fills its rectangle, untextured,
// in the widget's colour. It is built from its own element only: "visible", a
// "color" child (channels "r", "g", "b", "a", a missing one 255) and a
// "rectangle" child ("x", "y", "width", "height") that alone places it. It is
// frozen and static, so presses go through to the widgets beneath.
//
// Main thread only. Depends on Widget and the immediate drawing functions.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

namespace GUI {

class SolidRect : public Widget {
public:
    SolidRect(const std::string& name, rapidxml::xml_node<char>* elem);

    void Draw() override;
};

}  // namespace GUI
