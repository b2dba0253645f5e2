// GUI::MessageWidget: the stock widget "MessageWidget". A message box centred on
// the widget's position, sized to its text plus a margin ("space") on every side,
// over a background cut from a tile texture into a three-by-three grid: the
// corners keep a third of the texture each, the edges and the centre stretch. An
// optional shadow, the same grid of another texture, lies 15 pixels right of and
// below the box. "SetText" chooses the text and rebuilds the box; the grids are
// kept in vertex buffers, or drawn quad by quad each frame when the message's
// integer parameter asks for it. Every release that reaches the widget posts
// "press"; presses are never taken.
//
// Without a usable "tileTexture" the box has no background and no shadow; its text
// still draws.
//
// Main thread only. Depends on Widget, textures, the text resource, the resource
// registry, the vertex-buffer builder, immediate drawing, the model-view stack,
// the log and the message manager.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "Render/Text.h"
#include "Render/VertexBufferBuilder.h"

namespace Render {
class Texture;
}

namespace GUI {

class MessageWidget : public Widget {
public:
    // How far the shadow lies right of and below the box, in pixels.
    static constexpr int kShadowOffset = 15;

    // Reads the base element, "tileTexture" (required), "shadowTexture" and "space".
    MessageWidget(const std::string& name, rapidxml::xml_node<char>* elem);
    ~MessageWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void Draw() override;
    // "SetText": the data names the text, a non-zero integer parameter draws the
    // grids directly.
    void AcceptMessage(const Message& message) override;

    // Takes the text (an unknown id leaves none, sized as an empty text), sizes the
    // box and rebuilds the grids' buffers.
    void SetText(const std::string& textId);
    // Draws the texture's grid over the current box, quad by quad, through the
    // texture's coordinate mapping.
    void DrawNineSlice(Render::Texture* texture);

    Render::Text* GetText() const { return _text.get(); }
    Render::Texture* GetTileTexture() const { return _tileTexture; }
    Render::Texture* GetShadowTexture() const { return _shadowTexture; }
    const Render::VertexBufferBuilder& GetTileBuffer() const { return _tileBuffer; }
    const Render::VertexBufferBuilder& GetShadowBuffer() const { return _shadowBuffer; }
    float GetSpace() const { return _space; }
    bool DrawsDirect() const { return _drawDirect; }

private:
    // Binds the texture and fills the buffer with its nine quads, growing the box
    // to twice the corner size where it is smaller.
    void BuildGrid(Render::Texture* texture, Render::VertexBufferBuilder& buffer);
    void DrawGrid(Render::Texture* texture, Render::VertexBufferBuilder& buffer);

    Render::Text::HardPtr _text;
    // Not counted: the resource registry owns textures.
    Render::Texture* _tileTexture;
    Render::Texture* _shadowTexture;
    Render::VertexBufferBuilder _tileBuffer;
    Render::VertexBufferBuilder _shadowBuffer;
    float _space;
    bool _drawDirect;
};

}  // namespace GUI
