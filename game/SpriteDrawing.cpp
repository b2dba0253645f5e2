// The game's sprite drawing.
#include "SpriteDrawing.h"

#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Vector3.h"

void DrawSprite(Render::Texture& texture, const FPoint& position, float scale, const Color& color) {
    Render::PushColor(color);
    // The transforms act in reverse order: the texture is first shifted by half its size so its
    // centre sits at the origin, then scaled there, then moved to the position; the pushes are
    // undone last.
    Render::device->PushMatrix();
    Render::device->Translate(math::Vector3(position.x, position.y, 0.0f));
    Render::device->Scale(scale, scale, scale);
    Render::device->Translate(
        math::Vector3(-texture.GetWidth() * 0.5f, -texture.GetHeight() * 0.5f, 0.0f));
    texture.Draw(FPoint(0.0f, 0.0f), 0);
    Render::device->PopMatrix();
    Render::PopColor();
}
