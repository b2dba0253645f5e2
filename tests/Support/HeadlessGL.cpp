// Binding the global device without a window, and reading back pixels and texels.
#include "Support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

namespace testsupport {

namespace {

// A compile error is recorded with EXPECT, and the shader name is returned regardless, so the test
// goes on with a program that will fail to link.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute 0 is bound to a_pos before linking, because bindings take effect only at link and
    // DrawAndRead feeds its quad through attribute 0.
    glBindAttribLocation(program, 0, "a_pos");
    glLinkProgram(program);
    // The shaders stay with the program while they are attached, so deleting them here only flags
    // them to go with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return program;
}

// An RGBA framebuffer of w x h, drawn into by a full-screen quad.
std::vector<uint8_t> DrawAndRead(GLuint program, int w, int h) {
    // The framebuffer and active unit in use on entry are saved, to be restored after the read.
    GLint oldFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    GLint oldUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldUnit);

    // The colour target lives on a unit of its own, away from the sampled one.
    glActiveTexture(GL_TEXTURE1);
    // Unit 1's previous 2D binding is saved and put back once the target is attached, leaving unit
    // 0, where callers bind the texture to sample, untouched.
    GLint oldTarget = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTarget);
    GLuint color = 0;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glBindTexture(GL_TEXTURE_2D, oldTarget);

    // The viewport matches the target, so the full-screen quad gives one fragment per pixel, and
    // with blending and scissoring off, nothing alters it.
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no array buffer bound, the attribute pointer below is read from the quad array in
    // client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);

    // Four bytes per pixel, sized in size_t: a 64 x 64 read is 16384 bytes, and pack alignment 1
    // keeps the rows tightly packed whatever the width.
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &color);
    glActiveTexture(GLenum(oldUnit));
    return pixels;
}

}  // namespace

Render::RenderDeviceGLES2& GLDevice() {
    // The cast assumes Render::device is a RenderDeviceGLES2; nothing checks it.
    return *static_cast<Render::RenderDeviceGLES2*>(Render::device);
}

void BindHeadlessDevice(int width, int height) {
    GLDevice().BindHeadlessGL(width, height);
    ASSERT_TRUE(GLDevice().IsBound());
}

void BeginHeadlessScene(int width, int height) {
    // A failed bind returns before any scene state is set.
    ASSERT_NO_FATAL_FAILURE(BindHeadlessDevice(width, height));
    Render::RenderDeviceGLES2& device = GLDevice();
    device.BeginScene();
    device.SetScreenProjection();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.LoadIdentity();
    device.SetCurrentColor(Color());
    device.EnableTexturing(true);
}

void EndHeadlessScene() {
    Render::RenderDeviceGLES2& device = GLDevice();
    device.ClearSpecShader();
    // Pops until the stack size reads 0, whatever depth a test left.
    while (device.GetMatrixStackSize(MatrixMode::ModelView) > 0) {
        device.PopMatrix();
    }
    device.ReleaseWindowGL();
}

Rgba Pixel(int x, int y) {
    // Bytes no drawing is checked against, so that a read that failed shows.
    unsigned char p[4] = {1, 2, 3, 4};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void ExpectRgb(int x, int y, int r, int g, int b, int tolerance) {
    const Rgba p = Pixel(x, y);
    // Alpha is not compared; each channel that misses reports its own failure with the
    // coordinates.
    EXPECT_NEAR(p.r, r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "blue at " << x << "," << y;
}

std::vector<uint8_t> ReadPixels(int x, int y, int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<uint8_t> ReadTexels(unsigned texture, int w, int h) {
    static const char* vertex =
        "attribute vec2 a_pos; varying vec2 v_uv;\n"
        "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
    static const char* fragment =
        "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex;\n"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";
    GLuint program = Link(vertex, fragment);
    GLint oldUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldUnit);
    // Unit 0 is the one u_tex samples, since sampler uniforms start at 0 after linking and the
    // program never sets it.
    glActiveTexture(GL_TEXTURE0);
    GLint oldTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint minFilter = 0;
    GLint magFilter = 0;
    // The texture's filters are saved and forced to nearest, so each fragment returns one texel:
    // with w = 4, pixel 1 has its centre at u = 0.375, inside texel 1's span from 0.25 to 0.5.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::vector<uint8_t> pixels = DrawAndRead(program, w, h);
    // Unit 0 is selected again so that the saved filters and binding go back to the texture on it.
    glActiveTexture(GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glBindTexture(GL_TEXTURE_2D, GLuint(oldTexture));
    glActiveTexture(GLenum(oldUnit));
    glDeleteProgram(program);
    return pixels;
}

std::vector<uint8_t> SampleCube(unsigned cube, float x, float y, float z) {
    static const char* vertex =
        "attribute vec2 a_pos;\n"
        "void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
    static const char* fragment =
        "precision mediump float; uniform samplerCube u_cube; uniform vec3 u_dir;\n"
        "void main() { gl_FragColor = textureCube(u_cube, u_dir); }\n";
    GLuint program = Link(vertex, fragment);
    // u_dir can only be set while the program is in use; DrawAndRead uses the program again and
    // stops using it after drawing.
    glUseProgram(program);
    glUniform3f(glGetUniformLocation(program, "u_dir"), x, y, z);
    GLint oldUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldUnit);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // One pixel is enough: the fragment stage ignores position, so that pixel is the sample for
    // the direction.
    std::vector<uint8_t> pixels = DrawAndRead(program, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GLenum(oldUnit));
    glDeleteProgram(program);
    return pixels;
}

int GlInteger(unsigned int name) {
    GLint value = 0;
    // GL leaves value untouched for a name it rejects, so such a name reads as 0.
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace testsupport
