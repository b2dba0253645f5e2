// The widget base: reading the base element, hit testing, the default press and
// drag, and the tree forms that walk the children.
// Depends on the render device (screen size, model-view stack), the colour stack,
// textures and the resource registry, and the XML readers.
#include "GUI/Widget.h"

#include <cstdint>
#include <string>

#include "Core/ResourceManager.h"
#include "GUI/GeometryAttributes.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// A boolean attribute, when present, overrides the value.
void ReadFlag(rapidxml::xml_node<char>* elem, const char* attribute, bool& value) {
    std::string text;
    if (Xml::TryGetAttribute(elem, attribute, text)) {
        value = utils::ParseBool(text.c_str());
    }
}

// The texture named by an "input_mask" element; null (reported) without one.
Render::Texture* ReadInputMask(rapidxml::xml_node<char>* maskElem) {
    rapidxml::xml_node<char>* texture = maskElem->first_node("texture", 0, true);
    Assert(texture != NULL);
    if (!texture) {
        return NULL;
    }
    // A missing name is reported by the required read.
    const std::string textureName = Xml::GetStringAttribute(texture, "name");
    if (textureName.empty()) {
        return NULL;
    }
    return ResourceManager::Instance().Get<Render::Texture>(textureName);
}

}  // namespace

Widget::Widget(const std::string& name)
    : name(name),
      _parent(NULL),
      _freeze(false),
      _static(false),
      _visible(true),
      _mouseActive(true),
      _pressed(false),
      _mouseOver(false),
      _inputMask(NULL),
      _hitInset(0),
      _width(0),
      _height(0) {}

Widget::Widget(const std::string& name, rapidxml::xml_node<char>* elem) : Widget(name) {
    ReadXml(elem);
}

Widget::~Widget() {
    DestroyMembers();
}

void Widget::DestroyMembers() {
    // A child that outlives this widget (its layer still holds it) must not keep a
    // pointer to it.
    Children children;
    children.swap(_children);
    for (HardPtr& child : children) {
        if (child->_parent == this) {
            child->_parent = NULL;
        }
        child.reset();
    }
    _layerName.clear();
    name.clear();
}

void Widget::ReadXml(rapidxml::xml_node<char>* elem) {
    if (elem == NULL) {
        return;
    }
    ReadFlag(elem, "freeze", _freeze);
    ReadFlag(elem, "static", _static);
    ReadFlag(elem, "visible", _visible);

    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "position") {
            position = IPoint(0, 0);
            ReadCoordinate(child, "x", name, position.x);
            ReadCoordinate(child, "y", name, position.y);
            int width = clientRect.width;
            int height = clientRect.height;
            ReadCoordinate(child, "width", name, width);
            ReadCoordinate(child, "height", name, height);
            clientRect = IRect(position, width, height);
            _width = width;
            _height = height;
            initPosition = position;
        } else if (childName == "input_mask") {
            _inputMask = ReadInputMask(child);
        }
    }
}

void Widget::AddChild(Widget* child) {
    if (child == NULL) {
        return;
    }
    _children.push_back(HardPtr(child));
    child->_parent = this;
}

bool Widget::HitTest(const IPoint& point) {
    if (_inputMask) {
        // A texel beyond int lies outside any texture.
        const IPoint texel = SaturatedDifference(point, position);
        return clientRect.Contains(point) && !_inputMask->IsTransparentAt(texel.x, texel.y);
    }
    return clientRect.ContainsInset(point, _hitInset);
}

bool Widget::MouseDown(const IPoint& point) {
    if (!HitTest(point) || _static) {
        return false;
    }
    _pressed = true;
    _mouseOver = true;
    _dragStartMouse = point;
    _dragStartPosition = position;
    return true;
}

void Widget::MouseUp(const IPoint& point) {
    _pressed = false;
    MouseMove(point);
}

void Widget::MouseMove(const IPoint& point) {
    if (_pressed && !_freeze) {
        DragTo(point);
    }
    _mouseOver = HitTest(point);
}

void Widget::DragTo(const IPoint& point) {
    int64_t x = int64_t(_dragStartPosition.x) + point.x - _dragStartMouse.x;
    int64_t y = int64_t(_dragStartPosition.y) + point.y - _dragStartMouse.y;
    const int64_t screenWidth = Render::device->GetWidth();
    const int64_t screenHeight = Render::device->GetHeight();
    const int64_t hw = _width / 2;
    const int64_t hh = _height / 2;
    // A held coordinate restarts the drag from the place it is held at.
    bool held = false;
    auto hold = [&held](int64_t& v, int64_t lowest, int64_t highest) {
        if (v > highest) {
            v = highest;
            held = true;
        }
        if (v < lowest) {
            v = lowest;
            held = true;
        }
    };
    hold(x, -hw, screenWidth - hw);
    hold(y, -hh, screenHeight - hh);
    position = SaturatedPoint(x, y);
    if (held) {
        _dragStartMouse = point;
        _dragStartPosition = position;
    }
    clientRect = IRect(position, _width, _height);
}

