// Support for texture tests: the global device bound to a pbuffer, in a folder of
// the test's own. Texels are read back with testsupport::ReadTexels
// (Support/HeadlessGL.h). The test program's log recorder is in place from the
// first test on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/Log.h"
#include "Render/RenderDeviceGLES2.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"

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

}  // namespace fixtures
