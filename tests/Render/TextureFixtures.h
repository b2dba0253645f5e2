// Support for texture tests: the global device bound to a pbuffer, texels read
// back by drawing a texture into an RGBA framebuffer. The test program's log
// recorder is in place from the first test on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/Log.h"
#include "Support/LogRecorder.h"
#include "Render/RenderDeviceGLES2.h"

namespace fixtures {

// The global device, bound to a small pbuffer for each test (so that its texture
// memory starts at zero), in a folder of the test's own below the working
// directory, which the virtual file system serves.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Render::RenderDeviceGLES2& Device();
    std::string P(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// The RGBA texels of a w x h 2D texture, row 0 first, sampled with nearest
// filtering by drawing it over a w x h framebuffer. The texture unit 0 binding
// is restored afterwards.
std::vector<uint8_t> ReadTexels(unsigned texture, int w, int h);

// The RGBA colour a cube map gives for a direction.
std::vector<uint8_t> SampleCube(unsigned cube, float x, float y, float z);

}  // namespace fixtures
