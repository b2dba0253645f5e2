// Choosing image files by name, loading them through the file layer, header
// reads into the information table, padding, and "GfxFileInfo.xml".
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "IO/VirtualFileSystem.h"
#include "Render/Image.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Support/ReportRecorder.h"

using fixtures::Bytes;
using Render::Image;
using Render::ImageInfo;
using Render::ImageLoader;
namespace Table = Render::ImageInfoTable;

namespace {

// Each test works in a folder of its own below the working directory, which the
// virtual file system serves.
class ImageLoaderTest : public ::testing::Test {
protected:
    // Clears the information table first so records left by other tests cannot decide
    // SelectImageType; the folder is removed before it is made so files from an earlier aborted
    // run don't count.
    void SetUp() override {
        Table::Clear();
        dir_ = std::string("imgtest_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Table::Clear();
        std::filesystem::remove_all(dir_);
    }
    std::string P(const std::string& name) const { return dir_ + "/" + name; }
    // Writes below the test's folder, creating any subfolders the name contains.
    void Write(const std::string& name, const Bytes& bytes) const {
        fixtures::WriteFile(P(name), bytes);
    }

    std::string dir_;
};

// An RGB PNG of the top-down Pattern, w x h.
Bytes SmallPng(int w, int h) {
    fixtures::PngPicture s;
    s.width = w;
    s.height = h;
    s.colorType = PNG_COLOR_TYPE_RGB;
    s.rows = fixtures::Pattern(w, h, 3);
    return fixtures::EncodePng(s);
}

}  // namespace

TEST_F(ImageLoaderTest, ProbeOrderAndPairs) {
    struct Case {
        std::vector<std::string> files;
        Render::ImageType type;
        std::string path;
        std::string alpha;
    } cases[] = {
        {{"hero.png", "hero.jpg"}, Render::IT_PNG, "hero.png", ""},
        {{"hero.png", "hero.jpg", "hero.pvrtc"}, Render::IT_PVRTC, "hero.pvrtc", ""},
        {{"hero.dds", "hero.webp", "hero.png"}, Render::IT_WEBP, "hero.webp", ""},
        {{"hero.dds", "hero.jpg"}, Render::IT_JPG, "hero.jpg", ""},
        {{"hero.dds"}, Render::IT_DDS, "hero.dds", ""},
        {{"hero.dds", "hero_pb.jpg", "hero_pa.jpg"}, Render::IT_DDS, "hero.dds", ""},
        {{"hero_pb.jpg", "hero_pa.jpg"}, Render::IT_JPG, "hero_pb.jpg", "hero_pa.jpg"},
        {{"hero_pb.jpg"}, Render::IT_JPG, "hero_pb.jpg", ""},
        {{"hero_pa.jpg"}, Render::IT_NONE, "hero", ""},
        {{}, Render::IT_NONE, "hero", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own subfolder so the files of one case never reach the next.
        const std::string sub = "case" + std::to_string(n++) + "/";
        for (const std::string& f : c.files) {
            Write(sub + f, {1});
        }
        // The extension given with the name does not matter.
        std::string path = P(sub + "hero.xyz");
        // Starts non-empty to show that the alpha path is cleared, not left as it was, when there
        // is no pair.
        std::string alpha = "stale";
        EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), c.type) << sub;
        // With nothing found, the path is the bare name with its extension stripped: "hero".
        EXPECT_EQ(path, P(sub + c.path)) << sub;
        EXPECT_EQ(alpha, c.alpha.empty() ? "" : P(sub + c.alpha)) << sub;
    }
}

