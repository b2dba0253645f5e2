// The device's textures on real GL: every uncompressed layout and S3TC read back
// through a framebuffer, the sampler state, region updates, binding, release and
// the texture-memory counter.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "Render/Texture.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::Image;
using Render::Texture;

namespace {

class TextureDeviceTest : public fixtures::GLTest {};

// An image of the layout with the given bytes (rows bottom first).
Image MakeImage(int w, int h, uint8_t pixelType, int components, std::vector<uint8_t> bytes) {
    Image image{uint16_t(w), uint16_t(h)};
    image.pixelType = pixelType;
    image.components = uint8_t(components);
    image.hasAlpha = true;
    image.data = Image::Allocate(bytes.size());
    std::memcpy(image.data.get(), bytes.data(), bytes.size());
    if (EnginePixelType::IsCompressed(pixelType)) {
        image.dataSize = uint32_t(bytes.size());
        image.components = 0;
    }
    return image;
}

// 16-bit texels in the machine's byte order, as the GL reads packed shorts.
std::vector<uint8_t> Shorts(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

void ExpectTexels(const std::vector<uint8_t>& got, const std::vector<int>& want, int tolerance,
                  const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " byte " << i;
    }
}

GLint TextureParameter(unsigned name, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

}  // namespace

TEST_F(TextureDeviceTest, EveryUncompressedLayoutReadsBackThroughAFramebuffer) {
    struct Case {
        const char* name;
        uint8_t type;
        int components;
        std::vector<uint8_t> bytes;
        std::vector<int> rgba;  // four texels, row 0 first
    } cases[] = {
        {"8888",
         EnginePixelType::RGBA8888,
         4,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 0},
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 0}},
        {"4444",
         EnginePixelType::RGBA4444,
         2,
         Shorts({0xF00F, 0x0F08, 0x00F4, 0x1230}),
         {255, 0, 0, 255, 0, 255, 0, 136, 0, 0, 255, 68, 17, 34, 51, 0}},
        {"5551",
         EnginePixelType::RGBA5551,
         2,
         Shorts({0xF801, 0x07C0, 0x003F, 0x0000}),
         {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}},
        {"888",
         EnginePixelType::RGB888,
         3,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {"565",
         EnginePixelType::RGB565,
         2,
         Shorts({0xF800, 0x07E0, 0x001F, 0xFFFF}),
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        {"gray",
         EnginePixelType::Gray,
         1,
         {0, 90, 180, 255},
         {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255, 255, 255, 255, 255}},
        {"alpha",
         EnginePixelType::Alpha,
         1,
         {0, 90, 180, 255},
         {0, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0, 180, 0, 0, 0, 255}},
        {"gray-alpha",
         EnginePixelType::GrayAlpha,
         2,
         {10, 200, 90, 0, 180, 255, 255, 1},
         {10, 10, 10, 200, 90, 90, 90, 0, 180, 180, 180, 255, 255, 255, 255, 1}},
    };
    for (const Case& c : cases) {
        const Image image = MakeImage(2, 2, c.type, c.components, c.bytes);
        unsigned name = 0;
        Device().CreateGLTexture(image, name, false, true, c.name);
        ASSERT_NE(name, 0u) << c.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
        ExpectTexels(testsupport::ReadTexels(name, 2, 2), c.rgba, 1, c.name);
        GLuint gl = name;
        glDeleteTextures(1, &gl);
    }
    // Each counts width x height x components.
    EXPECT_EQ(Device().GetTextureMemory(), 4u * (4 + 2 + 2 + 3 + 2 + 1 + 1 + 2));
}

TEST_F(TextureDeviceTest, S3tcBlocksSampleRightAndOnlyTheFirstLevelIsUploaded) {
    // Colour 0 red, colour 1 blue; the bottom row alternates red and blue, the other
    // rows are blue.
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x55, 0x55, 0x55};
    std::vector<uint8_t> levels = block;
    // Two more levels (2 x 2 and 1 x 1), one block each: the whole data is larger
    // than the level the GL receives.
    levels.insert(levels.end(), block.begin(), block.end());
    levels.insert(levels.end(), block.begin(), block.end());
    Image image = MakeImage(4, 4, EnginePixelType::DXT1, 0, levels);
    image.levels = 3;
    unsigned name = 0;
    Device().CreateGLTexture(image, name, false, true, "dxt1");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> texels = testsupport::ReadTexels(name, 4, 4);
    auto at = [&](int x, int y) {
        const uint8_t* p = &texels[size_t(y * 4 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(1, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(2, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(3, 3), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Device().GetTextureMemory(), 24u);

    // Data shorter than its first level is refused, never read past its end.
    testsupport::ReportRecorder rec;
    Image shortImage = MakeImage(8, 8, EnginePixelType::DXT5, 0, std::vector<uint8_t>(16));
    unsigned other = 0;
    Device().CreateGLTexture(shortImage, other, false, true, "short");
    EXPECT_TRUE(rec.HasMessage("image.dataSize >= levelBytes"));
    EXPECT_EQ(Device().GetTextureMemory(), 24u);
}

TEST_F(TextureDeviceTest, CreationSetsSamplerStateOnTheScratchUnitAndKeepsTheDrawingChannel) {
    Texture drawn(1, 1, 0);
    drawn.BeginUse(ResourceLoadMode::Sync);
    // Channel 2 takes no part in the draw mode: the flags keep it.
    Device().BindTexture(&drawn, 2, 0x10000);
    ASSERT_EQ(Device().GetActiveChannel(), 2);

    testsupport::ReportRecorder rec;
    // Not clamped and 100 wide: reported, then made with repeat wrapping.
    const Image image =
        MakeImage(100, 64, EnginePixelType::RGBA8888, 4, std::vector<uint8_t>(100 * 64 * 4, 7));
    unsigned name = 0;
    Device().CreateGLTexture(image, name, true, false, "");
    EXPECT_TRUE(rec.HasMessage("(w & (w - 1)) == 0"));
    EXPECT_FALSE(rec.HasMessage("(h & (h - 1)) == 0"));
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE2);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), drawn.GetHandle());
    EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    Device().BindTexture(nullptr, 0, 0);
    GLuint gl = name;
    glDeleteTextures(1, &gl);
}

TEST_F(TextureDeviceTest, BindAppliesChangedSamplerStateOnce) {
    Texture tex(2, 2, 9);
    tex.BeginUse(ResourceLoadMode::Sync);
    tex.SetFilter(Render::TextureFilter::Nearest);
    tex.SetAddressMode(Render::TextureAddress::Repeat);
    tex.Bind(1, 0x10000);
    EXPECT_EQ(Device().GetCurrentTexture(), &tex);
    EXPECT_FALSE(tex._filteringChanged);
    EXPECT_FALSE(tex._addressModeChanged);
    EXPECT_EQ(TextureParameter(tex.GetHandle(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(tex.GetHandle(), GL_TEXTURE_WRAP_T), GL_REPEAT);

    // Binding null unbinds the channel and clears the current texture.
    Device().BindTexture(nullptr, 1, 0);
    EXPECT_EQ(Device().GetCurrentTexture(), nullptr);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    {
        testsupport::ReportRecorder rec;
        tex._filtering = 7;
        tex._filteringChanged = true;
        tex.Bind(0, 0);
        EXPECT_TRUE(rec.HasMessage("Invalid filtering type"));
    }
    Device().BindTexture(nullptr, 0, 0);
}

TEST_F(TextureDeviceTest, BindingAnUnusedTextureWarnsAndLoadsIt) {
    Texture tex(2, 1, 200);
    tex.path.clear();
    tex.textureID = "blank";
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    tex.Bind(0, 0);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              std::vector<std::string>{"Bind without BeginUse texture path=, id=blank"});
    EXPECT_TRUE(tex.IsLoaded());
    EXPECT_EQ(tex.GetUseCount(), 1);
    EXPECT_FALSE(tex.IsEmpty());
    ExpectTexels(testsupport::ReadTexels(tex.GetHandle(), 2, 1),
                 {200, 200, 200, 200, 200, 200, 200, 200}, 0, "blank");
    // Loaded now: a second bind neither warns nor loads again.
    tex.Bind(0, 0);
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());
    EXPECT_EQ(tex.GetUseCount(), 1);

    {
        testsupport::ReportRecorder rec;
        tex.Bind(4, 0);
        EXPECT_TRUE(rec.HasMessage("channel < MAX_USED_CHANNELS"));
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(unit, GL_TEXTURE4);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), tex.GetHandle());
    }
    tex.EndUse(ResourceLoadMode::Sync);
    // A new context starts on unit 0 with nothing bound, and so does the device.
    Device().ReleaseWindowGL();
    Device().BindHeadlessGL(16, 16);
    EXPECT_EQ(Device().GetActiveChannel(), 0);
    EXPECT_EQ(Device().GetCurrentTexture(), nullptr);
}

