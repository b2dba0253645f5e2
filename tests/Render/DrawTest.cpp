// Drawing through the device on Mesa: a quad per draw mode with known textures and
// vertex colours, client memory and GPU buffers, indexed offsets, the program
// choice and the standard uniforms.
#include <gtest/gtest.h>

#include <algorithm>

#include "Render/IndexBuffer.h"
#include "Render/VertexBuffer.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawFixture;

const Color kBlack(0, 0, 0);

class DrawTest : public DrawFixture {};

// The colour a fragment of colour (r, g, b, a) in 0..1 leaves over black with
// normal blending, in bytes.
struct Expected {
    float r, g, b, a;
};

TEST_F(DrawTest, QuadPerDrawModeWithKnownTextures) {
    const Color texel(200, 100, 40, 128);
    const Color second(60, 250, 10, 255);
    const Color vertex(255, 128, 200, 255);
    MakeTexture(0, 1, 1, {texel});
    MakeTexture(1, 1, 1, {second});
    auto f = [](int byte) { return byte / 255.0f; };
    const float bias = -123.0f / 255.0f;
    struct Case {
        int channel1Flags;  // 0: one texture, on channel 0 with the flags below
        int channel0Flags;
        Expected colour;
    };
    const Case cases[] = {
        // Standard: vertex colour times texture.
        {0, 0, {f(255) * f(200), f(128) * f(100), f(200) * f(40), f(255) * f(128)}},
        // Vertex colour with the texture's alpha.
        {0, 2, {f(255), f(128), f(200), f(128)}},
        // Texture colour with the vertex alpha.
        {0, 0x100, {f(200), f(128) * f(100), f(200) * f(40), 1.0f}},
        // The second texture's alpha multiplies.
        {2, 0, {f(200), f(128) * f(100), f(200) * f(40), f(128) * 1.0f}},
        // The two textures added with a bias.
        {1,
         0,
         {std::min(1.0f, f(200) + f(60) + bias), f(128) * std::min(1.0f, f(100) + f(250) + bias),
          f(200) * (f(40) + f(10) + bias), f(128) + f(255) - 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel0Flags << " " << c.channel1Flags);
        Background(kBlack);
        Device().SelectDrawMode(0, c.channel0Flags);
        if (c.channel1Flags != 0) {
            Device().SelectDrawMode(1, c.channel1Flags);
        }
        DrawQuad(0, 0, 64, 64, vertex);
        const Expected& e = c.colour;
        const float a = std::max(0.0f, e.a);
        ExpectRgb(32, 32, static_cast<int>(std::max(0.0f, e.r) * a * 255 + 0.5f),
                  static_cast<int>(std::max(0.0f, e.g) * a * 255 + 0.5f),
                  static_cast<int>(std::max(0.0f, e.b) * a * 255 + 0.5f), 3);
    }
    // Untextured: the vertex colour alone.
    Background(kBlack);
    Device().EnableTexturing(false);
    DrawQuad(0, 0, 64, 64, Color(20, 40, 60, 255));
    ExpectRgb(32, 32, 20, 40, 60, 0);
}

// Two texture-coordinate sets: the mask is read at the second set in mode 12.
TEST_F(DrawTest, AlphaMaskReadsItsOwnCoordinates) {
    struct TwoSetVertex {
        float x, y, z;
        Color color;
        float u, v, u1, v1;
    };
    const Render::VertexElement decl[] = {
        {Render::VertexUsage::Position, 3, Render::VertexType::Float, false, 32, 0},
        {Render::VertexUsage::Color, 4, Render::VertexType::UnsignedByte, true, 32, 12},
        {Render::VertexUsage::TexCoord0, 2, Render::VertexType::Float, false, 32, 16},
        {Render::VertexUsage::TexCoord1, 2, Render::VertexType::Float, false, 32, 24},
        {0, 0, Render::VertexType::Float, false, 0, 0}};
    MakeTexture(0, 1, 1, {Color(255, 255, 255, 255)});
    // The mask is opaque on its left texel only; the first set points at the right.
    MakeTexture(1, 2, 1, {Color(0, 0, 0, 255), Color(0, 0, 0, 0)});
    const Color c(0, 200, 0);
    const TwoSetVertex quad[] = {{0, 0, 0, c, 0.75f, 0.5f, 0.25f, 0.5f},
                                 {64, 0, 0, c, 0.75f, 0.5f, 0.25f, 0.5f},
                                 {0, 64, 0, c, 0.75f, 0.5f, 0.25f, 0.5f},
                                 {64, 64, 0, c, 0.75f, 0.5f, 0.25f, 0.5f}};
    Background(kBlack);
    Device().SelectDrawMode(0, 0);
    Device().SelectDrawMode(1, 2);
    Device().DrawPrimitives(PrimitiveType::TriangleStrip, quad, decl, 0, 4);
    ExpectRgb(32, 32, 0, 200, 0);
    EXPECT_EQ(Device().GetCurrentShader(),
              Render::RenderDeviceGLES2::GetBuiltInProgram(Render::BuiltInProgram::AlphaMask2));

    // Three sets are reported and drawn with the two-set program.
    Render::VertexElement three[6];
    std::copy(decl, decl + 4, three);
    three[4] = {Render::VertexUsage::TexCoord2, 2, Render::VertexType::Float, false, 32, 24};
    three[5] = decl[4];
    testsupport::ReportRecorder rec;
    Device().DrawPrimitives(PrimitiveType::TriangleStrip, quad, three, 0, 4);
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_EQ(Device().GetCurrentShader(),
              Render::RenderDeviceGLES2::GetBuiltInProgram(Render::BuiltInProgram::AlphaMask2));
}

TEST_F(DrawTest, BuffersAndIndexedDrawingFromAnOffset) {
    Device().EnableTexturing(false);
    const Color red(255, 0, 0);
    std::vector<Render::Vertex> vertices = Quad(0, 0, 32, 64, red);  // left half
    for (const Render::Vertex& v : Quad(32, 0, 64, 64, red)) {
        vertices.push_back(v);  // right half
    }
    const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};

    Render::VertexBuffer vb;
    vb.Create(Render::StandardVertexDeclaration);
    vb.SetData(static_cast<int>(vertices.size()), vertices.data(), false);
    Render::IndexBuffer ib;
    ib.Create();
    ib.SetData(12, indices, false);

    // Start index 6 is byte offset 12: only the second quad.
    Background(kBlack);
    Device().DrawIndexed(PrimitiveType::Triangles, &vb, &ib, 6, 6);
    ExpectRgb(48, 32, 255, 0, 0, 0);
    ExpectRgb(16, 32, 0, 0, 0, 0);

    // The same from client memory.
    Background(kBlack);
    Device().DrawIndexedPrimitives(PrimitiveType::Triangles, vertices.data(),
                                   Render::StandardVertexDeclaration, indices, 6, 6);
    ExpectRgb(48, 32, 255, 0, 0, 0);
    ExpectRgb(16, 32, 0, 0, 0, 0);

    // A vertex buffer drawn without indices, from its first vertex.
    Background(kBlack);
    Device().DrawVertexBuffer(PrimitiveType::TriangleStrip, &vb, 0, 4);
    ExpectRgb(16, 32, 255, 0, 0, 0);
    ExpectRgb(48, 32, 0, 0, 0, 0);

    // Client drawing after buffer drawing unbinds the buffers.
    Background(kBlack);
    const std::vector<Render::Vertex> quad = Quad(0, 0, 64, 64, Color(0, 0, 255));
    Device().DrawPrimitives(PrimitiveType::TriangleStrip, quad.data(),
                            Render::StandardVertexDeclaration, 0, 4);
    ExpectRgb(48, 32, 0, 0, 255, 0);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(DrawTest, BadArgumentsAreReported) {
    Device().EnableTexturing(false);
    const std::vector<Render::Vertex> quad = Quad(0, 0, 64, 64, Color(255, 0, 0));
    const uint16_t indices[] = {0, 1, 2};
    Background(kBlack);
    {
        testsupport::ReportRecorder rec;
        Device().DrawPrimitives(PrimitiveType::TriangleStrip, nullptr,
                                Render::StandardVertexDeclaration, 0, 4);
        Device().DrawIndexedPrimitives(PrimitiveType::Triangles, quad.data(),
                                       Render::StandardVertexDeclaration, nullptr, 0, 3);
        Device().DrawIndexedPrimitives(PrimitiveType::Triangles, nullptr,
                                       Render::StandardVertexDeclaration, indices, 0, 3);
        EXPECT_EQ(rec.Count(), 3u);
        Device().DrawPrimitives(PrimitiveType::TriangleStrip, quad.data(), nullptr, 0, 4);
        EXPECT_TRUE(rec.HasMessage("decl"));
        ExpectRgb(32, 32, 0, 0, 0, 0);  // nothing was drawn
    }
    {
        // An unknown primitive type is reported and drawn as triangles.
        testsupport::ReportRecorder rec;
        Device().DrawPrimitives(static_cast<PrimitiveType>(7), quad.data(),
                                Render::StandardVertexDeclaration, 0, 3);
        EXPECT_TRUE(rec.HasMessage("Unknown primitive type"));
        ExpectRgb(5, 5, 255, 0, 0, 0);
        ExpectRgb(60, 60, 0, 0, 0, 0);
    }
}

// A program that shows "u_color" times the vertex colour.
const char* const kTintFragment = R"(precision mediump float;
uniform vec4 u_color;
varying vec4 v_color;
void main() { gl_FragColor = u_color * v_color; }
)";