TEST_F(ImageLoaderTest, TableChoosesWithoutTouchingTheDisk) {
    // No file exists; the record's bits alone choose PNG over DDS and set the path.
    Table::Register(P("hero"), ImageInfo{Render::FORMAT_PNG | Render::FORMAT_DDS, 4, 4, false});
    std::string path = P("hero");
    std::string alpha;
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_PNG);
    EXPECT_EQ(path, P("hero.png"));

    // Records under the _pb and _pa keys with the JPEG bit make a pair, and both paths are set.
    Table::Register(P("pair_pb"), ImageInfo{Render::FORMAT_JPG, 0, 0, false});
    Table::Register(P("pair_pa"), ImageInfo{Render::FORMAT_JPG, 0, 0, false});
    path = P("pair");
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_JPG);
    EXPECT_EQ(path, P("pair_pb.jpg"));
    EXPECT_EQ(alpha, P("pair_pa.jpg"));

    // A record without format bits, or a "_pb" record without the JPEG bit, is
    // passed over and the files are probed.
    Table::Register(P("odd"), ImageInfo{0, 1, 1, false});
    Table::Register(P("odd_pb"), ImageInfo{Render::FORMAT_PNG, 0, 0, false});
    // Neither record counts, so the disk is probed and finds odd.dds.
    Write("odd.dds", {1});
    path = P("odd");
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_DDS);
}

TEST_F(ImageLoaderTest, LoadsEachFormatByName) {
    // 4 x 2 RGBA rows, top first, 16 bytes per row.
    const Bytes rgba = fixtures::Pattern(4, 2, 4);
    Write("a.png", SmallPng(4, 2));
    Write("b.webp", fixtures::EncodeWebp(4, 2, 4, rgba));
    fixtures::DdsFile d;
    d.width = 4;
    d.height = 2;
    d.pitch = 16;
    const uint32_t f[8] = {32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
    std::copy(f, f + 8, d.format);
    d.payload = rgba;
    // Swaps bytes 0 and 2 of each pixel so the file holds B, G, R, A, and decoding has to give
    // back the RGBA pattern.
    for (size_t i = 0; i < d.payload.size(); i += 4) {
        std::swap(d.payload[i], d.payload[i + 2]);  // DDS files hold B, G, R, A
    }
    Write("c.dds", fixtures::MakeDds(d));

    Image png, webp, dds;
    ASSERT_TRUE(png.LoadFromFile(P("a")));
    // The extension given is ignored: "b.png" finds b.webp.
    ASSERT_TRUE(webp.LoadFromFile(P("b.png")));
    ASSERT_TRUE(dds.LoadFromFile(P("c")));
    EXPECT_EQ(png.pixelType, EnginePixelType::RGB888);
    EXPECT_EQ(webp.pixelType, EnginePixelType::RGBA8888);
    EXPECT_EQ(dds.pixelType, EnginePixelType::RGBA8888);
    // Bottom row first in every one of them.
    EXPECT_EQ(std::memcmp(png.data.get(), fixtures::Pattern(4, 2, 3).data() + 12, 12), 0);
    EXPECT_EQ(std::memcmp(webp.data.get(), rgba.data() + 16, 16), 0);
    EXPECT_EQ(std::memcmp(dds.data.get(), rgba.data() + 16, 16), 0);
}

TEST_F(ImageLoaderTest, JpegPairAndSingleJpeg) {
    const int w = 8, h = 8;
    // The alpha file is RGB with 240 in red and 0 in the others, so a correct result shows the
    // mask is taken from the first channel.
    Bytes alphaRgb(size_t(w) * h * 3, 0);
    for (size_t i = 0; i < alphaRgb.size(); i += 3) {
        alphaRgb[i] = 240;  // only the first channel counts as alpha
    }
    // Quality 100 keeps the flat colours within the few units the checks allow.
    Write("hero_pb.jpg", fixtures::EncodeJpeg(w, h, 3, Bytes(size_t(w) * h * 3, 60), 100));
    Write("hero_pa.jpg", fixtures::EncodeJpeg(w, h, 3, alphaRgb, 100));
    Image img;
    ASSERT_TRUE(img.LoadFromFile(P("hero")));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGBA8888);
    EXPECT_TRUE(img.hasAlpha);
    // data[0] is the first pixel's red from the colour file, and data[3] its alpha from the mask
    // file.
    EXPECT_NEAR(img.data[0], 60, 3);
    EXPECT_NEAR(img.data[3], 240, 4);

    // Without the _pa file the _pb file loads alone as RGB, and the hasAlpha set beforehand is
    // cleared.
    std::filesystem::remove(P("hero_pa.jpg"));
    Image single;
    single.hasAlpha = true;
    ASSERT_TRUE(single.LoadFromFile(P("hero")));
    EXPECT_EQ(single.pixelType, EnginePixelType::RGB888);
    EXPECT_FALSE(single.hasAlpha);
}

