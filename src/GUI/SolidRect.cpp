// The solid rectangle: its element and its untextured quad.
#include "GUI/SolidRect.h"

#include "GUI/GeometryAttributes.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Utils/Color.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

// The base widget is given only the name. Visibility, colour and rectangle are the only things
// read from the element here.
SolidRect::SolidRect(const std::string& name, rapidxml::xml_node<char>* elem) : Widget(name) {
    _freeze = true;
    _static = true;
    if (elem == NULL) {
        return;
    }
    std::string text;
    if (Xml::TryGetAttribute(elem, "visible", text)) {
        _visible = utils::ParseBool(text.c_str());
    }
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        // A later colour or rectangle child replaces an earlier one.
        if (childName == "color") {
            _color = Color(child);
        } else if (childName == "rectangle") {
            setClientRect(ReadRect(child, name));
        }
    }
}

void SolidRect::Draw() {
    // With texturing off, the quad takes only the current colour. Texturing is switched back on
    // afterwards, whatever its state was before.
    Render::device->EnableTexturing(false);
    Render::DrawRectFull(clientRect);
    Render::device->EnableTexturing(true);
}

}  // namespace GUI
