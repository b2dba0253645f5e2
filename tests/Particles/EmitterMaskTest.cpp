/*
 * Tests EmitterMask, which reads a luminance record (width, height, bytes) from a library-like
 * file or a gray image, keeps the pixels inside its luminance band, and picks random points on lit
 * pixels in proportion to their weight. The fixture writes each record into a shared temporary
 * folder that the virtual file system reads, and points the mask at it with SetSource before Load
 * or BeginUse. The tests cover the shared generator, weighting and scaling, the choice between
 * sparse and full tables, weights past 32 bits, and unloading. They also check that bad sizes and
 * missing data are reported and leave an empty mask that gives its middle.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "IO/VirtualFileSystem.h"
#include "Core/Resource.h"
#include "Particles/EmitterMask.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

// Appends the value as four little-endian bytes: 300 gives 0x2c, 0x01, 0, 0. Going through
// uint32_t makes -4 come out as fc ff ff ff, so negative sizes can be written.
void PutInt32(std::string& s, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
}

// Mask records written into library-like files in a folder that the virtual file
// system can read; each record is preceded by some bytes, as in a library.
class EmitterMaskTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        IO::VirtualFileSystem::Instance().AddBasePath(dir_->Path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Writes the record (width, height, bytes) at offset 7 of a new file and gives a
    // mask reading it.
    EmitterMaskPtr MaskFrom(int32_t width, int32_t height, const std::vector<uint8_t>& bytes,
                            float scaleX = 1.0f, float scaleY = 1.0f) {
        // "library" is seven characters, so the width starts at offset 7, the offset passed to
        // SetSource below.
        std::string content = "library";
        PutInt32(content, width);
        PutInt32(content, height);
        content.append(bytes.begin(), bytes.end());
        // counter_ gives each mask in a test its own file. A new fixture starts again at mask0 and
        // overwrites the earlier file in the shared folder.
        const std::string file = "mask" + std::to_string(counter_++) + ".pbi";
        dir_->Write(file, content);
        // The band 0 to 255 leaves every nonzero byte lit; the image test below shows a narrower
        // band darkening values outside it.
        EmitterMaskPtr mask(new EmitterMask("textures/particles/m", 0, 255, scaleX, scaleY));
        mask->SetSource(file, 7);
        return mask;
    }

    // Created once for the suite and added as a base path, so every test's files sit in one
    // folder.
    static testsupport::TempDir* dir_;
    int counter_ = 0;
};

testsupport::TempDir* EmitterMaskTest::dir_ = nullptr;

TEST(EmitterMaskRandom, StepsTheSharedLinearCongruentialGenerator) {
    EmitterMask::SeedRandom(1);
    // Seed 1 steps to 1 * 19993 + 1 = 19994; each step is x * 19993 + 1.
    EXPECT_EQ(EmitterMask::NextRandom(), 19994u);
    EXPECT_EQ(EmitterMask::NextRandom(), uint32_t(19994u * 19993u + 1u));
    EmitterMask::SeedRandom(0xffffffffu);
    // The product wraps modulo 2^32, as uint32_t arithmetic does.
    EXPECT_EQ(EmitterMask::NextRandom(), uint32_t(0xffffffffu * 19993u + 1u));
}

TEST_F(EmitterMaskTest, PixelsAreChosenInProportionToTheirWeight) {
    // Pixels 0 and 3 are dark; pixel 2 weighs twice as much as pixel 1.
    EmitterMaskPtr mask = MaskFrom(4, 1, {0, 100, 200, 0});
    mask->Load(ResourceLoadMode::Sync);
    // The weight is the sum of the lit bytes: 100 + 200 = 300.
    ASSERT_EQ(mask->GetTotalWeight(), 300u);
    EmitterMask::SeedRandom(12345);
    int counts[4] = {0, 0, 0, 0};
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        const FPoint p = mask->RandomPoint(1.0f);
        // x = pixel - width div 2 + a fraction in [0, 1)
        const int pixel = static_cast<int>(std::floor(p.x)) + 2;
        ASSERT_GE(pixel, 0);
        ASSERT_LT(pixel, 4);
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LT(p.y, 1.0f);
        ++counts[pixel];
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[3], 0);
    // With 30000 draws, about 10000 and 20000 are expected, so 0.1 allows the usual spread.
    EXPECT_NEAR(double(counts[2]) / counts[1], 2.0, 0.1);
}

TEST_F(EmitterMaskTest, PointsFallInsideTheLitPixelScaled) {
    EmitterMaskPtr mask = MaskFrom(3, 1, {255, 0, 0}, 2.0f, 3.0f);
    mask->Load(ResourceLoadMode::Sync);
    EmitterMask::SeedRandom(7);
    for (int i = 0; i < 2000; ++i) {
        // The lit pixel is column 0 of 3, and 3 div 2 = 1, so x is in [-1, 0) before scaling.
        // Times scaleX 2 and the argument 0.5, that stays [-1, 0); y goes from [0, 1) to [0, 1.5)
        // with scaleY 3.
        const FPoint p = mask->RandomPoint(0.5f);
        // x in [-1, 0) * scale x, y in [0, 1) * scale y, both times the argument.
        ASSERT_GE(p.x, -1.0f * 2.0f * 0.5f);
        ASSERT_LT(p.x, 0.0f);
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LT(p.y, 1.0f * 3.0f * 0.5f);
    }
}

TEST_F(EmitterMaskTest, LargeMasksWithFewLitPixelsUseTheSparseTable) {
    struct Case {
        int width, height, lit;
        bool sparse;
        size_t tableSize;
    };
    // The table has one more entry than the pixels it indexes: all pixels plus one when full, the
    // lit pixels plus one when sparse. The sparse table needs more than 5000 pixels and at most
    // 100 lit.
    const Case cases[] = {
        {100, 50, 100, false, 5001},  // exactly 5000 pixels: full table
        {5001, 1, 100, true, 101},    // more than 5000 pixels, 100 lit: sparse
        {5001, 1, 101, false, 5002},  // 101 lit: full table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " lit " << c.lit);
        std::vector<uint8_t> bytes(size_t(c.width * c.height), 0);
        for (int k = 0; k < c.lit; ++k) {
            // Steps of 37 from 11 reach at most 100 * 37 + 11 = 3711, inside both sizes and never
            // repeating. 1 + k % 200 is never zero, so each of these pixels is lit.
            bytes[size_t(k * 37 + 11)] = uint8_t(1 + k % 200);
        }
        EmitterMaskPtr mask = MaskFrom(c.width, c.height, bytes);
        mask->Load(ResourceLoadMode::Sync);
        EXPECT_EQ(mask->IsSparse(), c.sparse);
        EXPECT_EQ(mask->GetTableSize(), c.tableSize);
        // Whichever table, the points fall in lit pixels only.
        EmitterMask::SeedRandom(99);
        for (int i = 0; i < 500; ++i) {
            const FPoint p = mask->RandomPoint(1.0f);
            // Undoes the centering: 5001 div 2 = 2500, so floor(x) of -2500 is pixel 0.
            const int px = static_cast<int>(std::floor(p.x)) + c.width / 2;
            const int py = static_cast<int>(std::floor(p.y)) + c.height / 2;
            ASSERT_TRUE(px >= 0 && px < c.width && py >= 0 && py < c.height);
            ASSERT_NE(bytes[size_t(py * c.width + px)], 0) << px << "," << py;
        }
    }
}

TEST_F(EmitterMaskTest, UnloadingFreesTheTableAndZeroesTheSize) {
    EmitterMaskPtr mask = MaskFrom(64, 64, std::vector<uint8_t>(64 * 64, 9));
    const size_t unloaded = mask->GetMemoryInUse();
    mask->Load(ResourceLoadMode::Sync);
    EXPECT_EQ(mask->GetWidth(), 64);
    EXPECT_EQ(mask->GetHeight(), 64);
    // A full table of 64 * 64 + 1 entries of eight bytes each is the least the loaded mask adds.
    EXPECT_GE(mask->GetMemoryInUse(), unloaded + (64 * 64 + 1) * sizeof(uint64_t));
    mask->Unload(ResourceLoadMode::Sync);
    EXPECT_EQ(mask->GetWidth(), 0);
    EXPECT_EQ(mask->GetHeight(), 0);
    EXPECT_EQ(mask->GetMemoryInUse(), unloaded);
    // Not loaded: the middle, and no division by a zero weight.
    const FPoint p = mask->RandomPoint(1.0f);
    EXPECT_EQ(p, FPoint(0.0f, 0.0f));
    // A second load rebuilds it.
    mask->Load(ResourceLoadMode::Sync);
    EXPECT_EQ(mask->GetTotalWeight(), 64u * 64u * 9u);
}

TEST_F(EmitterMaskTest, WeightsAboveTwoToTheThirtyTwoReachEveryRow) {
    // 17.2 million fully weighted pixels weigh 4,386,816,000 together, more than a
    // 32-bit sum holds.
    const int width = 4096, height = 4200;
    // 4096 * 4200 pixels of 255 need a 64-bit total.
    EmitterMaskPtr mask =
        MaskFrom(width, height, std::vector<uint8_t>(size_t(width) * height, 255));
    mask->Load(ResourceLoadMode::Sync);
    ASSERT_EQ(mask->GetTotalWeight(), uint64_t(width) * height * 255u);
    EmitterMask::SeedRandom(777);
    int upperHalf = 0, lastRows = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        // floor(y) runs from -2100 to 2099 here; adding 2100 gives the row.
        const int row = static_cast<int>(std::floor(mask->RandomPoint(1.0f).y)) + height / 2;
        ASSERT_GE(row, 0);
        ASSERT_LT(row, height);
        upperHalf += row < height / 2;
        // The last 2% of the rows lie beyond the first 2^32 of the weight.
        lastRows += row >= height - height / 50;
    }
    // The weight is even over the rows, so about 2000 of 4000 draws fall in the first half; 200 is
    // the allowed drift.
    EXPECT_NEAR(upperHalf, draws / 2, draws / 20);
    // 4200 / 50 = 84 rows, rows 4116 to 4199, hold 2% of the weight, so about 80 draws with 40 of
    // leeway. The weight before row 4116 is 4116 * 4096 * 255 = 4,299,079,680, past 2^32.
    EXPECT_NEAR(lastRows, draws / 50, draws / 100);
}

TEST_F(EmitterMaskTest, AnAllDarkMaskGivesItsMiddle) {
    EmitterMaskPtr mask = MaskFrom(5, 5, std::vector<uint8_t>(25, 0));
    mask->Load(ResourceLoadMode::Sync);
    // All bytes are zero, so the weight is 0 and RandomPoint gives the middle rather than dividing
    // by it.
    EXPECT_EQ(mask->GetTotalWeight(), 0u);
    EXPECT_EQ(mask->RandomPoint(1.0f), FPoint(0.0f, 0.0f));
}

TEST_F(EmitterMaskTest, SizesBeyondTheFileAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        int32_t width, height;
        size_t bytes;
    };
    // Each case needs more bytes than the file holds. 2^30 squared is far beyond 16, a negative
    // size can never match, -65536 squared is 2^32 and wraps to zero in 32 bits, and 4 x 4 needs
    // 16 bytes where 15 are given.
    const Case cases[] = {
        {"huge sizes", 1 << 30, 1 << 30, 16},
        {"negative width", -4, 4, 16},
        {"negative both", -65536, -65536, 16},
        {"one byte short", 4, 4, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitterMaskPtr mask = MaskFrom(c.width, c.height, std::vector<uint8_t>(c.bytes, 50));
        // Made after MaskFrom so that only what Load reports is recorded.
        testsupport::ReportRecorder rec;
        mask->Load(ResourceLoadMode::Sync);
        EXPECT_TRUE(rec.HasMessage("read == luminance.size()"));
        EXPECT_TRUE(rec.HasMessage("Invalid data"));
        EXPECT_EQ(mask->GetWidth(), 0);
        EXPECT_EQ(mask->GetHeight(), 0);
        EXPECT_EQ(mask->GetTableSize(), 0u);
        EXPECT_EQ(mask->RandomPoint(1.0f), FPoint(0.0f, 0.0f));
    }
}

TEST_F(EmitterMaskTest, MissingDataHaltsInvalidData) {
    {
        // No source at all.
        EmitterMask& mask = *new EmitterMask("", 0, 255, 1.0f, 1.0f);
        // hold owns the mask and frees it at the end of the block; the reference is only for the
        // calls.
        EmitterMaskPtr hold(&mask);
        testsupport::ReportRecorder rec;
        mask.Load(ResourceLoadMode::Sync);
        EXPECT_TRUE(rec.HasMessage("Invalid data"));
    }
    {
        // The file ends inside the width and height.
        dir_->Write("cut.pbi", std::string("lib\x02\x00", 5));
        EmitterMask& mask = *new EmitterMask("textures/particles/cut", 0, 255, 1.0f, 1.0f);
        EmitterMaskPtr hold(&mask);
        mask.SetSource("cut.pbi", 3);
        testsupport::ReportRecorder rec;
        mask.Load(ResourceLoadMode::Sync);
        EXPECT_TRUE(rec.HasMessage("Invalid data"));
        EXPECT_EQ(mask.GetTableSize(), 0u);
    }
}

TEST_F(EmitterMaskTest, MissingLibraryFileHaltsWithTheFileNotFoundError) {
    EmitterMaskPtr mask(new EmitterMask("textures/particles/gone", 0, 255, 1.0f, 1.0f));
    mask->SetSource("no_such_library.pbi", 0);
    testsupport::ReportRecorder rec;
    // The use loads the mask and reports the missing file by name; EndUse gives the use back.
    mask->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(rec.HasMessage("File not found: no_such_library.pbi"));
    EXPECT_EQ(mask->GetTableSize(), 0u);
    EXPECT_EQ(mask->RandomPoint(1.0f), FPoint(0.0f, 0.0f));
    mask->EndUse(ResourceLoadMode::Sync);
}

TEST_F(EmitterMaskTest, UseCountsLoadAndUnloadTheMask) {
    EmitterMaskPtr mask = MaskFrom(2, 2, {1, 2, 3, 4});
    mask->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(mask->IsLoaded());
    // 1 + 2 + 3 + 4 = 10. EndUse drops the count to zero, which unloads the mask and clears its
    // sizes and table.
    EXPECT_EQ(mask->GetTotalWeight(), 10u);
    mask->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(mask->IsLoaded());
    EXPECT_EQ(mask->GetWidth(), 0);
    EXPECT_EQ(mask->GetTableSize(), 0u);
}

// Writes a gray PNG (rows from the top) into the folder.
void WriteGrayPng(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rows) {
    // ASSERT_NE returns from this void function when the file cannot be opened.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // One byte per gray pixel, so row y starts at y * width in the buffer.
        png_write_row(png, const_cast<uint8_t*>(rows.data() + y * width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST_F(EmitterMaskTest, ImageMasksKeepOnlyTheLuminanceBand) {
    // Top row 10, 50, 100, 250; bottom row 0, 120, 0, 0. With the band 40 to 200 the
    // 10 and the 250 are dark.
    WriteGrayPng(dir_->Path() + "/band.png", 4, 2, {10, 50, 100, 250, 0, 120, 0, 0});
    EmitterMaskPtr mask(new EmitterMask("band", 40, 200, 1.0f, 1.0f));
    mask->Load(ResourceLoadMode::Sync);
    ASSERT_EQ(mask->GetWidth(), 4);
    ASSERT_EQ(mask->GetHeight(), 2);
    // 10 and 250 fall outside 40 to 200, and zeros stay dark, which leaves 50 + 100 + 120 = 270.
    EXPECT_EQ(mask->GetTotalWeight(), 50u + 100u + 120u);
    EmitterMask::SeedRandom(3);
    int counts[2][4] = {};
    for (int i = 0; i < 6000; ++i) {
        const FPoint p = mask->RandomPoint(1.0f);
        const int col = static_cast<int>(std::floor(p.x)) + 2;
        // Height 2, 2 div 2 = 1, so floor(y) of -1 is row 0, the image's bottom row.
        const int row = static_cast<int>(std::floor(p.y)) + 1;
        ASSERT_TRUE(col >= 0 && col < 4 && row >= 0 && row < 2);
        ++counts[row][col];
    }
    // The image's rows are counted from the bottom one, as the image holds them.
    EXPECT_EQ(counts[0][0] + counts[0][2] + counts[0][3] + counts[1][0] + counts[1][3], 0);
    EXPECT_GT(counts[0][1], 0);  // 120
    EXPECT_GT(counts[1][1], 0);  // 50
    EXPECT_GT(counts[1][2], 0);  // 100
    // 100 weighs twice as much as 50 in the top image row.
    EXPECT_NEAR(double(counts[1][2]) / counts[1][1], 2.0, 0.25);
}

TEST_F(EmitterMaskTest, AMissingImageHaltsInvalidData) {
    // No image of that name exists in the folder, and no source is set.
    EmitterMaskPtr mask(new EmitterMask("no_such_mask", 0, 255, 1.0f, 1.0f));
    testsupport::ReportRecorder rec;
    mask->Load(ResourceLoadMode::Sync);
    EXPECT_TRUE(rec.HasMessage("Invalid data"));
    EXPECT_EQ(mask->GetTableSize(), 0u);
}

// Any resource that is not a mask.
class OtherResource : public Resource {
public:
    // Only the two overrides that Resource needs, so it can go through the mask loader.
    const std::string& GetName() const override { return name_; }
    int GetMemoryInUse() const override { return 0; }
    std::string name_ = "other";
};

TEST(EmitterMaskLoader, RefusesResourcesThatAreNotMasks) {
    boost::intrusive_ptr<EmitterMaskLoader> loader(new EmitterMaskLoader);
    boost::intrusive_ptr<OtherResource> other(new OtherResource);
    testsupport::ReportRecorder rec;
    // Both calls refuse the resource and each reports once, giving a count of 2.
    loader->LoadData(other.get());
    loader->UnloadData(other.get());
    EXPECT_EQ(rec.Count(), 2u);
    EXPECT_TRUE(rec.HasMessage("emitterMask != NULL"));
}

}  // namespace
