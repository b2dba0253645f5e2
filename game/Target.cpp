// Flight, bouncing and hits of a target.
#include "Target.h"

#include <cmath>

#include "Utils/Math.h"

namespace {

// The half turn in single precision, as the directions are kept.
const float Pi = 3.14159265f;

}  // namespace

// The draws come in a fixed order (place, then speed and direction after the tail
// has started), so that one seed gives one field.
Target::Target(const Color& color, const IRect& bounds, int spriteSide)
    : _direction(0.0f),
      _speed(0.0f),
      _hit(false),
      _points(0),
      _scale(0.5f),
      _bounds(bounds),
      _color(color),
      _spriteSide(spriteSide) {
    const int x = math::RandomInt(0, bounds.width);
    const int y = math::RandomInt(0, bounds.height);
    _position = FPoint(static_cast<float>(x), static_cast<float>(y));
    StartTail();
    _speed = 250.0f + math::RandomFloat(0.0f, 50.0f);
    _direction = math::RandomFloat(0.0f, 2.0f * Pi);
}

Target::Target(const Color& color, const IRect& bounds, int spriteSide, const FPoint& position,
               float speed, float direction)
    : _direction(direction),
      _speed(speed),
      _hit(false),
      _points(0),
      _scale(0.5f),
      _position(position),
      _bounds(bounds),
      _color(color),
      _spriteSide(spriteSide) {
    StartTail();
}

void Target::StartTail() {
    // A missing preset has been reported; the target then flies without a tail.
    _tail = _effects.AddEffect("Tail");
    if (_tail) {
        _tail->SetPosition(_position);
        _tail->Reset();
    }
}

void Target::Update(float dt) {
    if (!_hit) {
        _position.x += std::cos(_direction) * (_speed * dt);
        _position.y += std::sin(_direction) * (_speed * dt);
        KeepInBounds();
        if (_tail) {
            _tail->SetPosition(_position);
        }
    }
    _effects.Update(dt);
}

void Target::KeepInBounds() {
    const float r = GetRadius();
    if (_position.x - r < static_cast<float>(_bounds.x)) {
        _position.x = static_cast<float>(_bounds.x) + r;
        _direction = Pi - _direction;
    } else if (_position.x + r > static_cast<float>(_bounds.width)) {
        _position.x = static_cast<float>(_bounds.width) - r;
        _direction = Pi - _direction;
    }
    if (_direction < 0.0f) {
        _direction += 2.0f * Pi;
    }
    if (_position.y - r < static_cast<float>(_bounds.y)) {
        _position.y = static_cast<float>(_bounds.y) + r;
        _direction = 2.0f * Pi - _direction;
    } else if (_position.y + r > static_cast<float>(_bounds.height)) {
        _position.y = static_cast<float>(_bounds.height) - r;
        _direction = 2.0f * Pi - _direction;
    }
}

void Target::Hit(int64_t points) {
    _points = points;
    _hit = true;
    if (_tail) {
        _tail->Finish();
    }
    if (ParticleEffectPtr burst = _effects.AddEffect("MiniFizzor")) {
        burst->SetPosition(_position);
        burst->Reset();
    }
}

float Target::GetRadius() const {
    return static_cast<float>(_spriteSide) * 0.5f * _scale;
}
