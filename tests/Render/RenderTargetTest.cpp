// Render targets on Mesa: drawing into a target and showing it on the screen, the
// state that the end of rendering into a target restores, the colour formats,
// depth and stencil buffers with their attachments and clears, the memory counted,
// the one ownership rule of targets, drawing into an uploaded texture, and a
// device that needs power-of-two textures and lacks packed depth-stencil.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Core/Log.h"
#include "Render/Target.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"
#include "Support/HeadlessGL.h"

namespace {

using Render::Target;
using Render::TargetDescription;
using testsupport::DrawFixture;

IRect GLViewport() {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return IRect(v[0], v[1], v[2], v[3]);
}

// The renderbuffer attached to the bound framebuffer at the attachment point.
GLint Attached(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) {
        return 0;
    }
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

TargetDescription Description(uint8_t format, bool depth = false, bool stencil = false,
                              uint32_t value = 0) {
    TargetDescription d;
    d.format = format;
    d.depth = depth;
    d.stencil = stencil;
    d.value = value;
    return d;
}

class RenderTargetTest : public DrawFixture {
protected:
    // A target that the test holds by its own reference; the device's is given back
    // at once.
    Target::HardPtr Make(int w, int h, const TargetDescription& d = TargetDescription()) {
        Target* made = Device().CreateRenderTarget(w, h, d);
        Target::HardPtr held(made);
        Device().DeleteRenderTarget(made);
        return held;
    }
};

TEST_F(RenderTargetTest, DrawnIntoThenBoundAsATextureAndDrawnToTheScreen) {
    Device().SetBlendMode(BlendMode::Disable);
    Background(Color(0, 0, 0));
    Target::HardPtr target = Make(16, 16);
    EXPECT_TRUE(target->IsEmpty());
    EXPECT_EQ(target->GetKind(), Render::BindableKind::Target);
    EXPECT_TRUE(glIsTexture(target->GetHandle()));

    Device().BeginRenderTo(target.get());
    EXPECT_FALSE(target->IsEmpty());
    EXPECT_EQ(Device().GetCurrentRenderTarget(), target.get());
    EXPECT_EQ(testsupport::GlInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(Device().GetScratchFramebuffer()));
    Device().Clear(Color(0, 0, 255));
    Device().EnableTexturing(false);
    // The bottom-left quarter of the target, in the target's own pixels.
    DrawQuad(0, 0, 8, 8, Color(255, 0, 0));
    Device().EndRenderTo();
    EXPECT_EQ(Device().GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(testsupport::GlInteger(GL_FRAMEBUFFER_BINDING), 0);

    // The window did not see the drawing into the target.
    ExpectRgb(4, 4, 0, 0, 0);

    target->Bind(0, 0);
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::Standard);
    EXPECT_EQ(Device().GetCurrentTexture(), nullptr);
    EXPECT_EQ(testsupport::GlInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target->GetHandle()));
    // Bound the first time, the target clamps.
    EXPECT_EQ(testsupport::GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    // Twice the size on the screen: the red quarter lands at the bottom left.
    DrawQuad(0, 0, 32, 32, Color(255, 255, 255));
    ExpectRgb(4, 4, 255, 0, 0);
    ExpectRgb(28, 4, 0, 0, 255);
    ExpectRgb(4, 28, 0, 0, 255);
    ExpectRgb(28, 28, 0, 0, 255);
    ExpectRgb(40, 40, 0, 0, 0);

    Device().BindTargetTexture(nullptr, 0, 0);
    EXPECT_EQ(testsupport::GlInteger(GL_TEXTURE_BINDING_2D), 0);
    {
        testsupport::ReportRecorder rec;
        Device().BindTargetTexture(target.get(), 4, 0);
        EXPECT_TRUE(rec.HasMessage("channel < MAX_USED_CHANNELS"));
    }
    Device().BindTargetTexture(nullptr, 0, 0);
}

// The viewport, projection (with its planes) and matrix mode of before come back,
// whichever mode was selected and under a letterboxed screen.
TEST_F(RenderTargetTest, EndRestoresViewportProjectionAndMatrixMode) {
    Device().SetScreenSize(64, 48);
    Device().SetScreenProjection();
    Target::HardPtr target = Make(20, 10);
    for (MatrixMode mode : {MatrixMode::ModelView, MatrixMode::Projection}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Device().SetViewport(4, 2, 40, 30);
        const IRect viewport = GLViewport();
        const math::Matrix4 projection = Device().GetMatrix(MatrixMode::Projection);
        const int stackSize = Device().GetMatrixStackSize(MatrixMode::Projection);
        const float zNear = Device().GetCurrentNear();
        Device().SetMatrixMode(mode);

        Device().BeginRenderTo(target.get());
        EXPECT_TRUE(Device().IsRenderingToTarget());
        EXPECT_EQ(GLViewport(), IRect(0, 0, 20, 10));
        EXPECT_EQ(Device().GetViewport(), IRect(0, 0, 20, 10));
        EXPECT_EQ(Device().GetMatrixMode(), MatrixMode::ModelView);
        // An orthographic projection over the target's asked size.
        EXPECT_TRUE(
            Device()
                .GetMatrix(MatrixMode::Projection)
                .IsEqual(math::Matrix4(0.1f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0.001f, 0, -1, -1, 0, 1),
                         0.0001f));
        EXPECT_FLOAT_EQ(Device().GetCurrentNear(), Device().GetDefaultNear());
        // What the drawing inside does to the projection is undone too.
        Device().SetMatrixMode(MatrixMode::Projection);
        Device().LoadIdentity();
        Device().SetFrustum(-1, 1, -1, 1, 1, 10);
        Device().EndRenderTo();

        EXPECT_FALSE(Device().IsRenderingToTarget());
        EXPECT_EQ(GLViewport(), viewport);
        EXPECT_EQ(GLViewport(), IRect(4, 10, 40, 30));
        EXPECT_TRUE(Device().GetMatrix(MatrixMode::Projection).IsEqual(projection, 1e-6f));
        EXPECT_EQ(Device().GetMatrixStackSize(MatrixMode::Projection), stackSize);
        EXPECT_EQ(Device().GetMatrixMode(), mode);
        EXPECT_FLOAT_EQ(Device().GetCurrentNear(), zNear);
        EXPECT_TRUE(Render::RenderTargetStack().empty());
    }
    Device().SetMatrixMode(MatrixMode::ModelView);
}

// Begins and ends out of order are reported; each end restores what its own begin
// found, and an end without a begin changes nothing.
TEST_F(RenderTargetTest, UnbalancedBeginsAndEndsAreReported) {
    Target::HardPtr outer = Make(8, 8);
    Target::HardPtr inner = Make(4, 4);
    Device().SetViewport(0, 0, 64, 64);
    const math::Matrix4 projection = Device().GetMatrix(MatrixMode::Projection);
    testsupport::ReportRecorder rec;

    Device().EndRenderTo();
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_TRUE(rec.HasMessage("_isRenderingToTarget"));
    EXPECT_EQ(GLViewport(), IRect(0, 0, 64, 64));
    EXPECT_EQ(Device().GetMatrixStackSize(MatrixMode::Projection), 0);
    EXPECT_EQ(testsupport::GlInteger(GL_FRAMEBUFFER_BINDING), 0);

    rec.Clear();
    Device().BeginRenderTo(outer.get());
    Device().BeginRenderTo(inner.get());
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_TRUE(rec.HasMessage("!_isRenderingToTarget"));
    EXPECT_EQ(GLViewport(), IRect(0, 0, 4, 4));
    Device().EndRenderTo();
    EXPECT_EQ(GLViewport(), IRect(0, 0, 8, 8));
    Device().EndRenderTo();
    EXPECT_EQ(rec.Count(), 2u);
    EXPECT_EQ(GLViewport(), IRect(0, 0, 64, 64));
    EXPECT_TRUE(Device().GetMatrix(MatrixMode::Projection).IsEqual(projection, 1e-6f));
    EXPECT_EQ(Device().GetMatrixStackSize(MatrixMode::Projection), 0);

    rec.Clear();
    Device().BeginRenderTo(nullptr);
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_FALSE(Device().IsRenderingToTarget());
}

TEST_F(RenderTargetTest, ColourFormats) {
    struct Case {
        uint8_t format;
        bool alpha;
    };
    const Case cases[] = {{EnginePixelType::RGBA8888, true}, {EnginePixelType::RGBA4444, true},
                          {EnginePixelType::RGBA5551, true}, {EnginePixelType::RGB888, false},
                          {EnginePixelType::RGB565, false},  {0, true}};
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        Target::HardPtr target = Make(8, 8, Description(c.format));
        EXPECT_EQ(target->GetFormat(), c.format);
        Device().BeginRenderTo(target.get());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // A transparent clear keeps its alpha only where the format has alpha.
        Device().Clear(Color(255, 0, 0, 0));
        const testsupport::Rgba p = Pixel(3, 3);
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.a, c.alpha ? 0 : 255);
        Device().EndRenderTo();
    }
    const std::vector<std::string> warnings = testsupport::LogRecorder::Instance().Take(Log::WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Invalid target format, defaulting to RGBA8888");
}

