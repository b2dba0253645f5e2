// The smooth texture changer: the fade queue, its timeline and the two-layer draw.
#include "SmoothTextureChanger.h"

#include <algorithm>

#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"

SmoothTextureChanger::SmoothTextureChanger(Render::Texture* texture) {
    _current.texture = texture;
}

void SmoothTextureChanger::DropFrom(Render::Texture* texture) {
    const auto it = std::find_if(_nextImages.begin(), _nextImages.end(),
                                 [texture](const Item& item) { return item.texture == texture; });
    _nextImages.erase(it, _nextImages.end());
}

void SmoothTextureChanger::ChangeTo(Render::Texture* texture) {
    if (_nextImages.empty() && texture == _current.texture) {
        return;
    }
    DropFrom(texture);
    Item item;
    item.texture = texture;
    _nextImages.push_back(item);
}

void SmoothTextureChanger::Update(float dt) {
    if (_nextImages.empty()) {
        Assert(_currentImageShare == 1.0f);
        return;
    }
    Assert(dt >= 0);
    _currentImageShare -= _rate * dt;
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
    if (s >= 0.5f) {
        DrawItem(_current, position, 1.0f);
        DrawItem(next, position, 1.0f - s);
    } else {
        DrawItem(next, position, 1.0f);
        DrawItem(_current, position, s);
    }
}

void SmoothTextureChanger::DrawItem(const Item& item, const IPoint& position, float factor) const {
    if (item.texture == nullptr) {
        return;
    }
    Render::PushAlphaMultiplier(_alpha * factor);
    item.texture->Draw(position);
    Render::PopColor();
}
