// The device's render state on Mesa: default states after binding, the blend-mode
// table over a known background, the cached flags, stencil tables, clearing and
// the draw-mode choice of texture binds.
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/ResourceManager.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "Support/HeadlessGL.h"

namespace {

using testsupport::DrawFixture;

// The fixture adds nothing of its own, so every test here runs on the window, device and helpers
// that DrawFixture sets up and tears down.
class RenderStateTest : public DrawFixture {};

// Nothing is changed before the checks, so each expectation is the state that binding the device
// leaves behind.
TEST_F(RenderStateTest, BindingEndsWithTheDefaultStates) {
    EXPECT_EQ(Device().GetBlendMode(), BlendMode::Normal);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    // The alpha channel is blended with its own factor pair, different from the colour pair, so
    // these two checks cover the separate alpha function.
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_SRC_ALPHA), GL_ONE_MINUS_DST_ALPHA);
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_DST_ALPHA), GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Every mode has its program, and the plain textured one draws at once.
    for (int i = 0; i < static_cast<int>(Render::BuiltInProgram::Count); ++i) {
        // The loop casts each index back to the enum, which holds only while the program kinds run
        // contiguously from zero up to Count.
        auto* program =
            Render::RenderDeviceGLES2::GetBuiltInProgram(static_cast<Render::BuiltInProgram>(i));
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->GetHandle(), 0u);
    }
}

// Blending a colour of alpha 128 over a known background in each mode.
TEST_F(RenderStateTest, BlendModeTableOverAKnownBackground) {
    const Color bg(100, 150, 200);
    const Color src(200, 100, 50, 128);
    // 128 / 255 is about 0.502, the weight that the source gets in the blending modes.
    const float a = 128.0f / 255.0f;
    struct Case {
        BlendMode mode;
        float r, g, b;
    };
    // One channel of source-over: over(200, 100) = 200 * 0.502 + 100 * 0.498, about 150.2, which
    // the check rounds to 150.
    auto over = [&](float s, float d) { return s * a + d * (1 - a); };
    const Case cases[] = {
        {BlendMode::Disable, 200, 100, 50},
        {BlendMode::Normal, over(200, 100), over(100, 150), over(50, 200)},
        {BlendMode::Multiply, 200 * 100 / 255.0f, 100 * 150 / 255.0f, 50 * 200 / 255.0f},
        {BlendMode::Add, std::min(255.0f, 200 * a + 100), 100 * a + 150,
         std::min(255.0f, 50 * a + 200)},
        {BlendMode::Copy, 200, 100, 50},
        {BlendMode::Darken, 100 * (1 - 200 / 255.0f), 150 * (1 - 100 / 255.0f),
         200 * (1 - 50 / 255.0f)},
        {BlendMode::ReverseSubtract, 0, 150 - 100, 200 - 50},
        {BlendMode::Premultiplied, 200 + 100 * (1 - a) > 255 ? 255 : 200 + 100 * (1 - a),
         100 + 150 * (1 - a), 50 + 200 * (1 - a)},
    };
    // With texturing off, the quad's colour alone is the blend source.
    Device().EnableTexturing(false);
    for (const Case& c : cases) {
        // The trace prints the mode as its integer value, so a failure names the case.
        SCOPED_TRACE(static_cast<int>(c.mode));
        Device().SetBlendMode(c.mode);
        // The background is painted again for each case, so every mode blends over the same colour
        // and not over the previous case's result.
        Background(bg);
        DrawQuad(0, 0, 64, 64, src);
        // Adding 0.5 before truncating rounds to the nearest value: Multiply red is 78.4, which
        // gives 78, and Premultiplied red is 249.8, which gives 250 and stays under the 255 cap.
        ExpectRgb(30, 30, static_cast<int>(c.r + 0.5f), static_cast<int>(c.g + 0.5f),
                  static_cast<int>(c.b + 0.5f));
    }
}

TEST_F(RenderStateTest, CachedFlagsChangeGLOnlyWhenTheValueChanges) {
    Device().SetBlendMode(BlendMode::Disable);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    Device().SetBlendMode(BlendMode::Add);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_DST_RGB), GL_ONE);
    // The same mode again leaves GL alone, even where GL was changed behind its back.
    glBlendFunc(GL_ONE, GL_ZERO);
    Device().SetBlendMode(BlendMode::Add);
    // GL_ZERO is still there, which shows that the repeated Add was skipped by the cache.
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_DST_RGB), GL_ZERO);
    Device().SetBlendMode(BlendMode::ReverseSubtract);
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
    Device().SetBlendMode(BlendMode::Normal);
    EXPECT_EQ(testsupport::GlInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    {
        testsupport::ReportRecorder rec;
        // An unknown value is reported with the message "false", yet it is stored as the current
        // mode while GL keeps the factors that Normal set.
        Device().SetBlendMode(static_cast<BlendMode>(8));
        EXPECT_TRUE(rec.HasMessage("false"));
        EXPECT_EQ(static_cast<int>(Device().GetBlendMode()), 8);
        EXPECT_EQ(testsupport::GlInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    }

    Device().SetDepthTest(true);
    Device().SetCulling(true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // This is the same trick as the blend function: GL is changed without the device seeing it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    Device().SetDepthTest(true);
    Device().SetCulling(true);
    // Both stay off because the setters saw their cached value unchanged and did not call GL.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The cached flags are reset here so they match GL again before the checks that follow.
    Device().SetDepthTest(false);
    Device().SetCulling(false);
    Device().ClearDepth();  // switches depth writes on
    EXPECT_EQ(testsupport::GlInteger(GL_DEPTH_WRITEMASK), GL_TRUE);

    // The stencil test is set on every call.
    Device().SetStencilTest(true);
    glDisable(GL_STENCIL_TEST);
    // Unlike depth and culling, this second identical call does reach GL and switches the test
    // back on.
    Device().SetStencilTest(true);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    Device().SetStencilTest(false);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(RenderStateTest, StencilTables) {
    // A value mask of 0x7f is read back as it was passed, so the mask is not widened to 0xff.
    Device().SetStencilFunc(StencilFunc::Greater, 3, 0x7f);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_FUNC), GL_GREATER);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_REF), 3);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_VALUE_MASK), 0x7f);
    Device().SetStencilFunc(StencilFunc::NotEqual, 1, 0xff);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_FUNC), GL_NOTEQUAL);
    // The three arguments are in fail, depth-fail and depth-pass order, as the reads below
    // confirm.
    Device().SetStencilOp(StencilOp::Zero, StencilOp::IncrementWrap, StencilOp::Invert);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
    Device().SetStencilOp(StencilOp::DecrementWrap, StencilOp::Replace, StencilOp::Keep);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_FAIL), GL_DECR_WRAP);
    EXPECT_EQ(testsupport::GlInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_REPLACE);
}