void Widget::MouseWheel(int) {}

void Widget::MouseCancel() {
    _pressed = false;
}

bool Widget::SpareQuery(float, int) {
    return false;
}

void Widget::SpareNotify(float, int) {}

void Widget::Deactivate() {}

void Widget::Draw() {}

void Widget::Update(float) {}

void Widget::SpareHook() {}

void Widget::AcceptMessage(const Message&) {}

Message Widget::QueryState(const Message&) {
    return Message();
}

// The tree walks hold a counted reference to the child they call, so that a child
// removed from the tree by its own handler stays alive until its call returns, and
// iterate over a copy of the list, which a handler may change. Neither the depth of
// a tree nor the places C++ code gives widgets are bounded, so the point moved into
// a child's space is carried in 64 bits and held at the limits of int only for a
// plain handler.

bool Widget::MouseDownTree(const IPoint& point) {
    return MouseDownWalk(WidePoint(point));
}

void Widget::MouseUpTree(const IPoint& point) {
    MouseUpWalk(WidePoint(point));
}

void Widget::MouseMoveTree(const IPoint& point) {
    MouseMoveWalk(WidePoint(point));
}

bool Widget::MouseDownWalk(const WidePoint& point) {
    if (!_visible) {
        return false;
    }
    const Children children(_children);
    const WidePoint local = point - position;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->MouseDownWalk(local)) {
            return true;
        }
    }
    return MouseDown(point.Held());
}

void Widget::MouseUpWalk(const WidePoint& point) {
    if (!_visible) {
        return;
    }
    const Children children(_children);
    const WidePoint local = point - position;
    for (const HardPtr& child : children) {
        child->MouseUpWalk(local);
    }
    MouseUp(point.Held());
}

void Widget::MouseMoveWalk(const WidePoint& point) {
    if (!_visible) {
        return;
    }
    const Children children(_children);
    const WidePoint local = point - position;
    for (const HardPtr& child : children) {
        child->MouseMoveWalk(local);
    }
    MouseMove(point.Held());
}

void Widget::MouseWheelTree(int steps) {
    if (!_visible) {
        return;
    }
    const Children children(_children);
    for (const HardPtr& child : children) {
        child->MouseWheelTree(steps);
    }
    MouseWheel(steps);
}

bool Widget::SpareQueryTree(float value, int param) {
    if (!_visible) {
        return false;
    }
    const Children children(_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->SpareQueryTree(value, param)) {
            return true;
        }
    }
    return SpareQuery(value, param);
}

void Widget::SpareNotifyTree(float value, int param) {
    if (!_visible) {
        return;
    }
    const Children children(_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SpareNotifyTree(value, param);
    }
    SpareNotify(value, param);
}

void Widget::DeactivateTree() {
    if (!_visible) {
        return;
    }
    const Children children(_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->DeactivateTree();
    }
    Deactivate();
}

void Widget::DrawTree() {
    if (!_visible) {
        return;
    }
    // Nested colours multiply.
    Render::ColorScope colorScope(_color);
    Draw();
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->PushMatrix();
    Render::device->Translate(
        math::Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    const Children children(_children);
    for (const HardPtr& child : children) {
        child->DrawTree();
    }
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->PopMatrix();
}

void Widget::UpdateTree(float dt) {
    Update(dt);
    const Children children(_children);
    for (const HardPtr& child : children) {
        child->UpdateTree(dt);
    }
}

void Widget::setPosition(const IPoint& p) {
    position = p;
    clientRect = IRect(p, _width, _height);
}

void Widget::setClientRect(const IRect& r) {
    clientRect = r;
    position = IPoint(r.x, r.y);
    _width = r.width;
    _height = r.height;
}

void Widget::ResetPosition() {
    position = initPosition;
    clientRect = IRect(position, _width, _height);
}

IPoint Widget::GetCenterPosition() const {
    return SaturatedSum(position, IPoint(_width / 2, _height / 2));
}

void Widget::SetCenterPosition(const IPoint& p) {
    position = SaturatedDifference(p, IPoint(_width / 2, _height / 2));
}

IPoint Widget::getParentPosition() const {
    // In 64 bits, exact for any depth a tree can have.
    int64_t x = 0;
    int64_t y = 0;
    for (const Widget* w = _parent; w != NULL; w = w->_parent) {
        x += w->position.x;
        y += w->position.y;
    }
    return SaturatedPoint(x, y);
}

Widget* Widget::getChild(const std::string& childName) const {
    for (const HardPtr& child : _children) {
        if (child->name == childName) {
            return child.get();
        }
    }
    return NULL;
}

}  // namespace GUI
