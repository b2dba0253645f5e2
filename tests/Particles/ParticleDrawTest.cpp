// Particles drawn through a sprite batch on the real render device, bound to a
// 64 x 64 pbuffer whose pixels are the drawing coordinates; pixels read back.
#include <gtest/gtest.h>

#include "Core/Resource.h"
#include "Particles/ParticleEffect.h"
#include "Particles/ParticleSystem.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "ParticleKeys.h"

namespace {

using particletest::Flat;

class ParticleDrawTest : public testsupport::DrawFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawFixture::SetUp());
        Device().Clear(Color(0, 0, 0, 255));
        texture_.reset(new Render::Texture(4, 4, 255));  // opaque white
    }
    void TearDown() override {
        texture_.reset();
        Render::SpriteBatch::ReleaseSharedResources();
        DrawFixture::TearDown();
    }

    // A system of particles born at once and never dying, each a 6 x 6 quad of
    // colour (200, 100, 50) centred on the emitter.
    ParticleSystemPtr Square(float x, float y) {
        ParticleSystemPtr sys(new ParticleSystem);
        sys->equalCreateTime = true;
        sys->life = 100.0f;
        sys->texture = texture_.get();
        sys->curves[PARAM_SIZE].keys = Flat(3.0f);
        sys->curves[PARAM_RED].keys = Flat(200.0f);
        sys->curves[PARAM_GREEN].keys = Flat(100.0f);
        sys->curves[PARAM_BLUE].keys = Flat(50.0f);
        sys->curves[PARAM_ALPHA].keys = Flat(255.0f);
        sys->SetPosition(x, y);
        return sys;
    }

    boost::intrusive_ptr<Render::Texture> texture_;
};

TEST_F(ParticleDrawTest, ParticlesAreDrawnWhereTheyLiveInTheirColour) {
    texture_->BeginUse(ResourceLoadMode::Sync);
    ParticleSystemPtr sys = Square(20.0f, 30.0f);
    sys->Reset();
    sys->Update(0.5f);
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    sys->Draw(&batch);
    EXPECT_EQ(batch.GetQueuedCount(), 1u);
    batch.End();
    ExpectRgb(20, 30, 200, 100, 50);
    ExpectRgb(18, 28, 200, 100, 50);
    ExpectRgb(16, 30, 0, 0, 0);
    ExpectRgb(20, 34, 0, 0, 0);
    texture_->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ParticleDrawTest, FadedDrawingAndAdditiveBlending) {
    texture_->BeginUse(ResourceLoadMode::Sync);
    Device().Clear(Color(0, 0, 100, 255));
    ParticleSystemPtr faded = Square(10.0f, 10.0f);
    faded->SetAlpha(0.5f);
    ParticleSystemPtr added = Square(40.0f, 40.0f);
    added->additive = true;
    faded->Reset();
    added->Reset();
    faded->Update(0.1f);
    added->Update(0.1f);
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    faded->DrawFaded(&batch);
    added->Draw(&batch);
    batch.End();
    // Half over the blue background; the additive one adds its colour to it.
    ExpectRgb(10, 10, 100, 50, 75);
    ExpectRgb(40, 40, 200, 100, 150);
    texture_->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ParticleDrawTest, ATextureDrawnBeforeItsUseIsLoadedThenAndDrawn) {
    ParticleSystemPtr sys = Square(20.0f, 20.0f);
    sys->Reset();
    sys->Update(0.1f);
    ASSERT_FALSE(texture_->IsLoaded());
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    sys->Draw(&batch);
    batch.End();
    EXPECT_TRUE(texture_->IsLoaded());
    EXPECT_EQ(texture_->GetUseCount(), 1);
    ExpectRgb(20, 20, 200, 100, 50);
    texture_->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutBatchTextureOrStart) {
    ParticleSystemPtr sys = Square(20.0f, 20.0f);
    sys->bornTime = 1.0f;
    sys->Reset();
    sys->Update(0.1f);
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    sys->Draw(&batch);  // not started yet
    sys->Update(1.0f);
    sys->texture = nullptr;
    sys->Draw(&batch);  // no texture
    EXPECT_EQ(batch.GetQueuedCount(), 0u);
    {
        testsupport::ReportRecorder rec;
        sys->Draw(nullptr);
        EXPECT_TRUE(rec.HasMessage("!!batch"));
    }
    batch.End();
}

TEST_F(ParticleDrawTest, AnEffectDrawsItsSystemsAtItsPosition) {
    texture_->BeginUse(ResourceLoadMode::Sync);
    ParticleEffect effect("group");
    effect.AddSystem(Square(0.0f, 0.0f));
    ParticleSystemPtr late = Square(0.0f, 0.0f);
    late->particleCount = 2;
    late->startTime = 2.0f;  // the second particle is born at 1.0
    late->curves[PARAM_RED].keys = Flat(0.0f);
    effect.AddSystem(late);
    effect.SetPosition(FPoint(10.0f, 10.0f));
    effect.Reset();
    effect.SetPosition(FPoint(50.0f, 50.0f));
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    effect.Draw(&batch);  // hands (50, 50) to the systems
    effect.Update(1.5f);
    effect.Draw(&batch);
    batch.End();
    // Born particles stay where they were born; the late one is born at the new place.
    ExpectRgb(10, 10, 0, 100, 50);
    ExpectRgb(50, 50, 0, 100, 50);
    EXPECT_EQ(late->GetParticles()[1].basePosition, FPoint(50.0f, 50.0f));
    texture_->EndUse(ResourceLoadMode::Sync);
}

}  // namespace
