// The smooth texture changer: the fade queue, its timeline and the two-layer draw.
#include "SmoothTextureChanger.h"

#include <algorithm>

#include "Render/RenderFunc.h"
#include "Render/Text.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"

SmoothTextureChanger::SmoothTextureChanger(Render::Texture* texture) {
    // The initial texture is the current item, shown fully until the first change.
    _current.texture = texture;
}

void SmoothTextureChanger::DropFrom(Render::Texture* texture) {
    // Removes the first queued item showing this texture together with everything queued after it.
    // For example, dropping B from [A, B, C] leaves [A]. When nothing matches, find_if returns end
    // and nothing is erased.
    const auto it = std::find_if(_nextImages.begin(), _nextImages.end(),
                                 [texture](const Item& item) { return item.texture == texture; });
    _nextImages.erase(it, _nextImages.end());
}

void SmoothTextureChanger::ChangeTo(Render::Texture* texture) {
    // When idle and already showing this texture, nothing is queued. Otherwise the texture moves
    // to the queue's end: showing A with [B, C] queued, ChangeTo(B) leaves [B].
    if (_nextImages.empty() && texture == _current.texture) {
        return;
    }
    DropFrom(texture);
    Item item;
    item.texture = texture;
    _nextImages.push_back(item);
}

void SmoothTextureChanger::ChangeToItem(Render::Texture* texture, Render::Text* textObject,
                                        const IPoint& offset) {
    // A null texture is never treated as already shown and never truncates the queue.
    if (_nextImages.empty() && texture != nullptr && texture == _current.texture) {
        return;
    }
    if (texture != nullptr) {
        DropFrom(texture);
    }
    Item item;
    item.texture = texture;
    item.textObject = textObject;
    item.offset = offset;
    item.hasCaption = true;
    _nextImages.push_back(item);
}

void SmoothTextureChanger::SetCurrentItem(Render::Text* textObject, const IPoint& offset) {
    _current.hasCaption = true;
    _current.textObject = textObject;
    _current.offset = offset;
}

void SmoothTextureChanger::Update(float dt) {
    if (_nextImages.empty()) {
        Assert(_currentImageShare == 1.0f);
        return;
    }
    Assert(dt >= 0);
    // The current item's share falls by _rate * dt per update. For example, with a rate of 2, a dt
    // of 0.3 takes the share from 1 to 0.4.
    _currentImageShare -= _rate * dt;
    // At zero or below, the queue's head becomes current with a full share. At most one item
    // advances per call, and any overshoot is discarded.
    if (_currentImageShare <= 0.0f) {
        _current = _nextImages.front();
        _nextImages.pop_front();
        _currentImageShare = 1.0f;
    }
}

void SmoothTextureChanger::Draw(const IPoint& position) {
    if (_nextImages.empty()) {
        DrawItem(_current, position, 1.0f);
        return;
    }
    const float s = _currentImageShare;
    const Item& next = _nextImages.front();
    // The item with the larger share is drawn opaque underneath, and the other is drawn over it at
    // its own share. At s = 0.7, the current item is drawn fully and the next at 0.3.
    if (s >= 0.5f) {
        DrawItem(_current, position, 1.0f);
        DrawItem(next, position, 1.0f - s);
    } else {
        DrawItem(next, position, 1.0f);
        DrawItem(_current, position, s);
    }
}

void SmoothTextureChanger::DrawItem(const Item& item, const IPoint& position, float factor) const {
    if (item.texture != nullptr) {
        // The texture and the caption are each faded by the changer's _alpha times this item's
        // factor.
        Render::PushAlphaMultiplier(_alpha * factor);
        item.texture->Draw(position);
        Render::PopColor();
    }
    if (!item.hasCaption) {
        return;
    }
    // The caption sits at the item's offset from the draw position, added with SaturatedSum.
    const IPoint at = SaturatedSum(position, item.offset);
    if (item.textObject != nullptr) {
        Render::PushAlphaMultiplier(_alpha * factor);
        item.textObject->Draw(FPoint(static_cast<float>(at.x), static_cast<float>(at.y)));
        Render::PopColor();
    } else {
        Color color = item.color;
        // For example, an alpha of 200 with _alpha 1 and factor 0.5 is drawn at 100.
        color.alpha = static_cast<uint8_t>(color.alpha * _alpha * factor);
        Render::PushColor(color);
        Render::BindFont(item.font);
        Render::PrintStringAt(at, item.text, item.scale, 2, 2, 1);
        Render::PopColor();
    }
}
