/*
 * Sets up and tears down each texture test: binds the global device to a 16 x 16 headless surface,
 * then makes an empty folder named after the current test, removed again once the device's GL is
 * released.
 */
#include "TextureFixtures.h"

#include <filesystem>

#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"

namespace fixtures {

void GLTest::SetUp() {
    testsupport::LogRecorder::Instance();
    ASSERT_NO_FATAL_FAILURE(testsupport::BindHeadlessDevice(16, 16));
    dir_ =
        std::string("textest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void GLTest::TearDown() {
    Device().ReleaseWindowGL();
    std::filesystem::remove_all(dir_);
}

Render::RenderDeviceGLES2& GLTest::Device() {
    return testsupport::GLDevice();
}

}  // namespace fixtures