TEST_F(RenderTargetTest, DepthAndStencilBuffersAreMadeCountedAndAttached) {
    struct Case {
        bool depth, stencil;
        unsigned bytesPerPixel;
    };
    // Mesa offers packed depth-stencil: one renderbuffer serves both.
    ASSERT_TRUE(Device().HasGLExtension("packed_depth_stencil"));
    const Case cases[] = {{false, false, 4}, {true, true, 8}, {true, false, 6}, {false, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + std::to_string(c.stencil));
        const unsigned before = Device().GetTextureMemory();
        Target::HardPtr target = Make(32, 16, Description(1, c.depth, c.stencil));
        EXPECT_EQ(Device().GetTextureMemory() - before, 32u * 16u * c.bytesPerPixel);
        EXPECT_EQ(target->HasDepth(), c.depth);
        EXPECT_EQ(target->HasStencil(), c.stencil);
        EXPECT_EQ(target->GetDepthBuffer() != 0, c.depth || c.stencil);
        EXPECT_EQ(target->GetStencilBuffer(), 0u);

        Device().BeginRenderTo(target.get());
        const GLint buffer = static_cast<GLint>(target->GetDepthBuffer());
        EXPECT_EQ(Attached(GL_DEPTH_ATTACHMENT), c.depth ? buffer : 0);
        EXPECT_EQ(Attached(GL_STENCIL_ATTACHMENT), c.stencil ? buffer : 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        Device().EndRenderTo();

        // Every attachment is taken off again.
        glBindFramebuffer(GL_FRAMEBUFFER, Device().GetScratchFramebuffer());
        EXPECT_EQ(Attached(GL_COLOR_ATTACHMENT0), 0);
        EXPECT_EQ(Attached(GL_DEPTH_ATTACHMENT), 0);
        EXPECT_EQ(Attached(GL_STENCIL_ATTACHMENT), 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// A clear inside a target with depth and stencil buffers resets both; a quad that
// needs the depth of 1.0 and the stencil of 0 to pass then draws.
TEST_F(RenderTargetTest, ClearInsideATargetClearsItsDepthAndStencil) {
    Device().SetBlendMode(BlendMode::Disable);
    Device().EnableTexturing(false);
    Target::HardPtr target = Make(16, 16, Description(1, true, true));
    Device().BeginRenderTo(target.get());
    glClearDepthf(0.0f);
    glClearStencil(5);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Device().SetDepthWrite(false);

    Device().Clear(Color(0, 0, 255));
    Device().SetDepthTest(true);
    Device().SetStencilTest(true);
    Device().SetStencilFunc(StencilFunc::Equal, 0, 0xff);
    DrawQuad(0, 0, 8, 8, Color(255, 0, 0));
    ExpectRgb(4, 4, 255, 0, 0);
    ExpectRgb(12, 12, 0, 0, 255);
    Device().SetStencilTest(false);
    Device().SetDepthTest(false);
    Device().EndRenderTo();

    // The window clears colour only.
    glClearDepthf(0.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    Device().Clear(Color(0, 0, 0));
    Device().SetDepthTest(true);
    DrawQuad(0, 0, 8, 8, Color(255, 0, 0));
    ExpectRgb(4, 4, 0, 0, 0);
    Device().SetDepthTest(false);
}

// Scissor rectangles inside a target are in the target's pixels.
TEST_F(RenderTargetTest, ScissorsInsideATargetUseItsSize) {
    Target::HardPtr target = Make(16, 16);
    Device().BeginRenderTo(target.get());
    Device().Clear(Color(0, 0, 255));
    Device().PushScissor(IRect(0, 0, 8, 8), ClipEdges());
    Device().Clear(Color(255, 0, 0));
    Device().PopScissor();
    ExpectRgb(4, 4, 255, 0, 0);
    ExpectRgb(12, 4, 0, 0, 255);
    ExpectRgb(12, 12, 0, 0, 255);
    Device().EndRenderTo();
}

// A target dies with its last reference, whoever holds it, and takes its memory
// and GL objects with it; the device's reference is given back once.
TEST_F(RenderTargetTest, TargetsDieWithTheirLastReference) {
    const unsigned before = Device().GetTextureMemory();
    Target* made = Device().CreateRenderTarget(256, 128, Description(1, false, false, 7));
    EXPECT_EQ(Device().GetTextureMemory() - before, 131072u);
    EXPECT_EQ(made->GetValue(), 7u);
    EXPECT_EQ(made->GetFlags(), Target::kEmpty | Target::kHasValue);
    EXPECT_EQ(made->GetWidth(), 256);
    EXPECT_EQ(made->GetTextureHeight(), 128);

    // Only the device's reference: deleting destroys it.
    const GLuint texture = made->GetHandle();
    Target* copy = made;
    Device().DeleteRenderTarget(made);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(Device().GetTextureMemory(), before);
    EXPECT_FALSE(glIsTexture(texture));
    {
        // A second delete through a stale pointer is refused, not released again.
        testsupport::ReportRecorder rec;
        Device().DeleteRenderTarget(copy);
        EXPECT_TRUE(rec.HasMessage("deviceHoldsReference"));
        EXPECT_EQ(copy, nullptr);
    }

    // Another holder keeps it alive and counted past the delete.
    made = Device().CreateRenderTarget(64, 32, Description(1, true, true));
    Target::HardPtr held(made);
    const GLuint heldTexture = held->GetHandle();
    const GLuint heldDepth = held->GetDepthBuffer();
    Device().DeleteRenderTarget(made);
    EXPECT_EQ(Device().GetTextureMemory() - before, 64u * 32u * 8u);
    EXPECT_TRUE(glIsTexture(heldTexture));
    EXPECT_TRUE(glIsRenderbuffer(heldDepth));
    held.reset();
    EXPECT_EQ(Device().GetTextureMemory(), before);
    EXPECT_FALSE(glIsTexture(heldTexture));
    EXPECT_FALSE(glIsRenderbuffer(heldDepth));

    // Deleted while it is drawn into: the device forgets it as the current target.
    made = Device().CreateRenderTarget(8, 8, Description(1, true, false));
    Device().BeginRenderTo(made);
    Device().DeleteRenderTarget(made);
    EXPECT_EQ(Device().GetCurrentRenderTarget(), nullptr);
    Device().Clear(Color(1, 2, 3));
    Device().EndRenderTo();
    EXPECT_EQ(Device().GetTextureMemory(), before);

    Device().DeleteRenderTarget(made);  // null: nothing to do
}

TEST_F(RenderTargetTest, SizesTheGLCannotHoldAreReportedAndCut) {
    testsupport::ReportRecorder rec;
    Target::HardPtr target = Make(0, 100000);
    EXPECT_TRUE(rec.HasMessage("sizeFits"));
    EXPECT_EQ(target->GetWidth(), 1);
    EXPECT_EQ(target->GetHeight(), std::min(Device().GetMaxTextureSize(), 16384));
}

// Drawing into an uploaded texture: colour only, no current target, and the state
// of before restored at the end.
TEST_F(RenderTargetTest, DrawingIntoATextureColourOnly) {
    Device().SetBlendMode(BlendMode::Disable);
    Render::Texture::HardPtr texture(new Render::Texture(8, 8, 0));
    texture->SetFilter(Render::TextureFilter::Nearest);
    texture->BeginUse(ResourceLoadMode::Sync);
    const unsigned memory = Device().GetTextureMemory();
    const IRect viewport = GLViewport();

    Device().BeginRenderToColorOnly(texture.get());
    EXPECT_TRUE(Device().IsRenderingToTarget());
    EXPECT_EQ(Device().GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(GLViewport(), IRect(0, 0, 8, 8));
    Device().Clear(Color(0, 255, 0));
    Device().EnableTexturing(false);
    DrawQuad(4, 0, 8, 8, Color(255, 0, 0));
    Device().EndRenderToColorOnly();
    EXPECT_FALSE(Device().IsRenderingToTarget());
    EXPECT_EQ(GLViewport(), viewport);
    EXPECT_EQ(testsupport::GlInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Device().GetTextureMemory(), memory);

    Background(Color(0, 0, 0));
    texture->Bind(0, 0);
    DrawQuad(0, 0, 16, 16, Color(255, 255, 255));
    ExpectRgb(3, 8, 0, 255, 0);
    ExpectRgb(12, 8, 255, 0, 0);
    Device().BindTexture(nullptr, 0, 0);
    texture->EndUse(ResourceLoadMode::Sync);

    testsupport::ReportRecorder rec;
    Device().BeginRenderToColorOnly(nullptr);
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_FALSE(Device().IsRenderingToTarget());
}

// A device that needs power-of-two textures and whose GL lacks packed
// depth-stencil.
class PickyDevice : public Render::RenderDeviceGLES2 {
public:
    bool NeedsPowerOfTwoTextures() override { return true; }
    bool HasGLExtension(const char* name) override {
        return std::strstr(name, "packed_depth_stencil") == nullptr &&
               RenderDeviceGLES2::HasGLExtension(name);
    }
};

class PickyDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = Render::device;
        Render::device = &device_;
        device_.BindHeadlessGL(64, 64);
        ASSERT_TRUE(device_.IsBound());
    }
    void TearDown() override {
        device_.ReleaseWindowGL();
        Render::device = saved_;
    }

    PickyDevice device_;
    Render::RenderDeviceInterface* saved_ = nullptr;
};

TEST_F(PickyDeviceTest, TexturesArePowersOfTwoAndDepthAndStencilAreSeparate) {
    Target* made = device_.CreateRenderTarget(100, 30, Description(1, true, true));
    Target::HardPtr target(made);
    device_.DeleteRenderTarget(made);
    EXPECT_EQ(target->GetWidth(), 100);
    EXPECT_EQ(target->GetHeight(), 30);
    EXPECT_EQ(target->GetTextureWidth(), 128);
    EXPECT_EQ(target->GetTextureHeight(), 32);
    // Colour 4, depth 2 and stencil 1 bytes a pixel of the texture size.
    EXPECT_EQ(device_.GetTextureMemory(), 128u * 32u * 7u);
    ASSERT_NE(target->GetDepthBuffer(), 0u);
    ASSERT_NE(target->GetStencilBuffer(), 0u);
    EXPECT_NE(target->GetDepthBuffer(), target->GetStencilBuffer());

    {
        // Mesa may refuse separate depth and stencil buffers: that is reported.
        testsupport::ReportRecorder rec;
        device_.BeginRenderTo(target.get());
        for (const Checks::Report& report : rec.Reports()) {
            EXPECT_EQ(report.message, "fbStatus == GL_FRAMEBUFFER_COMPLETE");
        }
    }
    EXPECT_EQ(Attached(GL_DEPTH_ATTACHMENT), static_cast<GLint>(target->GetDepthBuffer()));
    EXPECT_EQ(Attached(GL_STENCIL_ATTACHMENT), static_cast<GLint>(target->GetStencilBuffer()));
    // The viewport covers the asked size, not the texture's.
    EXPECT_EQ(GLViewport(), IRect(0, 0, 100, 30));
    device_.EndRenderTo();

    target.reset();
    EXPECT_EQ(device_.GetTextureMemory(), 0u);
}

}  // namespace