TEST_F(ImageLoaderTest, MissingFilesAreReported) {
    testsupport::ReportRecorder rec;
    Image img;
    // Finding no file reports "ImageType not found" with the name as given.
    EXPECT_FALSE(img.LoadFromFile(P("nothing")));
    EXPECT_TRUE(rec.HasMessage("ImageType not found for file: " + P("nothing")));

    rec.Clear();
    // Each loader reports the missing path under its own name; the pair loader names the colour
    // file.
    EXPECT_FALSE(ImageLoader::LoadPNG(&img, P("nothing.png")));
    EXPECT_FALSE(ImageLoader::LoadWEBP(&img, P("nothing.webp")));
    EXPECT_FALSE(ImageLoader::LoadDDS(&img, P("nothing.dds")));
    EXPECT_FALSE(ImageLoader::LoadPVRTC(&img, P("nothing.pvrtc")));
    EXPECT_FALSE(ImageLoader::LoadJPG(&img, P("nothing.jpg")));
    EXPECT_FALSE(ImageLoader::LoadJPGWithMask(&img, P("c.jpg"), P("a.jpg")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPNG: file not found - " + P("nothing.png")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadWEBP: file not found - " + P("nothing.webp")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadDDS: file not found - " + P("nothing.dds")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPVRTC: file not found - " + P("nothing.pvrtc")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadJPG: file not found - " + P("nothing.jpg")));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadJPGWithMask: file not found - " + P("c.jpg")));
    EXPECT_FALSE(img.data);
}

TEST_F(ImageLoaderTest, VirtualFileSystemFirstThenTheWorkingDirectory) {
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    // A base path serves names relative to itself.
    Write("base/imgtest_vfs_hero.webp", fixtures::EncodeWebp(2, 2, 3, fixtures::Pattern(2, 2, 3)));
    // Once added, the base path serves the bare name imgtest_vfs_hero from the folder base.
    vfs.AddBasePath(P("base"));
    std::string path = "imgtest_vfs_hero";
    std::string alpha;
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_WEBP);
    Image viaVfs;
    ASSERT_TRUE(viaVfs.LoadFromFile("imgtest_vfs_hero"));
    EXPECT_EQ(viaVfs.width, 2);

    // With the write directory elsewhere, a file only in the working directory is
    // still found and read.
    Write("fallback.png", SmallPng(3, 2));
    // With the write directory moved into the test folder, the file in the working directory is
    // still found.
    vfs.SetWriteDirectory(P("wd"));
    path = P("fallback");
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_PNG);
    Image viaHost;
    // The result is kept and checked only after the write directory is restored, so a failing
    // ASSERT cannot leave it pointing into the test folder for later tests.
    const bool loaded = viaHost.LoadFromFile(P("fallback"));
    vfs.SetWriteDirectory(".");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(viaHost.width, 3);
}

