#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rivo/ImageBuffers.h"

namespace {

struct FreeFloat {
    void operator()(FloatImage* image) const { FreeFloatImage(image); }
};
using FloatPtr = std::unique_ptr<FloatImage, FreeFloat>;

float* Px(FloatImage* image, int x, int y) {
    return image->rows[y] + 4 * x;
}

// A byte image (64 MiB, as the fixed stride asks) of width x height whose channel c
// of pixel (x, y) is x + 2y + 10c.
std::unique_ptr<ByteImage> Bytes(int width, int height) {
    auto image = std::make_unique<ByteImage>();
    image->width = width;
    image->height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                image->pixels[y][x][c] = uint8_t(x + 2 * y + 10 * c);
            }
        }
    }
    return image;
}

}  // namespace

TEST(ImageBuffers, AllocationAndCopies) {
    FloatPtr image(AllocFloatImage(3, 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_NE(image->rows[1], nullptr);
    EXPECT_EQ(image->rows[2], nullptr);
    EXPECT_EQ(Px(image.get(), 2, 1)[3], 0.0f);
    Px(image.get(), 2, 1)[3] = 5.5f;
    FloatPtr copy(CopyFloatImage(image.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(Px(copy.get(), 2, 1)[3], 5.5f);
    EXPECT_NE(copy->rows[0], image->rows[0]);

    EXPECT_EQ(AllocFloatImage(4097, 1), nullptr);
    EXPECT_EQ(AllocFloatImage(1, -1), nullptr);
    FloatPtr widest(AllocFloatImage(4096, 1));
    EXPECT_NE(widest, nullptr);

    // Sizes beyond the fixed stride or the capacity are refused, and nothing is written.
    auto source = Bytes(3, 2);
    auto target = std::make_unique<ByteImage>();
    EXPECT_EQ(CopyByteImage(target.get(), source.get()), 1);
    EXPECT_EQ(target->width, 3);
    EXPECT_EQ(target->pixels[1][2][3], source->pixels[1][2][3]);
    target->width = 7;
    source->width = 4097;
    EXPECT_EQ(CopyByteImage(target.get(), source.get()), 0);
    EXPECT_EQ(target->width, 7);
    image->width = 4;  // past its capacity
    EXPECT_EQ(CopyFloatImage(image.get()), nullptr);
    EXPECT_EQ(ByteAlphaToGrey(source.get()), 0);
    EXPECT_EQ(ByteImageSquaredError(source.get(), source.get()), -1.0);
}

TEST(ImageBuffers, SquaredErrorAndArithmetic) {
    auto a = Bytes(2, 2);
    auto b = Bytes(2, 2);
    b->pixels[1][1][2] += 3;  // differs by 3 and by -4
    b->pixels[0][0][3] -= 4;
    EXPECT_EQ(ByteImageSquaredError(a.get(), b.get()), 25.0);
    b->height = 1;
    EXPECT_EQ(ByteImageSquaredError(a.get(), b.get()), -1.0);

    FloatPtr f(AllocFloatImage(2, 2));
    ASSERT_EQ(ByteToFloatImage(f.get(), a.get(), 0), 1);
    EXPECT_EQ(Px(f.get(), 1, 1)[2], float(1 + 2 + 20));
    EXPECT_EQ(Px(f.get(), 1, 1)[3], 255.0f);
    ASSERT_EQ(ByteToFloatImage(f.get(), a.get(), 1), 1);
    EXPECT_EQ(Px(f.get(), 1, 1)[3], float(1 + 2 + 30));

    FloatPtr g(AllocFloatImage(2, 2));
    EXPECT_EQ(FloatMinusByte(g.get(), f.get(), a.get()), 1);  // f holds a: all zero
    EXPECT_EQ(Px(g.get(), 1, 0)[1], 0.0f);
    Px(g.get(), 1, 0)[1] = 1.5f;
    EXPECT_EQ(FloatPlusFloat(g.get(), f.get(), g.get()), 1);  // into one of the inputs
    EXPECT_EQ(Px(g.get(), 1, 0)[1], float(1 + 10) + 1.5f);
    EXPECT_EQ(FloatMinusFloat(g.get(), g.get(), f.get()), 1);
    EXPECT_EQ(Px(g.get(), 1, 0)[1], 1.5f);

    FloatPtr small(AllocFloatImage(1, 2));
    EXPECT_EQ(FloatPlusFloat(g.get(), f.get(), small.get()), 0);   // sizes differ
    EXPECT_EQ(FloatMinusFloat(small.get(), f.get(), f.get()), 0);  // no room
    EXPECT_EQ(ByteToFloatImage(small.get(), a.get(), 0), 0);
}

TEST(ImageBuffers, AlphaToGrey) {
    auto bytes = Bytes(2, 1);
    EXPECT_EQ(ByteAlphaToGrey(bytes.get()), 1);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(bytes->pixels[0][1][c], 31);
    }
    FloatPtr f(AllocFloatImage(3, 1));
    const float alphas[3] = {10.0f, 200.0f, -50.0f};
    for (int x = 0; x < 3; ++x) {
        Px(f.get(), x, 0)[3] = alphas[x];
    }
    EXPECT_EQ(FloatAlphaToGrey(f.get(), 2.0f, 1.0f), 1);
    const float grey[3] = {21.0f, 255.0f, 0.0f};
    for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Px(f.get(), x, 0)[c], grey[x]) << x;
        }
        EXPECT_EQ(Px(f.get(), x, 0)[3], alphas[x]);
    }
}