TEST_F(TextureDeviceTest, RegionUpdatesClipWithoutShiftingOrOverrunning) {
    Texture tex(4, 2, 0);
    tex.BeginUse(ResourceLoadMode::Sync);
    // A 3 x 2 source whose pixels name their own column and row.
    auto source = [](int w, int h) {
        std::vector<uint8_t> p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.insert(p.end(), {uint8_t(10 + x), uint8_t(20 + y), 0, 255});
        return p;
    };
    testsupport::ReportRecorder rec;
    // From x = -1: source columns 1 and 2 land at columns 0 and 1.
    const std::vector<uint8_t> left = source(3, 2);
    Device().UpdateTextureRegion(&tex, -1, 0, 3, 2, left.data());
    EXPECT_TRUE(rec.HasMessage("x >= 0"));
    // From x = 2 with 4 columns: cut at the right edge, rows kept apart.
    const std::vector<uint8_t> right = source(4, 2);
    Device().UpdateTextureRegion(&tex, 2, 0, 4, 2, right.data());
    EXPECT_TRUE(rec.HasMessage("x + width <= w"));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectTexels(testsupport::ReadTexels(tex.GetHandle(), 4, 2),
                 {11, 20, 0, 255, 12, 20, 0, 255, 10, 20, 0, 255, 11, 20, 0, 255,  //
                  11, 21, 0, 255, 12, 21, 0, 255, 10, 21, 0, 255, 11, 21, 0, 255},
                 0, "region");
    // The update leaves the texture bound on the active channel, not current.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex.GetHandle());

    rec.Clear();
    Device().UpdateTextureRegion(nullptr, 0, 0, 1, 1, left.data());
    EXPECT_TRUE(rec.HasMessage("Texture pointer is null"));
    tex.EndUse(ResourceLoadMode::Sync);
}