TEST_F(ImageLoaderTest, HostFallbackStaysInTheWorkingDirectory) {
    testsupport::ReportRecorder rec;
    // A file outside the working directory, reachable by an absolute path and by "..".
    const std::filesystem::path outside =
        std::filesystem::current_path().parent_path() / "imgtest_outside.png";
    fixtures::WriteFile(outside.string(), SmallPng(2, 2));
    Image img;
    // An absolute path, ".." from the working directory, and a path into the test folder that
    // climbs two levels all reach that file, and each is refused as not found.
    EXPECT_FALSE(ImageLoader::LoadPNG(&img, outside.string()));
    EXPECT_FALSE(ImageLoader::LoadPNG(&img, "../imgtest_outside.png"));
    EXPECT_FALSE(ImageLoader::LoadPNG(&img, P("../../imgtest_outside.png")));
    std::string path = "../imgtest_outside";
    std::string alpha;
    // Selection refuses the same places, so no type is chosen.
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_NONE);
    path = outside.parent_path().string() + "/imgtest_outside";
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_NONE);
    std::filesystem::remove(outside);
    EXPECT_FALSE(img.data);
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPNG: file not found - " + outside.string()));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPNG: file not found - ../imgtest_outside.png"));
}

TEST_F(ImageLoaderTest, PadToPowerOfTwo) {
    // 3 x 5 RGB with every byte 7.
    Image img(3, 5);
    img.components = 3;
    img.pixelType = EnginePixelType::RGB888;
    img.data = Image::Allocate(3 * 5 * 3);
    std::memset(img.data.get(), 7, 3 * 5 * 3);
    // The sides rise to the next powers of two, 3 to 4 and 5 to 8; the old pixels keep their row
    // and column, the new ones are 0, and a row is now 4 * 3 = 12 bytes.
    ImageLoader::PadToPowerOfTwo(img);
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int expected = (x < 3 && y < 5) ? 7 : 0;
                ASSERT_EQ(img.data[(y * 4 + x) * 3 + c], expected) << x << "," << y;
            }
        }
    }
    // Compressed images are left alone.
    Image dxt(3, 5);
    // A DXT1 image keeps its 3 x 5 size.
    dxt.pixelType = EnginePixelType::DXT1;
    dxt.data = Image::Allocate(16);
    ImageLoader::PadToPowerOfTwo(dxt);
    EXPECT_EQ(dxt.width, 3);
}

TEST_F(ImageLoaderTest, ReadInfoFromTableOrHeader) {
    // A record serves ReadInfo without any file, and the extension in the path is stripped to find
    // it.
    Table::Register(P("known"), ImageInfo{Render::FORMAT_PNG, 30, 40, true});
    Image a;
    Image::ReadInfo(a, P("known.png"));
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.height, 40);
    EXPECT_TRUE(a.hasAlpha);
    EXPECT_FALSE(a.data);

    Write("fresh.png", SmallPng(5, 6));
    Image b;
    // The hasAlpha set beforehand is cleared because the PNG is RGB.
    b.hasAlpha = true;
    Image::ReadInfo(b, P("fresh"));
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.height, 6);
    EXPECT_FALSE(b.hasAlpha);
    EXPECT_FALSE(b.data);
    ImageInfo rec;
    // Reading the header also registers a record under the name without its extension.
    ASSERT_TRUE(Table::Lookup(P("fresh"), Render::FORMAT_PNG, &rec));
    EXPECT_EQ(rec.width, 5);

    // A 9 x 3 pair: the size comes from the colour file, alpha is set, and both keys get records.
    Write("pair_pb.jpg", fixtures::EncodeJpeg(9, 3, 3, Bytes(9 * 3 * 3, 1)));
    Write("pair_pa.jpg", fixtures::EncodeJpeg(9, 3, 1, Bytes(9 * 3, 1)));
    Image c;
    Image::ReadInfo(c, P("pair"));
    EXPECT_EQ(c.width, 9);
    EXPECT_TRUE(c.hasAlpha);
    EXPECT_TRUE(Table::Lookup(P("pair_pb"), Render::FORMAT_JPG));
    EXPECT_TRUE(Table::Lookup(P("pair_pa"), Render::FORMAT_JPG));

    // Nothing found: logged, the image and the table unchanged.
    Image d(1, 2);
    // No file and no record: the image keeps its 1 x 2 size and nothing is registered.
    Image::ReadInfo(d, P("none"));
    EXPECT_EQ(d.width, 1);
    EXPECT_FALSE(Table::Lookup(P("none"), 0));
}