TEST_F(DrawTest, UniformsAreSentOnlyAfterAChange) {
    auto tint = Program(testsupport::kPlainVertex, kTintFragment);
    const GLint colorLocation = glGetUniformLocation(tint->GetHandle(), "u_color");
    tint->Begin();
    Device().SetCurrentColor(Color(255, 0, 0));
    Background(kBlack);
    DrawQuad(0, 0, 64, 64, Color());
    ExpectRgb(32, 32, 255, 0, 0, 0);

    // Changed behind the device's back, the uniform survives a draw with no state
    // change: nothing was sent.
    glUniform4f(colorLocation, 0.0f, 1.0f, 0.0f, 1.0f);
    DrawQuad(0, 0, 64, 64, Color());
    ExpectRgb(32, 32, 0, 255, 0, 0);

    // A new current colour alone reaches the program at the next draw.
    Device().SetCurrentColor(Color(0, 0, 255));
    DrawQuad(0, 0, 64, 64, Color());
    ExpectRgb(32, 32, 0, 0, 255, 0);

    // A matrix change sends everything again: the quad now covers the right half.
    glUniform4f(colorLocation, 0.0f, 1.0f, 0.0f, 1.0f);
    Background(kBlack);
    Device().Translate(math::Vector3(32, 0, 0));
    DrawQuad(0, 0, 64, 64, Color());
    ExpectRgb(48, 32, 0, 0, 255, 0);
    ExpectRgb(16, 32, 0, 0, 0, 0);

    // So does presenting a frame, which leaves both matrices identity: drawing in
    // device coordinates then gives the same matrices before and after.
    Device().SetMatrixMode(MatrixMode::Projection);
    Device().LoadIdentity();
    Device().SetMatrixMode(MatrixMode::ModelView);
    Device().LoadIdentity();
    DrawQuad(-1, -1, 1, 1, Color());
    glUniform4f(colorLocation, 0.0f, 1.0f, 0.0f, 1.0f);
    Device().Present();
    Background(kBlack);
    DrawQuad(-1, -1, 1, 1, Color());
    ExpectRgb(32, 32, 0, 0, 255, 0);
    tint->End();
}

