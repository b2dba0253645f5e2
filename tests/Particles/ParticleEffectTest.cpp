/*
 * Checks how a ParticleEffect drives the systems added to it. Reset places them at the effect's
 * position and starts them with a zero step, and Update advances them unless the effect is paused.
 * After Finish, the effect ends once every system has ended, and an effect with no systems ends at
 * its first unpaused Reset or Update. Copies clone their systems into new ones owned by the copy,
 * and SetAlpha reaches each system.
 */
#include <gtest/gtest.h>

#include "Particles/ParticleEffect.h"
#include "Particles/ParticleSystem.h"

namespace {

// A system of one particle born at once with a life of one second.
ParticleSystemPtr OneParticle(float bornTime = 0.0f) {
    ParticleSystemPtr sys(new ParticleSystem);
    sys->equalCreateTime = true;
    sys->life = 1.0f;
    sys->bornTime = bornTime;
    return sys;
}

// While paused, neither Reset nor Update can end an empty effect. The first unpaused Update does,
// even one of zero seconds, and Finish ends an effect that was never reset.
TEST(ParticleEffect, WithoutSystemsItEndsAtItsFirstUnpausedResetOrUpdate) {
    ParticleEffect effect("group");
    effect.Pause();
    effect.Reset();
    EXPECT_FALSE(effect.IsEnded());
    effect.Update(0.1f);  // paused: nothing
    EXPECT_FALSE(effect.IsEnded());
    effect.Unpause();
    effect.Update(0.0f);
    EXPECT_TRUE(effect.IsEnded());
    effect.Reset();
    EXPECT_TRUE(effect.IsEnded());

    ParticleEffect finished("group");
    finished.Finish();
    EXPECT_TRUE(finished.IsEnded());
}

TEST(ParticleEffect, ResetStartsSystemsAtTheEffectsPositionWithAZeroStep) {
    ParticleEffect effect("group");
    effect.AddSystem(OneParticle());
    effect.AddSystem(OneParticle(0.5f));
    EXPECT_EQ(effect.GetSystems()[0]->GetOwner(), &effect);
    effect.SetPosition(FPoint(3.0f, 4.0f));
    effect.Reset();
    EXPECT_FALSE(effect.GetSystems()[0]->IsWaiting());  // born at 0: started
    EXPECT_TRUE(effect.GetSystems()[1]->IsWaiting());
    EXPECT_EQ(effect.GetSystems()[0]->GetParticles()[0].basePosition, FPoint(3.0f, 4.0f));
    // Reset's step is zero, so the clock stays at 0 even though the first system has already
    // started.
    EXPECT_EQ(effect.GetTime(), 0.0f);

    // Paused: the systems restart but take no step.
    effect.Pause();
    effect.Reset();
    EXPECT_TRUE(effect.GetSystems()[0]->IsWaiting());
    EXPECT_FALSE(effect.IsEnded());
    effect.Update(1.0f);
    EXPECT_EQ(effect.GetTime(), 0.0f);
    EXPECT_TRUE(effect.GetSystems()[0]->IsWaiting());
}

TEST(ParticleEffect, FinishEndsTheEffectOnceEverySystemHasEnded) {
    ParticleEffect effect("group");
    effect.AddSystem(OneParticle());
    effect.AddSystem(OneParticle());
    effect.GetSystems()[1]->life = 2.0f;
    effect.Reset();
    effect.Update(0.5f);
    effect.Finish();
    effect.Update(0.6f);  // the first system's particle has died
    EXPECT_TRUE(effect.GetSystems()[0]->IsEnded());
    EXPECT_FALSE(effect.IsEnded());
    // Ages are now 1.1 and the second system's life is 2. This step takes them to 2.1, past its
    // life, and after Finish there is no rebirth, so the effect ends. Its time is the sum 0.5 +
    // 0.6 + 1.0.
    effect.Update(1.0f);
    EXPECT_TRUE(effect.IsEnded());
    EXPECT_NEAR(effect.GetTime(), 2.1f, 1e-5f);
    // A reset plays an ended effect again.
    effect.Reset();
    EXPECT_FALSE(effect.IsEnded());
}

TEST(ParticleEffect, ACopyClonesItsSystemsAndOwnsThem) {
    ParticleEffect preset("effects");
    preset.name = "Explosion";
    preset.AddSystem(OneParticle());
    preset.SetPosition(FPoint(1.0f, 2.0f));
    const size_t before = ParticleSystem::GetTotalMemoryInUse();
    {
        ParticleEffectPtr copy(new ParticleEffect(preset));
        EXPECT_EQ(copy->name, "Explosion");
        EXPECT_EQ(copy->GetGroup(), "effects");
        EXPECT_EQ(copy->GetPosition(), FPoint(1.0f, 2.0f));
        ASSERT_EQ(copy->GetSystems().size(), 1u);
        EXPECT_NE(copy->GetSystems()[0], preset.GetSystems()[0]);
        EXPECT_EQ(copy->GetSystems()[0]->GetOwner(), copy.get());
        // The clone adds its own size to the shared total, and leaving the scope destroys the copy
        // with its clone, bringing the total back.
        EXPECT_GT(ParticleSystem::GetTotalMemoryInUse(), before);
        copy->Reset();
        copy->Update(0.5f);
        // The preset itself was never started.
        EXPECT_TRUE(preset.GetSystems()[0]->GetParticles().empty());
    }
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), before);
}

TEST(ParticleEffect, AlphaReachesEverySystem) {
    ParticleEffect effect("group");
    effect.AddSystem(OneParticle());
    effect.AddSystem(OneParticle());
    effect.SetAlpha(0.25f);
    for (const ParticleSystemPtr& s : effect.GetSystems()) {
        EXPECT_EQ(s->GetAlpha(), 0.25f);
    }
}

}  // namespace