TEST_F(TextureDeviceTest, AlphaAtlasRegionFromBelowTheBottomRow) {
    Texture atlas(2, 2, 0);
    atlas.SetImage([] {
        Image a(2, 2);
        a.pixelType = EnginePixelType::Alpha;
        a.components = 1;
        a.hasAlpha = true;
        a.data = Image::Allocate(4, true);
        return a;
    }());
    atlas.BeginUse(ResourceLoadMode::Sync);
    testsupport::ReportRecorder rec;
    // Rows of the source: 1 2 / 3 4 / 5 6; from y = -1 the first row is cut away.
    const uint8_t glyph[] = {1, 2, 3, 4, 5, 6};
    Device().UpdateTextureRegion(&atlas, 0, -1, 2, 3, glyph);
    EXPECT_TRUE(rec.HasMessage("y >= 0"));
    ExpectTexels(testsupport::ReadTexels(atlas.GetHandle(), 2, 2),
                 {0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6}, 0, "alpha");
    atlas.EndUse(ResourceLoadMode::Sync);
}

TEST_F(TextureDeviceTest, TextureMemoryFollowsUploadAndReleaseAndNeverGoesBelowZero) {
    Texture tex(4, 4, 1);
    EXPECT_EQ(tex.GetMemoryInUse(), 148);
    tex.BeginUse(ResourceLoadMode::Sync);
    const unsigned name = tex.GetHandle();
    EXPECT_EQ(Device().GetTextureMemory(), 64u);
    EXPECT_EQ(tex.GetMemoryInUse(), 148 + 64);
    // The pixel data was released after the upload; the sizes stay.
    EXPECT_FALSE(tex.image.data);

    tex.EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(Device().GetTextureMemory(), 0u);
    EXPECT_TRUE(tex.IsEmpty());
    // The GL name stays with a 1 x 1 image.
    EXPECT_EQ(tex.GetHandle(), name);
    EXPECT_TRUE(glIsTexture(name));
    // A texel fits at (0, 0) of a 1 x 1 image, but not at (1, 0) or (0, 1).
    glBindTexture(GL_TEXTURE_2D, name);
    while (glGetError() != GL_NO_ERROR) {
    }
    const uint8_t texel[4] = {0, 0, 0, 0};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    // Releasing again finds no GPU texture and changes nothing.
    Device().ReleaseTexture(&tex);
    EXPECT_EQ(Device().GetTextureMemory(), 0u);

    // Loaded again into the kept name: the blank data comes back zero-filled.
    tex.BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(tex.GetHandle(), name);
    ExpectTexels(testsupport::ReadTexels(name, 4, 4), std::vector<int>(64, 0), 0, "reloaded");

    // Another texture holds memory while this one's image is replaced by a smaller
    // one: its release takes off its own image's count and stops at zero.
    Texture other(2, 2, 0);
    other.BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(Device().GetTextureMemory(), 64u + 16u);
    Device().ReleaseTexture(&tex);
    EXPECT_EQ(Device().GetTextureMemory(), 16u);
    Device().UploadTextureData(&tex, MakeImage(1, 1, EnginePixelType::RGBA8888, 4, {1, 2, 3, 4}));
    EXPECT_EQ(Device().GetTextureMemory(), 16u + 4u);
    // The texture's own description is left as it was.
    EXPECT_EQ(tex.image.width, 4);
    EXPECT_EQ(tex.image.components, 4);
    other.EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(Device().GetTextureMemory(), 4u);
    tex.EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(Device().GetTextureMemory(), 0u);
}