TEST_F(DrawTest, SpecialShaderOverridesTheDrawMode) {
    auto blue = Program(testsupport::kPlainVertex,
                        testsupport::SolidFragment("vec4(0.0, 0.0, 1.0, 1.0)").c_str());
    Device().EnableTexturing(false);
    blue->Begin();
    Background(kBlack);
    DrawQuad(0, 0, 64, 64, Color(255, 0, 0));
    ExpectRgb(32, 32, 0, 0, 255, 0);
    EXPECT_EQ(Device().GetCurrentShader(), blue.get());
    // Beginning another ends the first; ending it returns to the draw mode.
    auto green = Program(testsupport::kPlainVertex,
                         testsupport::SolidFragment("vec4(0.0, 1.0, 0.0, 1.0)").c_str());
    green->Begin();
    EXPECT_EQ(Device().GetSpecShader(), green.get());
    {
        testsupport::ReportRecorder rec;
        blue->End();  // not the special shader any more
        EXPECT_TRUE(rec.HasMessage("_specShader == shader"));
    }
    EXPECT_EQ(Device().GetSpecShader(), nullptr);
    DrawQuad(0, 0, 64, 64, Color(255, 0, 0));
    ExpectRgb(32, 32, 255, 0, 0, 0);
}

TEST_F(DrawTest, ArraysOfAnEarlierDrawAreSwitchedOff) {
    // The textured program feeds three arrays; the untextured one only two.
    DrawQuad(0, 0, 1, 1, Color());
    Device().EnableTexturing(false);
    DrawQuad(0, 0, 1, 1, Color());
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    int enabled = 0;
    for (GLint i = 0; i < maxAttributes; ++i) {
        GLint on = 0;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        enabled += on != 0;
    }
    EXPECT_EQ(enabled, 2);
}

TEST_F(DrawTest, ReleasedProgramIsForgottenByTheDevice) {
    auto blue = Program(testsupport::kPlainVertex,
                        testsupport::SolidFragment("vec4(0.0, 0.0, 1.0, 1.0)").c_str());
    blue->Begin();
    DrawQuad(0, 0, 64, 64, Color());
    blue->Release();
    EXPECT_EQ(Device().GetSpecShader(), nullptr);
    EXPECT_EQ(Device().GetCurrentShader(), nullptr);
    // Built again, it gets a new GL program, which the next draw uses.
    ASSERT_TRUE(blue->Build(testsupport::kPlainVertex,
                            testsupport::SolidFragment("vec4(1.0, 1.0, 0.0, 1.0)").c_str()));
    blue->Begin();
    Background(kBlack);
    DrawQuad(0, 0, 64, 64, Color());
    ExpectRgb(32, 32, 255, 255, 0, 0);
    blue->End();
    // A destroyed special shader leaves nothing behind.
    blue->Begin();
    blue.reset();
    EXPECT_EQ(Device().GetSpecShader(), nullptr);
}

}  // namespace
