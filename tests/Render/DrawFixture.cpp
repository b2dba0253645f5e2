// The drawing fixture's binding and helpers.
#include "DrawFixture.h"

namespace drawtest {

// Position is transformed by u_modelview alone and the vertex colour is passed through unchanged.
const char* const kPlainVertex = R"(attribute vec4 a_vertex;
attribute vec4 a_color;
uniform mat4 u_modelview;
varying vec4 v_color;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_color = a_color;
}
)";

// The argument is spliced in as GLSL text, e.g. "vec4(0.0, 0.0, 1.0, 1.0)", so it must be a valid
// vec4 expression.
std::string SolidFragment(const char* colour) {
    return std::string("precision mediump float;\nvoid main() { gl_FragColor = ") + colour +
           "; }\n";
}

void DrawFixture::SetUp() {
    // Assumes the global device is the GLES2 one; the cast does not check.
    device_ = static_cast<Render::RenderDeviceGLES2*>(Render::device);
    device_->BindHeadlessGL(kSize, kSize);
    ASSERT_TRUE(device_->IsBound());
    // Every test starts with a screen projection, an identity model-view, the default colour and
    // texturing on.
    device_->BeginScene();
    device_->SetScreenProjection();
    device_->SetMatrixMode(MatrixMode::ModelView);
    device_->LoadIdentity();
    device_->SetCurrentColor(Color());
    device_->EnableTexturing(true);
}

// Deletes only the textures MakeTexture created, drops any special shader and pops every
// model-view push so the next test starts with an empty stack.
void DrawFixture::TearDown() {
    if (!textures_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    device_->ClearSpecShader();
    while (device_->GetMatrixStackSize(MatrixMode::ModelView) > 0) {
        device_->PopMatrix();
    }
    device_->ReleaseWindowGL();
}

Rgba DrawFixture::Pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    // Window coordinates have their origin at the bottom left.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void DrawFixture::ExpectRgb(int x, int y, int r, int g, int b, int tolerance) {
    const Rgba p = Pixel(x, y);
    EXPECT_NEAR(p.r, r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "blue at " << x << "," << y;
}

GLuint DrawFixture::MakeTexture(int unit, int w, int h, const std::vector<Color>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // Selects the unit for the upload, then goes back to unit 0 so the device's later texture
    // calls are unchanged.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    // Colours are read as raw RGBA bytes, four per texel; alignment 1 keeps rows of any width
    // packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest filtering and edge clamping make each texel sample exactly, even on 1 x 1 and 2 x 1
    // textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glActiveTexture(GL_TEXTURE0);
    textures_.push_back(name);
    return name;
}

std::vector<Render::Vertex> DrawFixture::Quad(float x0, float y0, float x1, float y1,
                                              const Color& c, float u0, float v0, float u1,
                                              float v1) {
    // The corner order (x0, y0), (x1, y0), (x0, y1), (x1, y1) forms two triangles covering the
    // rectangle as a strip.
    return {Render::Vertex(x0, y0, 0, c, u0, v0), Render::Vertex(x1, y0, 0, c, u1, v0),
            Render::Vertex(x0, y1, 0, c, u0, v1), Render::Vertex(x1, y1, 0, c, u1, v1)};
}

void DrawFixture::DrawQuad(float x0, float y0, float x1, float y1, const Color& c) {
    const std::vector<Render::Vertex> quad = Quad(x0, y0, x1, y1, c);
    // Goes through the device, so its current draw mode or special shader decides the program.
    device_->DrawPrimitives(PrimitiveType::TriangleStrip, quad.data(),
                            Render::StandardVertexDeclaration, 0, 4);
}

boost::intrusive_ptr<Render::ShaderProgramGLES2> DrawFixture::Program(const char* vertex,
                                                                      const char* fragment) {
    boost::intrusive_ptr<Render::ShaderProgramGLES2> program(new Render::ShaderProgramGLES2());
    // A failed build is recorded as a non-fatal failure; the program is still returned.
    EXPECT_TRUE(program->Build(vertex, fragment));
    return program;
}

}  // namespace drawtest