TEST_F(TextureDeviceTest, DestroyingATextureDeletesItsGlName) {
    // Destroyed while loaded, and destroyed after an unload that kept the name.
    for (bool loadedAtTheEnd : {true, false}) {
        unsigned name = 0;
        {
            Texture::HardPtr tex(new Texture(2, 2, 5));
            tex->BeginUse(ResourceLoadMode::Sync);
            name = tex->GetHandle();
            Device().BindTexture(tex.get(), 0, 0);
            ASSERT_TRUE(glIsTexture(name));
            tex->EndUse(ResourceLoadMode::Sync);
            EXPECT_EQ(Device().GetCurrentTexture(), nullptr);
            EXPECT_TRUE(glIsTexture(name));
            if (loadedAtTheEnd) {
                tex->BeginUse(ResourceLoadMode::Sync);
            }
        }
        EXPECT_FALSE(glIsTexture(name)) << loadedAtTheEnd;
        EXPECT_EQ(Device().GetTextureMemory(), 0u);
    }
}

TEST_F(TextureDeviceTest, MemoryFiguresOfUploadedTextures) {
    struct Case {
        uint8_t type;
        int components;
        size_t bytes;
        int memory;
    } cases[] = {
        {EnginePixelType::RGBA8888, 4, 256 * 256 * 4, 148 + 262144},
        {EnginePixelType::DXT1, 0, 256 * 256 / 2, 148 + 32768},
        {EnginePixelType::DXT5, 0, 256 * 256, 148 + 65536},
    };
    for (const Case& c : cases) {
        Texture tex;
        tex.SetImage(MakeImage(256, 256, c.type, c.components, std::vector<uint8_t>(c.bytes)));
        tex.BeginUse(ResourceLoadMode::Sync);
        EXPECT_EQ(tex.GetMemoryInUse(), c.memory);
        EXPECT_EQ(Device().GetTextureMemory(), unsigned(c.bytes));
        tex.EndUse(ResourceLoadMode::Sync);
    }
}
