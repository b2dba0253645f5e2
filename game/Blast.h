// A blast of the game: it sits where it was set off, swells, holds, shrinks and
// explodes. Its size follows its drawing scale over the game's sprite, whose larger
// side the owner passes in; its end plays the effect "Explosion". Depends on the
// point and colour types and the effects container.
#pragma once

#include <cstdint>

#include "Particles/EffectsContainer.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"

class Blast {
public:
    // spriteSide: the larger side of the sprite in whole pixels.
    Blast(const FPoint& position, float bornTime, float lifeTime, const Color& color,
          int64_t multiplier, int spriteSide);

    // Advances the timeline: growth while younger than the born time, hold for the
    // life time, shrinking for half the born time, then the explosion.
    void Update(float dt);

    float GetRadius() const;
    bool IsExploded() const { return _exploded; }
    // Alive until it has exploded and its explosion has ended.
    bool IsAlive() const { return !_exploded || !_effects.IsEmpty(); }
    void DrawEffects() { _effects.Draw(); }
    const FPoint& GetPosition() const { return _position; }
    int64_t GetMultiplier() const { return _multiplier; }
    const Color& GetColor() const { return _color; }
    float GetScale() const { return _scale; }

private:
    void Explode();

    float _time;
    float _bornTime;
    float _lifeTime;
    float _shrinkTime;
    float _scale;
    // 64 bits: the multiplier triples with every generation of a chain.
    int64_t _multiplier;
    bool _exploded;
    FPoint _position;
    Color _color;
    int _spriteSide;
    EffectsContainer _effects;
};
