// The renderer's engine back end on the real device (a pbuffer, pixels read
// back): blend-mode and refused constants, batch nesting, clip lines, text
// layout with fitting, and the text flag stacks.
#include <gtest/gtest.h>

#include <string>

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/FlashMarkSweep.h"
#include "FreeType/Text.h"
#include "Render/SpriteBatch.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

class FlashEngineRenderTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        device.reset(new FlashEngineRenderDevice(new Render::SpriteBatch));
        render.setDevice(device.get());
    }
    void TearDown() override {
        Render::device->EnableTexturing(true);
        render.setDevice(nullptr);
        device.reset();
        WidgetKit::TearDown();
    }

    // A quad over the whole screen in the colour.
    void FillScreen(const Color& color) {
        const float s = static_cast<float>(kScreenWidth);
        const FPoint corners[4] = {FPoint(0, 0), FPoint(s, 0), FPoint(s, s), FPoint(0, s)};
        render.drawQuad(corners, color, FRect(0, 0, 0, 0));
    }

    // Which halves of the screen a red quad reaches under a vertical clip line
    // through the middle, given in the current space of the renderer.
    std::string KeptHalves(const FlashMatrix& matrix) {
        Render::device->Clear(kBlack);
        Render::device->EnableTexturing(false);
        render.setMatrix(matrix);
        render.beginBatch();
        render.pushClipLine(64, 0, 64, 128);
        FillScreen(kRed);
        render.popClipLine();
        render.endBatch();
        std::string kept;
        kept += HasColor(32, 64, kRed) ? "left" : "";
        kept += HasColor(96, 64, kRed) ? "right" : "";
        return kept;
    }

    std::unique_ptr<FlashEngineRenderDevice> device;
    FlashRender render;
};

TEST_F(FlashEngineRenderTest, BlendConstantsSelectEngineModes) {
    struct Case {
        intptr_t value;
        BlendMode mode;
    };
    const Case cases[] = {{0, BlendMode::Normal}, {1, BlendMode::Add}, {2, BlendMode::Multiply}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Render::device->SetBlendMode(BlendMode::Disable);
        device->setEnumConstant(render, FlashRender::kBlendModeConstantId, c.value);
        EXPECT_EQ(Render::device->GetBlendMode(), c.mode);
    }
}

TEST_F(FlashEngineRenderTest, RefusedConstantsReportTheirChecksAndChangeNothing) {
    Render::device->SetBlendMode(BlendMode::Multiply);
    Render::Texture* texture = reinterpret_cast<Render::Texture*>(intptr_t(0x1000));
    device->setTextureConstant(render, FlashRender::kTextureConstantId, intptr_t(texture));
    unsigned char bytes[64] = {};
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"invalid blend mode", [&] { device->setEnumConstant(render, 2, 3); }},
        {"invalid enum constant", [&] { device->setEnumConstant(render, 1, 0); }},
        {"shader not supported", [&] { device->setShaderConstant(render, 2, 0); }},
        {"not supported", [&] { device->setConstantType3(render, 2, 0); }},
        {"not supported", [&] { device->setConstantType5(render, 2, bytes); }},
        {"not supported", [&] { device->setConstantType6(render, 2, bytes); }},
        {"not supported", [&] { device->setConstantType7(render, 2, bytes); }},
        {"invalid texture bind", [&] { device->setTextureConstant(render, 2, 0x2000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testsupport::ReportRecorder reports;
        c.call();
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, c.message);
        EXPECT_EQ(Render::device->GetBlendMode(), BlendMode::Multiply);
        EXPECT_EQ(device->getCurrentTexture(), texture);
    }
    // A null texture keeps the current one.
    device->setTextureConstant(render, FlashRender::kTextureConstantId, 0);
    EXPECT_EQ(device->getCurrentTexture(), texture);
}

TEST_F(FlashEngineRenderTest, NestedBatchesBeginAndEndTheSpriteBatchOnce) {
    Render::SpriteBatch* batch = device->getSpriteBatch();
    render.beginBatch();
    EXPECT_TRUE(batch->IsBegun());
    // A second Begin on the batch would be reported as a failed check.
    render.beginBatch();
    EXPECT_EQ(device->getBatchDepth(), 2);
    render.endBatch();
    EXPECT_TRUE(batch->IsBegun());
    render.endBatch();
    EXPECT_FALSE(batch->IsBegun());
    EXPECT_EQ(device->getBatchDepth(), 0);
}

