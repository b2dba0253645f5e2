// A target of the game: it flies in a straight line at constant speed, bounces off
// the edges of its field and stops where a blast touches it. Its size is a quarter
// of the sprite's larger side. It trails the effect "Tail" and plays "MiniFizzor"
// when hit. Depends on the point, rectangle and colour types, the engine's random
// generator and the effects container.
#pragma once

#include <cstdint>

#include "Particles/EffectsContainer.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/IRect.h"

class Target {
public:
    // A target at a random place of the field, with a random speed of 250 to 300
    // pixels per second and a random direction; the draws come in this order.
    Target(const Color& color, const IRect& bounds, int spriteSide);
    // A target with the given place, speed and direction.
    Target(const Color& color, const IRect& bounds, int spriteSide, const FPoint& position,
           float speed, float direction);

    // Moves and bounces unless hit.
    void Update(float dt);
    // A blast has touched the target: it stops and keeps the points it earned.
    void Hit(int64_t points);

    float GetRadius() const;
    bool IsHit() const { return _hit; }
    // Alive until it is hit and its effects have ended.
    bool IsAlive() const { return !_hit || !_effects.IsEmpty(); }
    void DrawEffects() { _effects.Draw(); }
    const FPoint& GetPosition() const { return _position; }
    const Color& GetColor() const { return _color; }
    float GetDirection() const { return _direction; }
    int64_t GetPoints() const { return _points; }
    float GetScale() const { return _scale; }

private:
    void StartTail();
    void KeepInBounds();

    float _direction;
    float _speed;
    bool _hit;
    int64_t _points;
    float _scale;
    FPoint _position;
    IRect _bounds;
    Color _color;
    int _spriteSide;
    ParticleEffectPtr _tail;
    EffectsContainer _effects;
};
