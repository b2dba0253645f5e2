// A fixture that binds the global render device to a 64 x 64 pbuffer whose pixels
// are the drawing coordinates, with helpers for raw GL textures, quads and reading
// pixels back.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Render/RenderDeviceGLES2.h"
#include "Render/ShaderProgramGLES2.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Color.h"

namespace drawtest {

constexpr int kSize = 64;

struct Rgba {
    int r, g, b, a;
};

class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Render::RenderDeviceGLES2& Device() { return *device_; }

    // The pixel at window coordinates (x, y), y up.
    static Rgba Pixel(int x, int y);
    // Expects the colour channels within tolerance.
    static void ExpectRgb(int x, int y, int r, int g, int b, int tolerance = 2);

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
    void Background(const Color& c) { device_->Clear(c); }

    // A program built from the two texts, or a failed test.
    boost::intrusive_ptr<Render::ShaderProgramGLES2> Program(const char* vertex,
                                                             const char* fragment);

private:
    Render::RenderDeviceGLES2* device_ = nullptr;
    std::vector<GLuint> textures_;
};

// A vertex stage that passes position and colour.
extern const char* const kPlainVertex;
// A fragment stage that draws one fixed colour given as "vec4(...)" text.
std::string SolidFragment(const char* colour);

}  // namespace drawtest
