// Particle-effect display objects over a small effect library: the end of the
// current effect, reset in place or afresh, an unknown preset, the first draw
// placing the effect at the object's position with y negated, and the updates that
// reach it under a tree a script copies again and again.
#include <gtest/gtest.h>

#include "Flash/FlashLua.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/bindings/FlashParticleEffect.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Particles/EffectPresets.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"

namespace swltest {
namespace {

using LiveEffect = CFlashUnknown<FlashParticleEffect>;

// An effect that lives 0.5 s: one particle, no rebirth.
const char* const kHalfSecondEffect =
    R"(<Effects version="2"><Effect name="Short">
         <ParticleSystem name="s" texture="spark" lifeInitial="0.5" numOfParticles="1"
            needStartDeadCounter="true" deadCountTime="0"/>
       </Effect></Effects>)";

class ParticleEffectObjectTest : public SwlTest {
protected:
    void SetUp() override {
        SwlTest::SetUp();
        const std::string xml = kHalfSecondEffect;
        Write("fx/short.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
        {
            testsupport::ReportRecorder missingTexture;  // "spark" is not there
            ASSERT_TRUE(EffectPresets::Instance().Load("fx/short.xml", "FlashFx"));
        }
        _effect = CreateFlashParticleEffect("Short");
        _hold = boost::intrusive_ptr<IGCRef>(_effect, false);
    }
    void TearDown() override {
        _hold.reset();
        SwlTest::TearDown();
        EffectPresets::Instance().RemoveGroup("FlashFx");
    }

    LiveEffect* _effect = nullptr;
    boost::intrusive_ptr<IGCRef> _hold;
};

TEST_F(ParticleEffectObjectTest, TheEffectEndsAndResetStartsAFreshOneOrRestartsInPlace) {
    EXPECT_EQ(_effect->getEffectName(), "Short");
    EXPECT_TRUE(_effect->needsUpdate());
    ParticleEffect* first = _effect->getCurrentEffect();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(_effect->isEnd());

    // Reset while it runs: the same effect again from its start, no second one.
    _effect->update(0.3f);
    _effect->reset();
    EXPECT_EQ(_effect->getCurrentEffect(), first);
    EXPECT_EQ(_effect->getEffects().GetCount(), 1u);
    _effect->update(0.3f);
    EXPECT_FALSE(_effect->isEnd());  // 0.3 s since the reset

    _effect->update(0.3f);
    EXPECT_TRUE(_effect->isEnd());
    EXPECT_EQ(_effect->getCurrentEffect(), nullptr);
    EXPECT_EQ(_effect->getEffects().GetCount(), 0u);
    _effect->pause();  // nothing to pause
    _effect->continue_();

    _effect->reset();
    ASSERT_NE(_effect->getCurrentEffect(), nullptr);
    EXPECT_FALSE(_effect->isEnd());
    EXPECT_EQ(_effect->getEffects().GetCount(), 1u);

    // A new preset leaves the old effect running to its end.
    _effect->setEffect("Short");
    EXPECT_EQ(_effect->getEffects().GetCount(), 2u);
    _effect->finish();
    _effect->update(1.0f);
    EXPECT_TRUE(_effect->isEnd());
}

TEST_F(ParticleEffectObjectTest, AnUnknownPresetLeavesNoCurrentEffect) {
    testsupport::ReportRecorder reports;
    _effect->setEffect("Nope");
    EXPECT_TRUE(reports.HasMessage("Effect 'Nope' not found!"));
    EXPECT_EQ(_effect->getCurrentEffect(), nullptr);
    EXPECT_TRUE(_effect->isEnd());
    _effect->pause();
    _effect->continue_();
    EXPECT_FALSE(_effect->hitTest(0.0f, 0.0f, nullptr));
    float x1 = 7.0f, y1 = 7.0f, x2 = 7.0f, y2 = 7.0f;
    EXPECT_FALSE(_effect->getBounds(x1, y1, x2, y2, nullptr));
    EXPECT_EQ(x1, 7.0f);
}

TEST_F(ParticleEffectObjectTest, TheFirstDrawPlacesTheEffectAtThePositionWithYNegated) {
    ASSERT_NO_FATAL_FAILURE(testsupport::BindHeadlessDevice(16, 16));
    testsupport::ReportRecorder reports;  // the preset's texture is not there
    _effect->setPosition(100.0f, 50.0f);
    _effect->update(0.25f);
    FlashRender render;
    render.setMatrix(_effect->getMatrix());
    const math::Matrix4 before = Render::device->GetMatrix(MatrixMode::ModelView);
    _effect->draw(render);
    ParticleEffect* current = _effect->getCurrentEffect();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetPosition().x, 100.0f);
    EXPECT_EQ(current->GetPosition().y, -50.0f);
    // Reset at the first draw: a full half second to run from here.
    _effect->update(0.4f);
    EXPECT_FALSE(_effect->isEnd());
    // The renderer's matrix lost the object's translation; the device's is back.
    EXPECT_EQ(render.getMatrix().m[2], 0.0f);
    EXPECT_EQ(render.getMatrix().m[5], 0.0f);
    EXPECT_EQ(Render::device->GetMatrix(MatrixMode::ModelView).m[3][0], before.m[3][0]);
}

// fquery's append gives every element after the first a copy of the object. A
// script that appends the newest copy again and again, with the effect at the
// bottom of a 20-level tree, makes copies of copies; the effect has no prototype,
// so the copies leave it out (reported) and the one effect is all there is to
// update.
TEST_F(ParticleEffectObjectTest, TheEffectKeepsItsUpdatesWhileScriptsCopyCopiesOfItsTree) {
    flashtest::LiveSprite* root = flashtest::NewSprite("root");
    flashtest::SetFlashLuaGlobal("root", flashtest::D(root));
    flashtest::SetFlashLuaGlobal("effect", _effect);
    testsupport::ReportRecorder reports;
    flashtest::RunFlashLua(R"lua(
        local h1, h2 = CreateFlashSprite(), CreateFlashSprite()
        root:Sprite():addChild(h1)
        root:Sprite():addChild(h2)
        local tree = CreateFlashSprite()
        local bottom = tree
        for level = 2, 20 do
            local sprite = CreateFlashSprite()
            bottom:addChild(sprite)
            bottom = sprite
        end
        bottom:addChild(effect)
        for generation = 1, 16 do
            fQuery(h1):add(h2):append(tree)
            tree = h2:getChildAt(h2:getChildrenCount() - 1)
        end
    )lua");
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_TRUE(reports.HasTitle("Assersion failed"));
    EXPECT_EQ(root->getUpdatableCount(), 1);

    FlashUpdateQueue queue;
    root->collectUpdates(queue, 0.6f);
    EXPECT_EQ(queue.size(), 1u);
    queue.run();
    EXPECT_TRUE(_effect->isEnd());
    flashtest::RunFlashLua("root, effect = nil, nil\ncollectgarbage('collect')");
}

}  // namespace
}  // namespace swltest
