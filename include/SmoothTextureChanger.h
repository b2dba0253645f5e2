// SmoothTextureChanger: shows a widget's face and cross-fades it to new faces
// instead of switching at once. A change is queued; Update advances the fade with
// the frame time and Draw shows the current and the incoming face with
// complementary opacity, the incoming one fading in over the outgoing one during
// the first half of a fade and the outgoing one fading out over it in the second.
// The changer holds plain pointers: the owner keeps the textures alive and loaded
// while they are queued or current. Main thread only.
// A face may carry a caption: a text object drawn at an offset, or a plain string
// printed in a named font.
// Depends on the texture, the colour stack, text objects and text printing.
#pragma once

#include <deque>
#include <string>

#include "Utils/Color.h"
#include "Utils/IPoint.h"

namespace Render {
class Texture;
class Text;
}  // namespace Render

class SmoothTextureChanger {
public:
    // A face: a texture drawn whole; may be null (nothing drawn).
    struct Item {
        Render::Texture* texture = nullptr;
        // The caption: a text object, or (when null) the plain text in the font.
        Render::Text* textObject = nullptr;
        IPoint offset;
        std::string text;
        std::string font;
        float scale = 1.0f;
        Color color;
        bool hasCaption = false;
    };

    explicit SmoothTextureChanger(Render::Texture* texture);

    // Queues a fade to the texture. Asking for the face already shown while idle
    // does nothing; asking for a face already waiting drops the faces queued after it.
    void ChangeTo(Render::Texture* texture);
    // Queues a fade to a face with a caption object drawn at the offset.
    void ChangeToItem(Render::Texture* texture, Render::Text* textObject, const IPoint& offset);
    // Gives the current face a caption object at once, without a fade.
    void SetCurrentItem(Render::Text* textObject, const IPoint& offset);
    // The current face, whose plain-caption fields (text, font, scale, colour) the
    // owner writes directly.
    Item& CurrentItem() { return _current; }
    // Advances the fade by dt seconds; a finished fade makes the next face current.
    void Update(float dt);
    void Draw(const IPoint& position);
    // The owner's opacity, multiplying everything drawn.
    void SetAlpha(float alpha) { _alpha = alpha; }

    float GetAlpha() const { return _alpha; }
    const Item& GetCurrentItem() const { return _current; }
    // The current face's share of a running fade: 1 when idle, falling towards 0.
    float GetCurrentShare() const { return _currentImageShare; }
    const std::deque<Item>& GetQueue() const { return _nextImages; }
    bool IsFading() const { return !_nextImages.empty(); }

private:
    void DrawItem(const Item& item, const IPoint& position, float factor) const;
    // Drops the first queued face with this texture and every face after it.
    void DropFrom(Render::Texture* texture);

    float _alpha = 1.0f;
    // The share of a fade that passes per second.
    float _rate = 7.0f;
    Item _current;
    float _currentImageShare = 1.0f;
    std::deque<Item> _nextImages;
};
