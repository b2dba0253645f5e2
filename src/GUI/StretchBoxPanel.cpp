// The stretch-box panel: its element, the hit test on the box, the "down" and
// "click" messages, and drawing.
#include "GUI/StretchBoxPanel.h"

#include "Core/MessageManager.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace GUI {

StretchBoxPanel::StretchBoxPanel(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem) {
    _mouseActive = false;
    if (elem != NULL) {
        // The flag turns on when the attribute is present at all, whatever its value.
        _mouseActive = Xml::HasAttribute(elem, "mouse_active");
        rapidxml::xml_node<char>* box = elem->first_node("box", 0, true);
        if (box) {
            _box.Load(box);
        } else {
            // A "box" child is required; without one the box stays unloaded, so HitTest and Draw
            // find no texture and do nothing.
            Assert(false);
        }
    }
    Render::Texture* texture = _box.GetTexture();
    // With no size given, the panel takes the texture's own size, placed at the position the base
    // read.
    if (_width == 0 && _height == 0 && texture) {
        setClientRect(IRect(position, texture->GetWidth(), texture->GetHeight()));
    }
    // While frozen, the base MouseMove never drags the panel.
    _freeze = true;
}

bool StretchBoxPanel::HitTest(const IPoint& point) {
    if (!_box.GetTexture()) {
        return false;
    }
    // A point beyond int lies outside any box.
    const IPoint inBox = SaturatedDifference(point, position);
    // The point is tested against the box as stretched to the panel's size, so a press on a
    // transparent pixel misses.
    return !_box.IsTransparentAt(static_cast<float>(inBox.x), static_cast<float>(inBox.y),
                                 static_cast<float>(_width), static_cast<float>(_height));
}

bool StretchBoxPanel::MouseDown(const IPoint& point) {
    const bool taken = Widget::MouseDown(point);
    if (taken && _mouseActive && !name.empty()) {
        // Sent only when the base accepted the press, that is, the hit test passed and the panel
        // is not static.
        Core::GlobalMessageManager().putMessage(Message(name, "down"));
    }
    return taken;
}

void StretchBoxPanel::MouseUp(const IPoint& point) {
    // Must run before Widget::MouseUp, which clears _pressed.
    if (_mouseActive && _pressed && !name.empty()) {
        Message click(name, "click");
        if (!_layerName.empty()) {
            click.setTargetLayer(_layerName);
        }
        Core::GlobalMessageManager().putMessage(click);
    }
    Widget::MouseUp(point);
}

void StretchBoxPanel::Draw() {
    if (!_box.GetTexture()) {
        return;
    }
    const float x = static_cast<float>(clientRect.x);
    const float y = static_cast<float>(clientRect.y);
    // Arguments go left, right, top, bottom, stretching the box over the client rectangle.
    _box.Draw(x, x + static_cast<float>(clientRect.width), y,
              y + static_cast<float>(clientRect.height));
}

}  // namespace GUI
