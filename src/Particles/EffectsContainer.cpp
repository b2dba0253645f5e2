// Effects container: running effects stepped, pruned and drawn in one batch.
#include "Particles/EffectsContainer.h"

#include <algorithm>

#include "Particles/EffectPresets.h"
#include "Render/SpriteBatch.h"

// An empty pointer from an unknown preset is returned to the caller but never stored.
ParticleEffectPtr EffectsContainer::AddEffect(const std::string& presetName) {
    ParticleEffectPtr effect = EffectPresets::Instance().CreateEffect(presetName);
    if (effect) {
        effects_.push_back(effect);
    }
    return effect;
}

// Every effect is stepped first, and only then are the ended ones removed, so an effect that ends
// during this step is gone before the next draw.
void EffectsContainer::Update(float dt) {
    for (const ParticleEffectPtr& e : effects_) {
        e->Update(dt);
    }
    effects_.remove_if([](const ParticleEffectPtr& e) { return e->IsEnded(); });
}

template <class DrawOne>
void EffectsContainer::DrawAll(DrawOne&& drawOne) {
    if (effects_.empty()) {
        return;
    }
    // The batch is created on the first draw that has effects. One Begin/End pair in InOrder mode
    // draws all effects in list order.
    if (!batch_) {
        batch_ = new Render::SpriteBatch();
    }
    batch_->Begin(Render::SpriteSortMode::InOrder, 0);
    for (const ParticleEffectPtr& e : effects_) {
        drawOne(*e, batch_.get());
    }
    batch_->End();
}

void EffectsContainer::Draw() {
    DrawAll([](ParticleEffect& e, Render::SpriteBatch* b) { e.Draw(b); });
}

void EffectsContainer::DrawFaded() {
    DrawAll([](ParticleEffect& e, Render::SpriteBatch* b) { e.DrawFaded(b); });
}

void EffectsContainer::FinishAll() {
    for (const ParticleEffectPtr& e : effects_) {
        e->Finish();
    }
}

void EffectsContainer::KillAll() {
    for (const ParticleEffectPtr& e : effects_) {
        e->Kill();
    }
}

// An ended effect counts as not playing even while it stays in the list until the next Update.
bool EffectsContainer::IsPlaying(const ParticleEffectPtr& effect) const {
    if (!effect || effect->IsEnded()) {
        return false;
    }
    return std::find(effects_.begin(), effects_.end(), effect) != effects_.end();
}

void EffectsContainer::SetAlpha(float alpha) {
    for (const ParticleEffectPtr& e : effects_) {
        e->SetAlpha(alpha);
    }
}

void EffectsContainer::SetFactors(float a, float b, float c) {
    for (const ParticleEffectPtr& e : effects_) {
        e->SetFactors(a, b, c);
    }
}
