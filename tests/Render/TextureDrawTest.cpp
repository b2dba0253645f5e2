// Textures bound through the device for drawing: the draw mode their bind selects,
// quads drawn with them, uploads between draws that leave the bound textures alone,
// and texture-coordinate scaling of the current texture.
#include <gtest/gtest.h>

#include <cstring>

#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

using Render::Texture;
using testsupport::DrawFixture;

namespace {

class TextureDrawTest : public DrawFixture {
protected:
    // A loaded 1 x 1 texture of one colour.
    Texture::HardPtr Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        Render::Image image(1, 1);
        image.pixelType = EnginePixelType::RGBA8888;
        image.components = 4;
        image.hasAlpha = true;
        image.data = Render::Image::Allocate(4);
        const uint8_t texel[4] = {r, g, b, a};
        std::memcpy(image.data.get(), texel, 4);
        Texture::HardPtr tex(new Texture());
        tex->SetImage(image);
        tex->SetFilter(Render::TextureFilter::Nearest);
        tex->BeginUse(ResourceLoadMode::Sync);
        textures_.push_back(tex);
        return tex;
    }

    void TearDown() override {
        Device().BindTexture(nullptr, 1, 0);
        Device().BindTexture(nullptr, 0, 0);
        for (const Texture::HardPtr& tex : textures_) {
            tex->EndUse(ResourceLoadMode::Sync);
        }
        textures_.clear();
        DrawFixture::TearDown();
    }

    std::vector<Texture::HardPtr> textures_;
};

class PaddedDrawTexture : public Texture {
public:
    PaddedDrawTexture() {
        _bitmap_width = 100;
        _bitmap_height = 60;
        _rect_width = 128;
        _rect_height = 64;
    }
};

}  // namespace

TEST_F(TextureDrawTest, BindsSelectTheDrawModeAndQuadsDrawWithTheBoundTextures) {
    Device().SetBlendMode(BlendMode::Disable);
    const Texture::HardPtr red = Solid(255, 0, 0, 255);
    const Texture::HardPtr halfAlpha = Solid(0, 0, 255, 128);

    red->Bind(0, 0);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::Standard);
    DrawQuad(0, 0, 10, 10, Color(255, 255, 255, 255));
    ExpectRgb(5, 5, 255, 0, 0);

    // Vertex colour with the texture's alpha, blended over the black background.
    halfAlpha->Bind(0, 2);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::TextureAlpha);
    EXPECT_EQ(Device().GetCurrentTexture(), halfAlpha.get());
    Device().SetBlendMode(BlendMode::Normal);
    DrawQuad(10, 0, 20, 10, Color(0, 255, 0, 255));
    ExpectRgb(15, 5, 0, 128, 0);
    Device().SetBlendMode(BlendMode::Disable);

    // Two textures: the second's alpha multiplies.
    red->Bind(0, 0);
    halfAlpha->Bind(1, 2);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::AlphaMask);

    // Flags 0x10000 bind without touching the mode.
    red->Bind(0, 0x10000);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::AlphaMask);
    red->Bind(0, 0);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::Standard);
}

TEST_F(TextureDrawTest, UploadsBetweenDrawsLeaveTheBoundTextureInPlace) {
    Device().SetBlendMode(BlendMode::Disable);
    const Texture::HardPtr green = Solid(0, 255, 0, 255);
    green->Bind(0, 0);
    // Made after the bind: created on the scratch unit, so channel 0 keeps green.
    const Texture::HardPtr blue = Solid(0, 0, 255, 255);
    Texture blank(4, 4, 77);
    blank.BeginUse(ResourceLoadMode::Sync);
    blank.EndUse(ResourceLoadMode::Sync);
    DrawQuad(0, 0, 10, 10, Color(255, 255, 255, 255));
    ExpectRgb(5, 5, 0, 255, 0);
    EXPECT_EQ(Device().GetCurrentTexture(), green.get());
}

TEST_F(TextureDrawTest, TheCurrentTextureScalesTextureCoordinatesWhenItNeedsTo) {
    FRect rect(0, 10, 0, 10);
    FRect uv(0, 1, 0, 1);
    Device().BindTexture(nullptr, 0, 0);
    Device().TransformCurrentUV(rect, uv);
    EXPECT_FLOAT_EQ(uv.xEnd, 1.0f);

    const Texture::HardPtr plain = Solid(1, 2, 3, 4);
    plain->Bind(0, 0);
    Device().TransformCurrentUV(rect, uv);
    EXPECT_FLOAT_EQ(uv.xEnd, 1.0f);

    PaddedDrawTexture padded;
    Device().SetCurrentTexture(&padded);
    Device().TransformCurrentUV(rect, uv);
    EXPECT_FLOAT_EQ(uv.xEnd, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv.yEnd, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(rect.xEnd, 10.0f);
    Device().SetCurrentTexture(nullptr);
}
