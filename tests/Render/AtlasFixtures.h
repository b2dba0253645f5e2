// Support for the tests of atlas frames, combined textures, sheets and the texture
// changer: textures of a given size without pixels, loaded textures made from
// texels in memory, and a drawing fixture with a file folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Render/Texture.h"
#include "Support/DrawFixture.h"

namespace atlastest {

// A texture that only has sizes: drawn size w x h, GPU rectangle rw x rh.
class SizedTexture : public Render::Texture {
public:
    SizedTexture(int w, int h, int rw = 0, int rh = 0) {
        _bitmap_width = int16_t(w);
        _bitmap_height = int16_t(h);
        _rect_width = int16_t(rw != 0 ? rw : w);
        _rect_height = int16_t(rh != 0 ? rh : h);
    }
};

// A w x h RGBA texture with nearest filtering whose texel (x, y), row 0 at the
// bottom, is texel(x, y) as {r, g, b, a}; not yet loaded.
template <class Fn>
Render::Texture::HardPtr MakeTexture(int w, int h, Fn texel) {
    Render::Image image{uint16_t(w), uint16_t(h)};
    image.pixelType = EnginePixelType::RGBA8888;
    image.components = 4;
    image.hasAlpha = true;
    image.data = Render::Image::Allocate(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::vector<uint8_t> c = texel(x, y);
            std::copy(c.begin(), c.end(), image.data.get() + (size_t(y) * w + x) * 4);
        }
    }
    Render::Texture::HardPtr tex(new Render::Texture());
    tex->SetImage(image);
    tex->SetFilter(Render::TextureFilter::Nearest);
    return tex;
}

// Drawing into the 64 x 64 window, with a folder of the test's own below the
// working directory (which the virtual file system serves).
class FileDrawingTest : public testsupport::DrawingTest {
protected:
    void SetUp() override {
        testsupport::DrawingTest::SetUp();
        dir_ = std::string("atlastest_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Device().BindTexture(nullptr, 1, 0);
        Device().BindTexture(nullptr, 0, 0);
        std::filesystem::remove_all(dir_);
        testsupport::DrawingTest::TearDown();
    }
    std::string P(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

}  // namespace atlastest
