// Draws the game's sprite for a blast or a target: the whole texture centred on a
// point, scaled about its centre and tinted with a colour. Depends on the render
// device's model-view stack, the colour stack and textures.
#pragma once

#include "Utils/Color.h"
#include "Utils/FPoint.h"

namespace Render {
class Texture;
}

void DrawSprite(Render::Texture& texture, const FPoint& position, float scale, const Color& color);