TEST(ImageBuffers, ClampWithAndWithoutSpreadingTheError) {
    FloatPtr plain(AllocFloatImage(3, 3));
    Px(plain.get(), 1, 1)[0] = 300.0f;
    Px(plain.get(), 0, 0)[2] = -8.0f;
    FloatPtr spread(CopyFloatImage(plain.get()));
    EXPECT_EQ(ClampFloatImage(plain.get(), 0.0f, 255.0f, 0), 1);
    EXPECT_EQ(Px(plain.get(), 1, 1)[0], 255.0f);
    EXPECT_EQ(Px(plain.get(), 0, 1)[0], 0.0f);
    EXPECT_EQ(Px(plain.get(), 0, 0)[2], 0.0f);

    EXPECT_EQ(ClampFloatImage(spread.get(), 0.0f, 255.0f, 1), 1);
    // The centre's excess of 45 goes a quarter each to its four neighbours.
    EXPECT_EQ(Px(spread.get(), 1, 1)[0], 255.0f);
    for (const auto& n : {std::pair<int, int>{0, 1}, {2, 1}, {1, 0}, {1, 2}}) {
        EXPECT_EQ(Px(spread.get(), n.first, n.second)[0], 11.25f);
    }
    EXPECT_EQ(Px(spread.get(), 0, 0)[0], 0.0f);
    // The corner's deficit of 8: -2 to the right and below, and -2 twice to itself
    // (its clamped left and upper neighbours); then the plain clamp.
    EXPECT_EQ(Px(spread.get(), 0, 0)[2], 0.0f);
    EXPECT_EQ(Px(spread.get(), 1, 0)[2], 0.0f);
    Px(spread.get(), 2, 2)[1] = 260.0f;
    EXPECT_EQ(ClampFloatImage(spread.get(), 0.0f, 255.0f, 1), 1);
    EXPECT_EQ(Px(spread.get(), 1, 2)[1], 1.25f);
    EXPECT_EQ(Px(spread.get(), 2, 2)[1], 255.0f);  // the corner's own shares clamped again
}

TEST(ImageBuffers, MaskedFillTakesTheMiddleOfEachCell) {
    // 6 x 5: the second cell column and row are cut short by the edges.
    FloatPtr f(AllocFloatImage(6, 5));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            Px(f.get(), x, y)[0] = float(10 * y + x);
        }
    }
    std::vector<uint8_t> mask(6 * 5, 1);
    mask[0 * 6 + 0] = 0;  // takes (2, 2)
    mask[3 * 6 + 3] = 0;  // takes (2, 2)
    mask[1 * 6 + 5] = 0;  // takes (5, 2): column 6 lies outside, the last is used
    mask[4 * 6 + 4] = 0;  // takes (5, 4): row 6 lies outside
    EXPECT_EQ(MaskedFill(f.get(), mask.data()), 1);
    EXPECT_EQ(Px(f.get(), 0, 0)[0], 22.0f);
    EXPECT_EQ(Px(f.get(), 3, 3)[0], 22.0f);
    EXPECT_EQ(Px(f.get(), 5, 1)[0], 25.0f);
    EXPECT_EQ(Px(f.get(), 4, 4)[0], 45.0f);
    EXPECT_EQ(Px(f.get(), 1, 1)[0], 11.0f);  // kept
    EXPECT_EQ(MaskedFill(f.get(), nullptr), 0);
}
