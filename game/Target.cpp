// Flight, bouncing and hits of a target.
#include "Target.h"

#include <cmath>

#include "Utils/Math.h"

namespace {

// The half turn in single precision, as the directions are kept.
const float Pi = 3.14159265f;

struct Launch {
    FPoint position;
    float speed;
    float direction;
};

// Draws place, speed and direction in a fixed order, so that one seed gives one field.
Launch RandomLaunch(const IRect& bounds) {
    Launch l;
    const int x = math::RandomInt(0, bounds.width);
    const int y = math::RandomInt(0, bounds.height);
    l.position = FPoint(static_cast<float>(x), static_cast<float>(y));
    l.speed = 250.0f + math::RandomFloat(0.0f, 50.0f);
    l.direction = math::RandomFloat(0.0f, 2.0f * Pi);
    return l;
}

}  // namespace

Target::Target(const Color& color, const IRect& bounds, int spriteSide)
    : Target(color, bounds, spriteSide, FPoint(), 0.0f, 0.0f) {
    const Launch l = RandomLaunch(bounds);
    _position = l.position;
    _speed = l.speed;
    _direction = l.direction;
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
      _spriteSide(spriteSide) {}

void Target::Update(float dt) {
    if (_hit) {
        return;
    }
    _position.x += std::cos(_direction) * (_speed * dt);
    _position.y += std::sin(_direction) * (_speed * dt);
    KeepInBounds();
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
}

float Target::GetRadius() const {
    return static_cast<float>(_spriteSide) * 0.5f * _scale;
}
