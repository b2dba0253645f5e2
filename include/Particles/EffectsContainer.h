// A list of running particle effects with its own sprite batch: effects are made by
// preset name, stepped together, dropped once they have ended and drawn in one
// batch. Users hold containers by value.
//
// Main thread only. Depends on the particle effect, the effect presets and the
// sprite batch.
#pragma once

#include <list>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Particles/ParticleEffect.h"
#include "Render/SpriteBatch.h"

class EffectsContainer {
public:
    // A reset copy of the preset, appended and returned so that the caller can move,
    // restart or finish it. An unknown name is reported by the presets; nothing is
    // added and the result is null.
    ParticleEffectPtr AddEffect(const std::string& presetName);

    // Steps every effect, then drops those that have ended.
    void Update(float dt);
    // One batch for all effects, begun and ended here; nothing when empty.
    void Draw();
    void DrawFaded();

    void FinishAll();
    // Marks every effect ended; they leave at the next update.
    void KillAll();

    // In the list and not ended.
    bool IsPlaying(const ParticleEffectPtr& effect) const;
    // An ended effect counts until the next update removes it.
    bool IsEmpty() const { return effects_.empty(); }
    size_t GetCount() const { return effects_.size(); }

    void SetAlpha(float alpha);
    void SetFactors(float a, float b, float c);

private:
    template <class DrawOne>
    void DrawAll(DrawOne&& drawOne);

    std::list<ParticleEffectPtr> effects_;
    boost::intrusive_ptr<Render::SpriteBatch> batch_;
};