TEST_F(ImageLoaderTest, PvrtcContainer) {
    testsupport::ReportRecorder rec;
    const Bytes data(8 * 8 / 2, 0x33);
    // 8 x 8 at 4 bits per pixel is 32 bytes; with flags 0x19 and a non-zero alpha mask the picture
    // decodes to RGBA with alpha.
    Write("ok.pvrtc", fixtures::MakePvr(8, 8, 0x19, 0xff, data));
    Image img;
    ASSERT_TRUE(img.LoadFromFile(P("ok")));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGBA8888);
    EXPECT_EQ(img.components, 4);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.width, 8);

    // Every 4 bpp block with modulation 0x55555555 and colours 0x801FFC00 decodes
    // to (159, 0, 95, 255).
    Bytes blocks;
    // Four 8-byte blocks, each a modulation word then a colour word written little-endian, cover
    // the 8 x 8 picture in 4 x 4 pixel blocks.
    for (int b = 0; b < 4; ++b) {
        for (uint32_t word : {0x55555555u, 0x801FFC00u}) {
            for (int i = 0; i < 4; ++i) {
                blocks.push_back(uint8_t(word >> (8 * i)));
            }
        }
    }
    Write("known.pvrtc", fixtures::MakePvr(8, 8, 0x0D, 0, blocks));
    Image known;
    ASSERT_TRUE(known.LoadFromFile(P("known")));
    // An alpha mask of 0 gives hasAlpha false.
    EXPECT_FALSE(known.hasAlpha);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(Bytes(known.data.get() + i * 4, known.data.get() + i * 4 + 4),
                  (Bytes{159, 0, 95, 255}))
            << i;
    }

    ImageInfo info;
    // With a null image and an info, only the header is read.
    ASSERT_TRUE(ImageLoader::LoadPVRTC(nullptr, P("ok.pvrtc"), &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_TRUE(info.hasAlpha);

    // A wrong tag and a short header are logged, not reported; the image stays empty.
    Write("tag.pvrtc", fixtures::MakePvr(8, 8, 0x19, 0, data, 0x12345678));
    Write("short.pvrtc", Bytes(20, 0));
    Image bad;
    // 20 bytes is shorter than the 52-byte header.
    EXPECT_FALSE(ImageLoader::LoadPVRTC(&bad, P("tag.pvrtc")));
    EXPECT_FALSE(ImageLoader::LoadPVRTC(&bad, P("short.pvrtc")));
    EXPECT_EQ(rec.Count(), 0u);

    // Sides that are no powers of two, too large, or data shorter than they need.
    Write("npot.pvrtc", fixtures::MakePvr(12, 8, 0x19, 0, Bytes(4096, 1)));
    Write("huge.pvrtc", fixtures::MakePvr(8192, 8, 0x19, 0, Bytes(4096, 1)));
    // 64 x 64 at 2 bits per pixel needs 1024 bytes of data; only 100 are given.
    Write("little.pvrtc", fixtures::MakePvr(64, 64, 0x18, 0, Bytes(100, 1)));
    Write("format.pvrtc", fixtures::MakePvr(8, 8, 0x22, 0, data));
    for (const char* name : {"npot.pvrtc", "huge.pvrtc", "little.pvrtc", "format.pvrtc"}) {
        rec.Clear();
        // Each of these fails with a report, unlike the tag and short-header cases.
        EXPECT_FALSE(ImageLoader::LoadPVRTC(&bad, P(name))) << name;
        EXPECT_GT(rec.Count(), 0u) << name;
    }
    EXPECT_FALSE(bad.data);

    // A container without data keeps its compressed type.
    Write("empty.pvrtc", fixtures::MakePvr(8, 8, 0x0C, 0, {}));
    Image empty;
    // A header whose data length is 0 succeeds with the compressed pixel type and no pixels.
    ASSERT_TRUE(ImageLoader::LoadPVRTC(&empty, P("empty.pvrtc")));
    EXPECT_EQ(empty.pixelType, EnginePixelType::RGB_PVRTC_2BPP);
    EXPECT_FALSE(empty.data);
}

TEST_F(ImageLoaderTest, PvrtcTruncatedAnywhereFailsCleanly) {
    // 16 x 16 at 2 bits per pixel needs exactly 64 bytes of data.
    const Bytes file = fixtures::MakePvr(16, 16, 0x18, 0xff, Bytes(64, 0x5A));
    // With the 52-byte header the whole file is 116 bytes; cuts inside the header and cuts 53 to
    // 115, which hold only part of the data, all fail.
    for (size_t cut = 1; cut < file.size(); ++cut) {
        testsupport::ReportRecorder rec;
        Write("cut.pvrtc", Bytes(file.begin(), file.begin() + cut));
        Image img;
        // Only the bare header loads (as a container without data).
        EXPECT_EQ(ImageLoader::LoadPVRTC(&img, P("cut.pvrtc")), cut == 52) << cut;
        EXPECT_FALSE(img.data) << cut;
    }
    Image whole;
    Write("whole.pvrtc", file);
    EXPECT_TRUE(ImageLoader::LoadPVRTC(&whole, P("whole.pvrtc")));
}

TEST_F(ImageLoaderTest, TableIsSafeToReadWhileTheMainThreadWrites) {
    // A one-byte probe.png with no record, so the readers find it by probing the disk while
    // records are being added.
    Write("probe.png", {1});
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        // Three readers select repeatedly until stopped; found counts their PNG results, so a
        // positive count shows they ran during the writes.
        readers.emplace_back([&] {
            while (!stop) {
                std::string path = P("probe");
                std::string alpha;
                if (ImageLoader::SelectImageType(path, alpha) == Render::IT_PNG) {
                    ++found;
                }
            }
        });
    }
    // 20000 distinct keys are registered from the main thread while the readers run.
    for (int i = 0; i < 20000; ++i) {
        Table::Register(P("k") + std::to_string(i), ImageInfo{Render::FORMAT_PNG, 1, 1, false});
    }
    stop = true;
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_GT(found.load(), 0);
    // The last registration is visible after the threads join.
    EXPECT_TRUE(Table::Lookup(P("k19999"), Render::FORMAT_PNG));
}

