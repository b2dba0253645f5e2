// The progress bar: its element, the move towards the target, and drawing the
// fill and the right cap with soft edges.
#include "GUI/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "Core/ResourceManager.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/FPoint.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

constexpr float kBarSoftEdge = 2.0f;

// The share of the texture's width that a number of its pixels make, kept within
// 0 to 1 for descriptions whose columns lie outside the texture.
float ShareOfTextureWidth(double pixels, int width) {
    if (width <= 0) {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(pixels / width, 0.0, 1.0));
}

}  // namespace

ProgressBar::ProgressBar(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _from(0),
      _to(0),
      _position(0.0f),
      _targetPosition(0.0f),
      _speed(0.0f),
      _backTexture(NULL),
      _frontTexture(NULL) {
    if (elem == NULL) {
        return;
    }
    ReadTextures(elem);
    ReadScale(elem);
}

void ProgressBar::ReadTextures(rapidxml::xml_node<char>* elem) {
    rapidxml::xml_node<char>* texture = elem->first_node("texture", 0, true);
    Assert(texture != NULL);
    if (!texture) {
        return;
    }
    ResourceManager& resources = ResourceManager::Instance();
    // Missing attributes are reported by the required reads.
    const std::string back = Xml::GetStringAttribute(texture, "back");
    if (Xml::HasAttribute(texture, "back")) {
        _backTexture = resources.Get<Render::Texture>(back);
    }
    const std::string front = Xml::GetStringAttribute(texture, "front");
    if (Xml::HasAttribute(texture, "front")) {
        _frontTexture = resources.Get<Render::Texture>(front);
    }
}

void ProgressBar::ReadScale(rapidxml::xml_node<char>* elem) {
    rapidxml::xml_node<char>* scale = elem->first_node("scale", 0, true);
    Assert(scale != NULL);
    if (!scale) {
        return;
    }
    _from = Xml::GetIntAttribute(scale, "from");
    _to = Xml::GetIntAttribute(scale, "to");
    int percent = 0;
    if (Xml::TryGetIntAttribute(scale, "position", percent)) {
        _position = _targetPosition = static_cast<float>(percent) * 0.01f;
    }
    Xml::TryGetAttributeFloat(scale, "speed", _speed);

    const int from = _from;
    const int to = _to;
    Assert(from <= to);
    if (_frontTexture) {
        const int frontWidth = _frontTexture->GetWidth();
        Assert(to <= frontWidth);
    }
}

void ProgressBar::AcceptMessage(const Message& message) {
    if (!message.is("SetProgress")) {
        return;
    }
    // A move still running ends at once.
    if (_position != _targetPosition) {
        _position = _targetPosition;
    }
    _targetPosition =
        std::min(static_cast<float>(utils::ParseInt(message.getData().c_str())) * 0.01f, 1.0f);
    if (_speed == 0.0f) {
        _position = _targetPosition;
    }
}

void ProgressBar::Update(float dt) {
    if (_speed == 0.0f || _position == _targetPosition) {
        return;
    }
    const float step = _speed * dt;
    if (_position < _targetPosition) {
        _position += step;
        if (_position > _targetPosition) {
            _position = _targetPosition;
        }
    } else {
        _position -= step;
        if (_position < _targetPosition) {
            _position = _targetPosition;
        }
    }
}

void ProgressBar::Draw() {
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    if (_backTexture) {
        _backTexture->Draw(position);
    }
    if (!_frontTexture) {
        return;
    }
    const double t = std::clamp(static_cast<double>(_position), 0.0, 1.0);
    const int width = _frontTexture->GetWidth();
    const double span = static_cast<double>(_to) - _from;
    // The fill: the texture from its left edge to the column the value reaches.
    Render::DrawTexturePartSoftEdge(_frontTexture, FPoint(x, y),
                                    ShareOfTextureWidth(_from + span * t, width), kBarSoftEdge);
    // The right cap, moved left by what the fill lacks (truncated towards zero), so
    // that it starts where the fill ends.
    const double shift = std::trunc(span * t - span);
    Render::DrawTextureRestSoftEdge(_frontTexture, FPoint(x + static_cast<float>(shift), y),
                                    ShareOfTextureWidth(static_cast<double>(width) - _to, width),
                                    kBarSoftEdge);
}

}  // namespace GUI
