// The global render device bound to a pbuffer without any window or X server, and
// checks of what was drawn: pixels of the surface and texels of textures read
// back. Every test area that draws through the device uses these.
//
// Binding helpers report a fatal failure when the device cannot be bound; call
// them under ASSERT_NO_FATAL_FAILURE so that a test stops there.
#pragma once

#include <cstdint>
#include <vector>

#include "Render/RenderDeviceGLES2.h"

namespace testsupport {

// The engine's global device (Render::device).
Render::RenderDeviceGLES2& GLDevice();

// Binds the global device to a width x height pbuffer (its screen size too).
void BindHeadlessDevice(int width, int height);

// As BindHeadlessDevice, then begins a scene in which drawing coordinates are the
// pixels of the surface, y up: screen projection, identity model-view, opaque
// white current colour and texturing on.
void BeginHeadlessScene(int width, int height);

// Undoes what a test may have left and releases the device: the special shader
// is cleared, the model-view stack emptied and the surface released.
void EndHeadlessScene();

struct Rgba {
    int r, g, b, a;
};

// The pixel at surface coordinates (x, y), y up.
Rgba Pixel(int x, int y);

// Expects the colour channels of the pixel within tolerance.
void ExpectRgb(int x, int y, int r, int g, int b, int tolerance = 2);

// One integer of GL state (glGetIntegerv).
int GlInteger(unsigned int name);

// The RGBA bytes of a w x h rectangle of the surface, row y first.
std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);

// The RGBA texels of a w x h 2D texture, row 0 first, sampled with nearest
// filtering by drawing it over a w x h framebuffer. The texture unit 0 binding
// is restored afterwards.
std::vector<uint8_t> ReadTexels(unsigned texture, int w, int h);

// The RGBA colour a cube map gives for a direction.
std::vector<uint8_t> SampleCube(unsigned cube, float x, float y, float z);

}  // namespace testsupport