namespace {

class GfxFileInfoTest : public ::testing::Test {
protected:
    // Each test starts and ends with an empty table and no GfxFileInfo.xml in the working
    // directory, where ReadGfxFileInfo reads it.
    void SetUp() override { Table::Clear(); }
    void TearDown() override {
        std::filesystem::remove("GfxFileInfo.xml");
        Table::Clear();
    }
    void WriteInfo(const std::string& xml) {
        fixtures::WriteFile("GfxFileInfo.xml", Bytes(xml.begin(), xml.end()));
    }
};

}  // namespace

TEST_F(GfxFileInfoTest, KeysAndRecords) {
    WriteInfo(
        "<Images>\n"
        "  <i path='ui/button' width='20' height='10' png='' png2x=''/>\n"
        "  <i path='ui/pair' jpg_pa='' jpg_pb='' alphaChannel='false'/>\n"
        "  <i path='ui/hd' webpHD=''/>\n"
        "  <i path='ui/both' width='3' height='4' png=''/>\n"
        "  <other path='ui/both' width='9' height='9' dds='false'/>\n"
        "  <i path='ui/variants' jpg_pbHD2x='' jpg_pc2x='' dds_pcHD='' pvrtcHD2x=''/>\n"
        "</Images>\n");
    ImageLoader::ReadGfxFileInfo();
    EXPECT_TRUE(Table::IsLoaded());

    ImageInfo r;
    // The png attribute sets the PNG bit, width and height come from the element, and hasAlpha is
    // true when there is no alphaChannel attribute.
    ASSERT_TRUE(Table::Lookup("ui/button", Render::FORMAT_PNG, &r));
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 10);
    EXPECT_TRUE(r.hasAlpha);
    // png2x adds an "@2x" key; there is no HD key.
    EXPECT_TRUE(Table::Lookup("ui/button@2x", Render::FORMAT_PNG));
    EXPECT_FALSE(Table::Lookup("ui/buttonHD", 0));

    // jpg_pa and jpg_pb register only the _pa and _pb keys; alphaChannel='false' gives hasAlpha
    // false, and with no size attributes the width is 0.
    EXPECT_FALSE(Table::Lookup("ui/pair", 0));
    ASSERT_TRUE(Table::Lookup("ui/pair_pa", Render::FORMAT_JPG, &r));
    EXPECT_FALSE(r.hasAlpha);
    EXPECT_EQ(r.width, 0);
    EXPECT_TRUE(Table::Lookup("ui/pair_pb", Render::FORMAT_JPG));
    std::string path = "ui/pair";
    std::string alpha;
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_JPG);
    EXPECT_EQ(path, "ui/pair_pb.jpg");
    EXPECT_EQ(alpha, "ui/pair_pa.jpg");

    // webpHD registers only the "HD" key.
    EXPECT_TRUE(Table::Lookup("ui/hdHD", Render::FORMAT_WEBP));
    EXPECT_FALSE(Table::Lookup("ui/hd", 0));

    // A second element of another tag with the same path and dds='false' leaves the size at 3 x 4.
    ASSERT_TRUE(Table::Lookup("ui/both", Render::FORMAT_PNG | Render::FORMAT_DDS, &r));
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 4);

    ImageInfo v;
    // The HD@2x _pb key carries the bits of all three formats named on the element; jpg_pc2x adds
    // the "_pc@2x" key and pvrtcHD2x the "HD@2x" key.
    ASSERT_TRUE(Table::Lookup("ui/variantsHD@2x_pb", Render::FORMAT_JPG, &v));
    EXPECT_EQ(v.formats, Render::FORMAT_JPG | Render::FORMAT_DDS | Render::FORMAT_PVRTC);
    EXPECT_TRUE(Table::Lookup("ui/variants_pc@2x", 0));
    EXPECT_TRUE(Table::Lookup("ui/variantsHD@2x", Render::FORMAT_PVRTC));
    // The other formats' "_pc" resolution variants only add their bit.
    EXPECT_FALSE(Table::Lookup("ui/variants_pcHD", 0));
    EXPECT_FALSE(Table::Lookup("ui/variants", 0));
}

