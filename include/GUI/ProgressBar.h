// GUI::ProgressBar: the stock widget "ProgressBar". A background texture and a
// front texture whose fill runs from pixel column "from" (the end of the left cap)
// to "to" (the start of the right cap); the right cap moves with the end of the
// fill. The shown value follows the target set by "SetProgress" (percent), at once
// or at a constant speed per second.
//
// A bar without a front texture draws its background only.
// Main thread only. Depends on Widget, textures, the resource registry and the
// soft-edged bar drawing.
#pragma once

#include <cstdint>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

namespace GUI {

class ProgressBar : public Widget {
public:
    // Reads the base element, then "texture" ("back", "front") and "scale"
    // ("from", "to", optional "position" in percent and "speed").
    ProgressBar(const std::string& name, rapidxml::xml_node<char>* elem);

    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    float GetPosition() const { return _position; }
    float GetTargetPosition() const { return _targetPosition; }
    float GetSpeed() const { return _speed; }

private:
    void ReadTextures(rapidxml::xml_node<char>* elem);
    void ReadScale(rapidxml::xml_node<char>* elem);

    // Front-texture columns where the fill starts and ends.
    int32_t _from;
    int32_t _to;
    // The shown value; drawn clamped to 0 to 1.
    float _position;
    // At most 1.
    float _targetPosition;
    // Units per second; 0 moves at once.
    float _speed;
    // Not counted: the resource registry owns textures.
    Render::Texture* _backTexture;
    Render::Texture* _frontTexture;
};

}  // namespace GUI
