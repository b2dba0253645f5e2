// FlashParticleEffect: a leaf of the display list that shows particle effects.
//
// The object owns a container of effects: every effect it has started and that has
// not ended, updated and drawn with it, and one current effect, started from the
// object's preset name. The current effect is placed at the object's position (y
// negated: particle space points up) and restarted there at the object's first
// draw; later it follows the object. Effects draw under the parent's matrix times
// the object's rotation, scale and shear, coloured by the renderer's colour. The
// object takes per-frame updates, catches no hits and has no bounds. Destroying it
// kills its effects. Scripts make it through CreateFlashParticleEffect.
// Main thread only. Depends on FlashDisplayObject, the object model, the renderer,
// the render device and the particle effects container.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/IFlashParticleEffect.h"
#include "Particles/EffectsContainer.h"

class FlashParticleEffect : public FlashDisplayObject<IFlashParticleEffect> {
public:
    // Display object, particle effect.
    static constexpr int32_t kInterfaceIds[] = {IFlashDisplayObject::kInterfaceId,
                                                IFlashParticleEffect::kInterfaceId, 0};

    FlashParticleEffect() = default;
    ~FlashParticleEffect() override;

    // IFlashParticleEffect. isEnd drops a current effect that no longer plays;
    // reset restarts a playing one in place and otherwise starts a new one.
    bool isEnd() override;
    void reset() override;
    void finish() override;
    void pause() override;
    void continue_() override;

    // Starts a new current effect of the preset (the previous one runs on to its
    // end); an unknown preset is reported and leaves no current effect.
    void setEffect(const std::string& name);
    const std::string& getEffectName() const { return _effectName; }
    // Null when there is none.
    ParticleEffect* getCurrentEffect() const { return _current.get(); }
    const EffectsContainer& getEffects() const { return _effects; }

    void update(float dt) override;
    bool needsUpdate() const override { return true; }
    void draw(FlashRender& render) override;
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    // False: an effect has no bounds (the outputs stay as they were).
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;

private:
    EffectsContainer _effects;
    ParticleEffectPtr _current;
    std::string _effectName;
    bool _started = false;
};

// A new object registered with the collector, playing the preset (setEffect); the
// caller holds one reference.
CFlashUnknown<FlashParticleEffect>* CreateFlashParticleEffect(const std::string& name);
