// GUI::Panel: the stock widget "Panel". Shows one texture at the widget's place,
// plain or flipped left to right, and takes presses only on the texture's opaque
// texels (the texture is also the widget's input mask); unless frozen it can be
// dragged. Scripts change the image with "SetTexture" and the flip with
// "SetTextureFlippedHor".
//
// A texture name the resource registry does not hold leaves the panel without a
// texture: it keeps its size and place, draws nothing and takes no press.
// Main thread only. Depends on Widget, textures, the resource registry and the
// render device's model-view stack.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

namespace GUI {

class Panel : public Widget {
public:
    // Reads the base element, then every "texture" child in order ("name",
    // "flippedHor", "mirror"); a later one replaces all an earlier one set.
    Panel(const std::string& name, rapidxml::xml_node<char>* elem);

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    Render::Texture* GetTexture() const { return _texture; }
    bool IsFlippedHor() const { return _flippedHor; }
    bool IsMirrored() const { return _mirror; }

private:
    // The texture, its mask and, when there is one, its size; the position stays.
    void SetTexture(Render::Texture* texture);
    // True when the point of parent space lies on an opaque texel.
    bool OnOpaqueTexel(const IPoint& point);

    // Not counted: the resource registry owns textures.
    Render::Texture* _texture;
    // Flipped through the texture coordinates.
    bool _flippedHor;
    // Flipped through the model-view matrix; the flip above wins over it.
    bool _mirror;
};

}  // namespace GUI
