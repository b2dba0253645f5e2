// Particle effect: its systems started, stepped and finished together.
#include "Particles/ParticleEffect.h"

ParticleEffect::ParticleEffect(const std::string& group) : group_(group) {}

ParticleEffect::ParticleEffect(const ParticleEffect& o)
    : details::RefCounterBase(),
      RefCounter(o),
      name(o.name),
      atlases(o.atlases),
      posX_(o.posX_),
      posY_(o.posY_),
      time_(o.time_),
      ended_(o.ended_),
      paused_(o.paused_),
      group_(o.group_) {
    // The copy shares atlases and group but clones each system, so its particles run apart from
    // the original's; each clone is re-owned by the copy.
    systems_.reserve(o.systems_.size());
    for (const ParticleSystemPtr& s : o.systems_) {
        ParticleSystemPtr copy = s->Clone();
        copy->SetOwner(this);
        systems_.push_back(copy);
    }
}

void ParticleEffect::AddSystem(const ParticleSystemPtr& system) {
    Assert(system);
    if (!system) {
        return;
    }
    // Ownership lets the system reach this effect's atlases and group.
    system->SetOwner(this);
    systems_.push_back(system);
}

void ParticleEffect::Reset() {
    ended_ = false;
    time_ = 0.0f;
    for (const ParticleSystemPtr& s : systems_) {
        // Each system gets the effect position before its Reset, which spawns particles there; a
        // zero step then starts the systems unless paused.
        s->SetPosition(posX_, posY_);
        s->Reset();
    }
    if (!paused_) {
        Update(0.0f);
    }
}

// ended_ is set only when every system reports ended in the same step; an effect with no systems
// ends on its first unpaused update.
void ParticleEffect::Update(float dt) {
    if (paused_) {
        return;
    }
    time_ += dt;
    bool allEnded = true;
    for (const ParticleSystemPtr& s : systems_) {
        s->Update(dt);
        allEnded = allEnded && s->IsEnded();
    }
    if (allEnded) {
        ended_ = true;
    }
}

void ParticleEffect::Finish() {
    // An empty effect ends at once; otherwise the systems stop emitting and Update sets ended_
    // once all have run out.
    if (systems_.empty()) {
        ended_ = true;
        return;
    }
    for (const ParticleSystemPtr& s : systems_) {
        s->Finish();
    }
}

void ParticleEffect::SetPosition(const FPoint& position) {
    // Systems receive this position only at Reset and Draw.
    posX_ = position.x;
    posY_ = position.y;
}

void ParticleEffect::SetAlpha(float alpha) {
    for (const ParticleSystemPtr& s : systems_) {
        s->SetAlpha(alpha);
    }
}

void ParticleEffect::SetFactors(float a, float b, float c) {
    for (const ParticleSystemPtr& s : systems_) {
        s->SetFactors(a, b, c);
    }
}

void ParticleEffect::Draw(Render::SpriteBatch* batch) {
    for (const ParticleSystemPtr& s : systems_) {
        s->SetPosition(posX_, posY_);
        s->Draw(batch);
    }
}

void ParticleEffect::DrawFaded(Render::SpriteBatch* batch) {
    for (const ParticleSystemPtr& s : systems_) {
        s->SetPosition(posX_, posY_);
        s->DrawFaded(batch);
    }
}
