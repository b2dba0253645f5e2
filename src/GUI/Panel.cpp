// The panel: its texture children, the press on opaque texels and the three ways
// of drawing.
#include "GUI/Panel.h"

#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace GUI {

namespace {

// The registered texture of that name; an unknown name is reported by the registry
// and gives null.
Render::Texture* FindPanelTexture(const std::string& textureName) {
    return ResourceManager::Instance().Get<Render::Texture>(textureName);
}

}  // namespace

Panel::Panel(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem), _texture(NULL), _flippedHor(false), _mirror(false) {
    if (elem == NULL) {
        return;
    }
    for (rapidxml::xml_node<char>* child = elem->first_node("texture", 0, true); child != NULL;
         child = child->next_sibling("texture", 0, true)) {
        std::string textureName;
        Xml::TryGetAttribute(child, "name", textureName);
        SetTexture(FindPanelTexture(textureName));
        _flippedHor = Xml::GetBoolAttributeOr(child, "flippedHor", false);
        _mirror = Xml::GetBoolAttributeOr(child, "mirror", false);
    }
}

void Panel::SetTexture(Render::Texture* texture) {
    _texture = texture;
    SetInputMask(texture);
    if (texture) {
        setClientRect(IRect(position, texture->GetWidth(), texture->GetHeight()));
    }
}

bool Panel::OnOpaqueTexel(const IPoint& point) {
    // A texel beyond int lies outside any texture.
    const IPoint texel = SaturatedDifference(point, IPoint(clientRect.x, clientRect.y));
    return HitTest(point) && !_texture->IsTransparentAt(texel.x, texel.y);
}

bool Panel::MouseDown(const IPoint& point) {
    if (!_texture || !OnOpaqueTexel(point) || _static) {
        return false;
    }
    _pressed = true;
    _dragStartMouse = point;
    _dragStartPosition = position;
    return true;
}

void Panel::MouseMove(const IPoint& point) {
    if (_pressed && !_freeze) {
        DragTo(point);
    }
    if (!_texture) {
        return;
    }
    _mouseOver = OnOpaqueTexel(point);
}

void Panel::Draw() {
    if (!_texture) {
        return;
    }
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    const float w = static_cast<float>(_texture->GetWidth());
    const float h = static_cast<float>(_texture->GetHeight());
    if (_flippedHor) {
        _texture->DrawRect(FRect(x, x + w, y, y + h), FRect(1.0f, 0.0f, 0.0f, 1.0f));
    } else if (_mirror) {
        Render::RenderDeviceInterface* device = Render::device;
        device->SetMatrixMode(MatrixMode::ModelView);
        device->PushMatrix();
        // Mirrored about the vertical line through the image's middle: it lands in
        // the rectangle of an unmirrored draw.
        device->Scale(-1.0f, 1.0f, 1.0f);
        device->Translate(math::Vector3(-w, 0.0f, 0.0f));
        // At -x, negated as a float: -x of int may not be an int.
        _texture->DrawRect(FRect(-x, -x + w, y, y + h), FRect(0.0f, 1.0f, 0.0f, 1.0f));
        device->SetMatrixMode(MatrixMode::ModelView);
        device->PopMatrix();
    } else {
        _texture->Draw(position);
    }
}

void Panel::AcceptMessage(const Message& message) {
    if (message.is("SetTexture")) {
        SetTexture(FindPanelTexture(message.getData()));
        Assert(_texture);
    } else if (message.is("SetTextureFlippedHor")) {
        _flippedHor = message.getIntegerParam() != 0;
    }
}

}  // namespace GUI