TEST_F(FlashEngineRenderTest, ClipLinesKeepTheirSidePlainAndMirrored) {
    const std::string plain = KeptHalves(FlashMatrix());
    ASSERT_TRUE(plain == "left" || plain == "right") << plain;
    // Mirrored about the middle, the line lands on itself reversed; the side it
    // keeps in its own space is the other half of the screen.
    const std::string mirrored = KeptHalves(FlashMatrix(-1, 0, 128, 0, 1, 0));
    EXPECT_EQ(mirrored, plain == "left" ? "right" : "left");
    // After the pop nothing is clipped.
    Render::device->Clear(kBlack);
    render.setMatrix(FlashMatrix());
    render.beginBatch();
    render.pushClipLine(200, 0, 200, 128);
    render.popClipLine();
    FillScreen(kGreen);
    render.endBatch();
    EXPECT_TRUE(HasColor(32, 64, kGreen));
    EXPECT_TRUE(HasColor(96, 64, kGreen));
}

TEST_F(FlashEngineRenderTest, FittingShrinksAWideTextUntilItFits) {
    AddText("warm", "x");
    FlashTextParams params;
    params.style.face = kFontStyle;
    params.style.size = 40.0f;
    params.text = "WWWWWWWW";
    params.width = 60.0f;
    params.height = 100.0f;
    params.fit = true;
    freetype::Text* layout = device->getTextLayout(params);
    ASSERT_NE(layout, nullptr);
    const float fitted = params.style.size;
    EXPECT_LT(fitted, 40.0f);
    EXPECT_LE(layout->Measure(params.width).width, 60.0f);
    // One step larger does not fit.
    FlashTextParams larger = params;
    larger.style.size = fitted + 1.0f;
    larger.fit = false;
    EXPECT_GT(device->getTextLayout(larger)->Measure(60.0f).width, 60.0f);
    // The box was given to the layout.
    EXPECT_EQ(layout->GetRight(), 60.0f);
    EXPECT_EQ(layout->GetBottom(), 100.0f);

    // Without fitting the size stays; a box that nothing fits ends at one step.
    FlashTextParams plain = params;
    plain.style.size = 40.0f;
    plain.fit = false;
    device->getTextLayout(plain);
    EXPECT_EQ(plain.style.size, 40.0f);
    FlashTextParams none = params;
    none.style.size = 40.0f;
    none.width = 0.0f;
    none.height = 0.0f;
    ASSERT_NE(device->getTextLayout(none), nullptr);
    EXPECT_EQ(none.style.size, 1.0f);
}

TEST_F(FlashEngineRenderTest, TheCacheFlagAttachesOneRenderCache) {
    AddText("warm", "x");
    FlashTextParams params;
    params.style.face = kFontStyle;
    params.text = "cached";
    params.width = 100.0f;
    params.height = 20.0f;
    params.cache = true;
    freetype::Text* layout = device->getTextLayout(params);
    ASSERT_NE(layout, nullptr);
    freetype::CTextRenderCache* cache = layout->GetRenderCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(device->getTextLayout(params)->GetRenderCache(), cache);
}

TEST(FlashTextFlagsTest, TheStacksAnswerTheirTopsAndTheirDefaults) {
    EXPECT_TRUE(IsTextPixelSnapEnabled());
    EXPECT_FALSE(IsSeparateTextEffectsEnabled());
    PushTextPixelSnap(false);
    EXPECT_FALSE(IsTextPixelSnapEnabled());
    PushTextPixelSnap(true);
    EXPECT_TRUE(IsTextPixelSnapEnabled());
    PopTextPixelSnap();
    EXPECT_FALSE(IsTextPixelSnapEnabled());
    PopTextPixelSnap();
    EXPECT_TRUE(IsTextPixelSnapEnabled());
    // Popping an empty stack does nothing.
    PopTextPixelSnap();
    EXPECT_TRUE(IsTextPixelSnapEnabled());

    PushSeparateTextEffects(true);
    EXPECT_TRUE(IsSeparateTextEffectsEnabled());
    PushSeparateTextEffects(false);
    EXPECT_FALSE(IsSeparateTextEffectsEnabled());
    PopSeparateTextEffects();
    EXPECT_TRUE(IsSeparateTextEffectsEnabled());
    PopSeparateTextEffects();
    EXPECT_FALSE(IsSeparateTextEffectsEnabled());
    PopSeparateTextEffects();
    EXPECT_FALSE(IsSeparateTextEffectsEnabled());
}

}  // namespace