TEST_F(RenderStateTest, ClearFillsTheWindowWithTheColour) {
    Device().Clear(Color(10, 20, 30));
    ExpectRgb(0, 0, 10, 20, 30, 0);
    // Opposite corners get the same colour, so the clear covers the whole window and not only part
    // of it.
    ExpectRgb(63, 63, 10, 20, 30, 0);
}

TEST_F(RenderStateTest, DrawModeFromChannelAndFlags) {
    // Each row gives the channel and flags passed, the mode the device starts in, the mode
    // expected after the call, and the report text expected, where null means no report at all.
    struct Case {
        int channel, flags;
        ShaderType before, after;
        const char* report;
    };
    const Case cases[] = {
        {0, 0, ShaderType::Untextured, ShaderType::Standard, nullptr},
        {0, 0x202, ShaderType::TextureAlpha, ShaderType::Standard, nullptr},
        {0, 2, ShaderType::Standard, ShaderType::TextureAlpha, nullptr},
        {0, 0x100, ShaderType::Standard, ShaderType::VertexAlpha, nullptr},
        {0, 0x10000, ShaderType::VertexAlpha, ShaderType::VertexAlpha, nullptr},
        {0, 7, ShaderType::VertexAlpha, ShaderType::VertexAlpha, "false"},
        {1, 1, ShaderType::Standard, ShaderType::AddBiased, nullptr},
        {1, 2, ShaderType::Standard, ShaderType::AlphaMask, nullptr},
        {1, 2, ShaderType::TextureAlpha, ShaderType::AlphaMask,
         "_drawMode == ShaderType::Standard"},
        {1, 5, ShaderType::Standard, ShaderType::Standard, "false"},
        {2, 0, ShaderType::Standard, ShaderType::Standard, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.flags);
        // Reach the starting mode through binds on channel 0.
        Device().EnableTexturing(c.before != ShaderType::Untextured);
        // Standard needs only texturing on and Untextured only texturing off; the other two
        // starting modes are reached with a channel-0 bind using flags 2 or 0x100.
        if (c.before == ShaderType::TextureAlpha) {
            Device().SelectDrawMode(0, 2);
        } else if (c.before == ShaderType::VertexAlpha) {
            Device().SelectDrawMode(0, 0x100);
        }
        // If the setup binds did not reach the starting mode, the row's result would mean nothing,
        // so the test stops there.
        ASSERT_EQ(Device().GetDrawMode(), c.before);
        testsupport::ReportRecorder rec;
        Device().SelectDrawMode(c.channel, c.flags);
        EXPECT_EQ(Device().GetDrawMode(), c.after);
        if (c.report != nullptr) {
            EXPECT_TRUE(rec.HasMessage(c.report));
        } else {
            EXPECT_EQ(rec.Count(), 0u);
        }
    }
    // The last row enabled texturing, which the loop leaves on.
    EXPECT_TRUE(Device().IsTexturingEnabled());
    Device().EnableTexturing(false);
    EXPECT_FALSE(Device().IsTexturingEnabled());
    // A special shader keeps the draw mode as it is.
    auto program =
        Program(testsupport::kPlainVertex, testsupport::SolidFragment("vec4(1.0)").c_str());
    program->Begin();
    // Without the special shader, flags 0 on channel 0 would switch to Standard as in the first
    // row; here the mode stays Untextured.
    Device().SelectDrawMode(0, 0);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::Untextured);
    program->End();
    EXPECT_EQ(Device().GetSpecShader(), nullptr);
}

TEST_F(RenderStateTest, SkinningShaderIsAvailableWhenRegistered) {
    // Availability depends on a program named "SkinningDefault" in the resource manager; removing
    // every program afterwards keeps it from reaching later tests.
    EXPECT_FALSE(Device().IsSkinningShaderAvailable(0));
    ResourceManager::Instance().Add<Render::ShaderProgram>(
        new Render::ShaderProgramGLES2("SkinningDefault"));
    EXPECT_TRUE(Device().IsSkinningShaderAvailable(0));
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::ShaderProgram));
    EXPECT_FALSE(Device().IsSkinningShaderAvailable(0));
}

}  // namespace
