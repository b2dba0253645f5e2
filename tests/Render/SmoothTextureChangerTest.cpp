// The smooth texture changer: the queue of faces, the cross-fade timeline and the
// order and opacity in which the two faces of a fade are drawn.
#include <gtest/gtest.h>

#include "AtlasFixtures.h"
#include "Render/RenderFunc.h"
#include "SmoothTextureChanger.h"
#include "Support/ReportRecorder.h"

using Render::Texture;

namespace {

std::vector<Texture*> Queued(const SmoothTextureChanger& changer) {
    std::vector<Texture*> textures;
    for (const SmoothTextureChanger::Item& item : changer.GetQueue()) {
        textures.push_back(item.texture);
    }
    return textures;
}

}  // namespace

TEST(SmoothTextureChanger, RequestsQueueFacesAndDropThoseAfterARepeatedOne) {
    Texture a, b, c;
    SmoothTextureChanger changer(&a);
    changer.ChangeTo(&a);
    EXPECT_FALSE(changer.IsFading());

    changer.ChangeTo(&b);
    // Back to the face being left: a fade back is queued.
    changer.ChangeTo(&a);
    EXPECT_EQ(Queued(changer), (std::vector<Texture*>{&b, &a}));
    changer.ChangeTo(&c);
    changer.ChangeTo(&b);
    EXPECT_EQ(Queued(changer), (std::vector<Texture*>{&b}));
    changer.ChangeTo(&c);
    changer.ChangeTo(&c);
    EXPECT_EQ(Queued(changer), (std::vector<Texture*>{&b, &c}));
}

TEST(SmoothTextureChanger, CaptionedFacesQueueAndTheCurrentCaptionChangesAtOnce) {
    Texture a, b;
    SmoothTextureChanger changer(&a);
    Render::Text* caption = nullptr;  // only its identity matters here
    // A captioned request for the face already shown while idle does nothing ...
    changer.ChangeToItem(&a, caption, IPoint(1, 2));
    EXPECT_FALSE(changer.IsFading());
    // ... but one without a texture is always queued, with its caption.
    changer.ChangeToItem(nullptr, caption, IPoint(3, 4));
    ASSERT_EQ(changer.GetQueue().size(), 1u);
    EXPECT_TRUE(changer.GetQueue().front().hasCaption);
    EXPECT_EQ(changer.GetQueue().front().offset, IPoint(3, 4));
    // A captioned request for a waiting face drops it and what follows it.
    changer.ChangeTo(&b);
    changer.ChangeToItem(&b, caption, IPoint(5, 6));
    ASSERT_EQ(changer.GetQueue().size(), 2u);
    EXPECT_TRUE(changer.GetQueue().back().hasCaption);

    // SetCurrentItem gives the current face its caption without a fade.
    changer.SetCurrentItem(caption, IPoint(7, 8));
    EXPECT_TRUE(changer.GetCurrentItem().hasCaption);
    EXPECT_EQ(changer.GetCurrentItem().offset, IPoint(7, 8));
    EXPECT_EQ(changer.GetCurrentItem().texture, &a);
    EXPECT_EQ(changer.GetQueue().size(), 2u);
}

TEST(SmoothTextureChanger, CrossFadeTimeline) {
    Texture a, b, c;
    SmoothTextureChanger changer(&a);
    testsupport::ReportRecorder rec;
    changer.Update(0.1f);
    EXPECT_EQ(changer.GetCurrentShare(), 1.0f);

    changer.ChangeTo(&b);
    changer.Update(0.1f);
    EXPECT_NEAR(changer.GetCurrentShare(), 0.3f, 1e-6);
    EXPECT_EQ(changer.GetCurrentItem().texture, &a);
    changer.Update(0.1f);
    EXPECT_EQ(changer.GetCurrentItem().texture, &b);
    EXPECT_EQ(changer.GetCurrentShare(), 1.0f);
    EXPECT_FALSE(changer.IsFading());

    // Queued faces follow one another, one per fade of 1/7 s.
    changer.ChangeTo(&c);
    changer.ChangeTo(&a);
    changer.Update(0.15f);
    EXPECT_EQ(changer.GetCurrentItem().texture, &c);
    EXPECT_EQ(Queued(changer), (std::vector<Texture*>{&a}));
    changer.Update(0.07f);
    EXPECT_EQ(changer.GetCurrentItem().texture, &c);
    changer.Update(0.08f);
    EXPECT_EQ(changer.GetCurrentItem().texture, &a);
    EXPECT_EQ(rec.Count(), 0);

    // A negative step is reported and raises the share.
    changer.ChangeTo(&b);
    changer.Update(0.05f);
    changer.Update(-0.05f);
    EXPECT_TRUE(rec.HasMessage("dt >= 0"));
    EXPECT_NEAR(changer.GetCurrentShare(), 1.0f, 1e-6);
}

class SmoothTextureChangerDrawTest : public atlastest::FileDrawingTest {
protected:
    Texture::HardPtr Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        Texture::HardPtr tex = atlastest::MakeTexture(8, 8, [=](int, int) {
            return std::vector<uint8_t>{r, g, b, a};
        });
        tex->BeginUse(ResourceLoadMode::Sync);
        textures_.push_back(tex);
        return tex;
    }
    void TearDown() override {
        for (const Texture::HardPtr& tex : textures_) {
            tex->EndUse(ResourceLoadMode::Sync);
        }
        atlastest::FileDrawingTest::TearDown();
    }
    // Draws the changer at (0, 0) over black and returns the red and green there.
    std::pair<int, int> DrawnAt(SmoothTextureChanger& changer) {
        Background(Color(0, 0, 0, 255));
        changer.Draw(IPoint(0, 0));
        EXPECT_EQ(Render::GetColorStackSize(), 0u);
        const testsupport::Rgba p = Pixel(4, 4);
        return {p.r, p.g};
    }

    std::vector<Texture::HardPtr> textures_;
};

TEST_F(SmoothTextureChangerDrawTest, TheIncomingFaceFadesInOverTheOutgoingOneThenUnder) {
    const Texture::HardPtr red = Solid(255, 0, 0, 255);
    const Texture::HardPtr clear = Solid(0, 255, 0, 0);
    const Texture::HardPtr green = Solid(0, 255, 0, 255);

    SmoothTextureChanger changer(red.get());
    EXPECT_EQ(DrawnAt(changer).first, 255);
    changer.SetAlpha(0.5f);
    EXPECT_NEAR(DrawnAt(changer).first, 128, 2);
    changer.SetAlpha(1.0f);

    // First half (share 0.5625): the current face at full opacity, the incoming one
    // over it. An invisible incoming face leaves the current one untouched.
    changer.ChangeTo(clear.get());
    changer.Update(0.0625f);
    ASSERT_EQ(changer.GetCurrentShare(), 0.5625f);
    EXPECT_EQ(DrawnAt(changer).first, 255);
    // Second half (share 0.453125): the incoming face below, the current one fading
    // out over it.
    changer.Update(0.015625f);
    ASSERT_EQ(changer.GetCurrentShare(), 0.453125f);
    EXPECT_NEAR(DrawnAt(changer).first, 116, 2);

    // Two opaque faces mix by the share.
    SmoothTextureChanger fade(red.get());
    fade.ChangeTo(green.get());
    fade.Update(0.0625f);
    const std::pair<int, int> mixed = DrawnAt(fade);
    EXPECT_NEAR(mixed.first, 143, 2);
    EXPECT_NEAR(mixed.second, 112, 2);
}
