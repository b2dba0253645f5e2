// The blast's timeline and size.
#include "Blast.h"

Blast::Blast(const FPoint& position, float bornTime, float lifeTime, const Color& color,
             int64_t multiplier, int spriteSide)
    : _time(0.0f),
      _bornTime(bornTime),
      _lifeTime(lifeTime),
      _shrinkTime(bornTime * 0.5f),
      _scale(0.0f),
      _multiplier(multiplier),
      _exploded(false),
      _position(position),
      _color(color),
      _spriteSide(spriteSide) {}

void Blast::Update(float dt) {
    _time += dt;
    if (!_exploded) {
        const float t = _time;
        if (t < _bornTime) {
            _scale += dt * 3.0f / _bornTime;
        } else if (t > _bornTime + _lifeTime + _shrinkTime) {
            Explode();
        } else if (t > _bornTime + _lifeTime) {
            // Reached only with a positive born time: with 0 the explosion comes first.
            _scale -= dt * 2.0f / _bornTime;
        }
    }
    _effects.Update(dt);
}

void Blast::Explode() {
    _exploded = true;
    // A missing preset has been reported; the blast then leaves without it.
    if (ParticleEffectPtr explosion = _effects.AddEffect("Explosion")) {
        explosion->SetPosition(_position);
        explosion->Reset();
    }
}

float Blast::GetRadius() const {
    return static_cast<float>(_spriteSide) * 0.5f * _scale;
}
