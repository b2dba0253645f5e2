// Fixtures for tests that draw through the global render device: the device bound
// to a 64 x 64 pbuffer whose pixels are the drawing coordinates, with helpers for
// raw GL textures, quads, shader programs and the pixel checks of
// Support/HeadlessGL.h.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "Render/RenderDeviceGLES2.h"
#include "Render/ShaderProgramGLES2.h"
#include "Render/SpriteBatch.h"
#include "Render/VertexDeclaration.h"
#include "Support/HeadlessGL.h"
#include "Utils/Color.h"

namespace testsupport {

class DrawFixture : public ::testing::Test {
public:
    static constexpr int kSize = 64;

protected:
    void SetUp() override;
    void TearDown() override;

    Render::RenderDeviceGLES2& Device() { return GLDevice(); }

    static Rgba Pixel(int x, int y) { return testsupport::Pixel(x, y); }
    static void ExpectRgb(int x, int y, int r, int g, int b, int tolerance = 2) {
        testsupport::ExpectRgb(x, y, r, g, b, tolerance);
    }

    // A w x h RGBA texture on unit, nearest filtering; texels row by row from the
    // bottom. Deleted by TearDown.
    GLuint MakeTexture(int unit, int w, int h, const std::vector<Color>& texels);

    // The four corners of the rectangle as a triangle strip, texture corners (0, 0)
    // to (1, 1) unless given.
    static std::vector<Render::Vertex> Quad(float x0, float y0, float x1, float y1, const Color& c,
                                            float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
                                            float v1 = 1.0f);
    void DrawQuad(float x0, float y0, float x1, float y1, const Color& c);
    // Fills the window with the colour, through the device's clear.
    void Background(const Color& c) { Device().Clear(c); }

    // A program built from the two texts, or a failed test.
    boost::intrusive_ptr<Render::ShaderProgramGLES2> Program(const char* vertex,
                                                             const char* fragment);

private:
    std::vector<GLuint> textures_;
};

// For immediate drawing, sprite batches, builders and sprites: untextured drawing
// in opaque white with normal blending to begin with, and the sprite batch's
// shared buffers released with the context they were made in.
class DrawingTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Device().SetBlendMode(BlendMode::Normal);
        Device().EnableTexturing(false);
    }
    void TearDown() override {
        Render::SpriteBatch::ReleaseSharedResources();
        DrawFixture::TearDown();
    }
};

// A vertex stage that passes position and colour.
extern const char* const kPlainVertex;
// A fragment stage that draws one fixed colour given as "vec4(...)" text.
std::string SolidFragment(const char* colour);

}  // namespace testsupport