TEST_F(GfxFileInfoTest, MissingMalformedAndPathlessInput) {
    // Reading with no file empties the table, stale records included, and leaves it marked as not
    // loaded.
    Table::Register("stale", ImageInfo{Render::FORMAT_PNG, 1, 1, false});
    ImageLoader::ReadGfxFileInfo();
    EXPECT_FALSE(Table::IsLoaded());
    EXPECT_FALSE(Table::Lookup("stale", 0));

    testsupport::ReportRecorder rec;
    // The element is never closed, so the XML is malformed: one report and nothing loaded.
    WriteInfo("<Images><i path='a' png=''></Images>");
    ImageLoader::ReadGfxFileInfo();
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_FALSE(Table::IsLoaded());
    EXPECT_FALSE(Table::Lookup("a", 0));

    rec.Clear();
    // An element without a path is reported and skipped; the next element still registers, and no
    // empty key is made.
    WriteInfo("<Images><i png=''/><i path='b' jpg=''/></Images>");
    ImageLoader::ReadGfxFileInfo();
    EXPECT_TRUE(rec.HasMessage("Attribute 'path' doesn't exist"));
    EXPECT_TRUE(Table::IsLoaded());
    EXPECT_TRUE(Table::Lookup("b", Render::FORMAT_JPG));
    EXPECT_FALSE(Table::Lookup("", 0));
}
