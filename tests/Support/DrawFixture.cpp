// The drawing fixture's binding and helpers.
#include "Support/DrawFixture.h"

namespace testsupport {

// The position is transformed by u_modelview only, so the matrix given to that uniform alone
// decides where a vertex lands; the vertex colour reaches the fragment stage through v_color.
const char* const kPlainVertex = R"(attribute vec4 a_vertex;
attribute vec4 a_color;
uniform mat4 u_modelview;
varying vec4 v_color;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_color = a_color;
}
)";

// The colour text is spliced in unchecked: SolidFragment("vec4(1.0, 0.0, 0.0, 1.0)") ends in
// "gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }", and bad text shows only when the program is built.
std::string SolidFragment(const char* colour) {
    return std::string("precision mediump float;\nvoid main() { gl_FragColor = ") + colour +
           "; }\n";
}

void DrawFixture::SetUp() {
    // A fatal failure in binding ends SetUp, and Google Test then skips the test body.
    ASSERT_NO_FATAL_FAILURE(BeginHeadlessScene(kSize, kSize));
}

void DrawFixture::TearDown() {
    // Textures are deleted before EndHeadlessScene releases the surface, while their context is
    // still current.
    if (!textures_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    EndHeadlessScene();
}

GLuint DrawFixture::MakeTexture(int unit, int w, int h, const std::vector<Color>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Unit 0 is made active again; the texture stays bound on the given unit.
    glActiveTexture(GL_TEXTURE0);
    textures_.push_back(name);
    return name;
}

std::vector<Render::Vertex> DrawFixture::Quad(float x0, float y0, float x1, float y1,
                                              const Color& c, float u0, float v0, float u1,
                                              float v1) {
    // The corners go bottom-left, bottom-right, top-left, top-right, the zigzag a four-vertex
    // strip needs for two triangles that cover the rectangle.
    return {Render::Vertex(x0, y0, 0, c, u0, v0), Render::Vertex(x1, y0, 0, c, u1, v0),
            Render::Vertex(x0, y1, 0, c, u0, v1), Render::Vertex(x1, y1, 0, c, u1, v1)};
}

void DrawFixture::DrawQuad(float x0, float y0, float x1, float y1, const Color& c) {
    const std::vector<Render::Vertex> quad = Quad(x0, y0, x1, y1, c);
    Device().DrawPrimitives(PrimitiveType::TriangleStrip, quad.data(),
                            Render::StandardVertexDeclaration, 0, 4);
}

boost::intrusive_ptr<Render::ShaderProgramGLES2> DrawFixture::Program(const char* vertex,
                                                                      const char* fragment) {
    boost::intrusive_ptr<Render::ShaderProgramGLES2> program(new Render::ShaderProgramGLES2());
    // EXPECT rather than ASSERT: a failed build is recorded and the program is still returned.
    EXPECT_TRUE(program->Build(vertex, fragment));
    return program;
}

}  // namespace testsupport
