// The stretch box: reading boxes and stripes, the partition of a rectangle, the
// tiles of a tiled cell, drawing in both modes (pixels read back), mirrored boxes,
// the hit test, and stripe sizes of 0 and below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "GUI/StretchBox.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using GUI::StretchBox;
using testsupport::Picture;
using StretchBoxTest = testsupport::WidgetKit;

StretchBox LoadStretchBox(const std::string& xml) {
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    StretchBox box;
    box.Load(doc.first_node());
    return box;
}

std::string StripeSizes(const StretchBox::Stripes& stripes) {
    std::string s;
    for (const StretchBox::Stripe& stripe : stripes) {
        s += (s.empty() ? "" : " ") + std::string(stripe.stretched ? "s" : "f") +
             std::to_string(stripe.size);
    }
    return s;
}

// A colour per texture column (red rises by 16 a column, from 8), the same in
// every row: which column a pixel shows can be read from its red.
Color TexelColumnColor(int x) {
    return Color(static_cast<uint8_t>(8 + 16 * x), 0, 200, 255);
}

Picture ColumnStripesPicture(int width, int height) {
    Picture picture(width, height, testsupport::WidgetKit::kBlack);
    for (int x = 0; x < width; ++x) {
        picture.Fill(IRect(x, 0, 1, height), TexelColumnColor(x));
    }
    return picture;
}

// Draws the box into a new scene over (x1, y1) to (x2, y2); the number of quads
// drawn.
int64_t DrawStretchBox(StretchBox& box, float x1, float x2, float y1, float y2) {
    Render::device->BeginScene();
    Render::device->SetScreenProjection();
    Render::device->SetBlendMode(BlendMode::Normal);
    return box.Draw(x1, x2, y1, y2);
}

TEST(StretchBoxPartition, FixedStripesKeepTheirSizeAndStretchedOnesShareTheRest) {
    using S = StretchBox::Stripe;
    struct Case {
        const char* what;
        StretchBox::Stripes stripes;
        float length;
        std::vector<float> screen;
        std::vector<int64_t> texture;
    } cases[] = {
        {"margins",
         {S(10, false), S(20, true), S(10, false)},
         100,
         {0, 10, 90, 100},
         {0, 10, 30, 40}},
        {"shares by size", {S(10, true), S(30, true)}, 80, {0, 20, 80}, {0, 10, 40}},
        {"narrower than the fixed stripes",
         {S(10, false), S(20, true), S(10, false)},
         15,
         {0, 10, 10, 20},
         {0, 10, 30, 40}},
        {"no stretched size", {S(0, true), S(4, false)}, 50, {0, 0, 4}, {0, 0, 4}},
        {"a negative fixed stripe", {S(-5, false), S(10, true)}, 20, {0, -5, 20}, {0, -5, 5}},
        {"a negative stretched stripe",
         {S(12, false), S(-8, true), S(12, false)},
         30,
         {0, 12, 12, 24},
         {0, 12, 4, 16}},
        {"no stripes", {}, 10, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StretchBox::Partition p = StretchBox::Divide(c.stripes, c.length);
        EXPECT_EQ(p.screen, c.screen);
        EXPECT_EQ(p.texture, c.texture);
    }
}

TEST(StretchBoxTiles, WholeTilesThenACutOneEvenOfWidthZero) {
    std::vector<std::string> tiles;
    StretchBox::ForEachTile(100, 50, 10, 8, 2, 3, 4, 4, [&](const FRect& r, const FRect& t) {
        tiles.push_back(
            std::to_string(int(r.xStart)) + "+" + std::to_string(int(r.xEnd - r.xStart)) + "," +
            std::to_string(int(r.yStart)) + "+" + std::to_string(int(r.yEnd - r.yStart)) + " t" +
            std::to_string(int(t.xStart)) + "-" + std::to_string(int(t.xEnd)) + "," +
            std::to_string(int(t.yStart)) + "-" + std::to_string(int(t.yEnd)));
    });
    // 10 = 2 x 4 + 2 across; 8 = 2 x 4 exactly up, so the last row has height 0.
    const std::vector<std::string> expected = {
        "100+4,50+4 t2-6,3-7", "100+4,54+4 t2-6,3-7", "100+4,58+0 t2-6,3-3",
        "104+4,50+4 t2-6,3-7", "104+4,54+4 t2-6,3-7", "104+4,58+0 t2-6,3-3",
        "108+2,50+4 t2-4,3-7", "108+2,54+4 t2-4,3-7", "108+2,58+0 t2-4,3-3"};
    EXPECT_EQ(tiles, expected);

    int count = 0;
    StretchBox::ForEachTile(0, 0, 10, 10, 0, 0, 0, 4, [&](const FRect&, const FRect&) { ++count; });
    StretchBox::ForEachTile(0, 0, 10, 10, 0, 0, 4, 0, [&](const FRect&, const FRect&) { ++count; });
    EXPECT_EQ(count, 0);
}

TEST_F(StretchBoxTest, LoadsModesMarginsAndStripeLists) {
    AddTexture("frame", 16, 12, kBlack);
    struct Case {
        const char* attributes;
        const char* children;
        StretchBox::Mode mode;
        bool noCenter;
        const char* columns;
        const char* rows;
        std::vector<std::string> reports;
    } cases[] = {
        {"", "", StretchBox::Stretch, false, "s16", "s12", {}},
        {"mode='tile' left='3' right='4' top='2' bottom='5'",
         "",
         StretchBox::Tile,
         false,
         "f3 s9 f4",
         "f5 s5 f2",
         {}},
        {"mode='tiled' no_center='false'", "", StretchBox::Tile, true, "s16", "s12", {}},
        {"mode='stretch' no_center=''", "", StretchBox::Stretch, true, "s16", "s12", {}},
        {"mode='Stretch'", "", StretchBox::Stretch, false, "s16", "s12", {"false"}},
        {"mode='tile' left='2'",
         "<horizontalStripes><stripe size='5' type='stretched'/><stripe size='6' "
         "type='fixed'/></horizontalStripes><verticalStripes><stripe size='7' "
         "type='fixed'/></verticalStripes><horizontalStripes><stripe size='1' "
         "type='odd'/></horizontalStripes>",
         StretchBox::Tile,
         false,
         "s5 f6 f1",
         "f7",
         {"false", "left == 0 && right == 0"}},
        {"bottom='1'",
         "<verticalStripes><stripe size='0' type='stretched'/></verticalStripes>",
         StretchBox::Stretch,
         false,
         "s16",
         "s1",
         {"size > 0", "top == 0 && bottom == 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        testsupport::ReportRecorder reports;
        const StretchBox box = LoadStretchBox(std::string("<box texture='frame' ") + c.attributes +
                                              ">" + c.children + "</box>");
        EXPECT_EQ(box.GetMode(), c.mode);
        EXPECT_EQ(box.IsNoCenter(), c.noCenter);
        EXPECT_EQ(StripeSizes(box.GetHorizontalStripes()), c.columns);
        EXPECT_EQ(StripeSizes(box.GetVerticalStripes()), c.rows);
        std::vector<std::string> messages;
        for (const Checks::Report& r : reports.Reports()) {
            messages.push_back(r.message);
        }
        EXPECT_EQ(messages, c.reports);
    }
}

TEST_F(StretchBoxTest, WithoutTextureNothingIsBuiltDrawnOrHit) {
    testsupport::ReportRecorder reports;
    StretchBox box = LoadStretchBox("<box left='2'/>");
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Reports()[0].message, "Attribute 'texture' doesn't exist");
    EXPECT_EQ(reports.Reports()[1].message, "false");
    EXPECT_TRUE(box.GetHorizontalStripes().empty());
    reports.Clear();
    DrawStretchBox(box, 0, 10, 0, 10);
    EXPECT_TRUE(box.IsTransparentAt(1, 1, 10, 10));
    EXPECT_EQ(reports.Count(), 2u);
    EXPECT_EQ(CountInk(IRect(0, 0, 20, 20)), 0);
}

// A 3 x 3 texture of nine colours drawn as a nine-patch over 30 x 21: the corners
// keep their pixel, the edges and the centre stretch.
TEST_F(StretchBoxTest, StretchedCellsAndTheLeftOutCentre) {
    Picture picture(3, 3, kBlack);
    auto cell = [](int i, int j) {
        return Color(static_cast<uint8_t>(40 + 80 * i), static_cast<uint8_t>(40 + 80 * j), 90, 255);
    };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            picture.Set(i, j, cell(i, j));
        }
    }
    AddTexture("nine", picture);
    for (bool noCenter : {false, true}) {
        SCOPED_TRACE(noCenter);
        StretchBox box =
            LoadStretchBox(std::string("<box texture='nine' left='1' right='1' top='1' "
                                       "bottom='1'") +
                           (noCenter ? " no_center=''" : "") + "/>");
        DrawStretchBox(box, 10, 40, 20, 41);
        EXPECT_TRUE(HasColor(10, 20, cell(0, 0)));
        EXPECT_TRUE(HasColor(39, 40, cell(2, 2)));
        EXPECT_TRUE(HasColor(11, 20, cell(1, 0)));
        EXPECT_TRUE(HasColor(38, 20, cell(1, 0)));
        EXPECT_TRUE(HasColor(10, 39, cell(0, 1)));
        EXPECT_TRUE(HasColor(39, 21, cell(2, 1)));
        EXPECT_TRUE(HasColor(25, 30, noCenter ? kBlack : cell(1, 1)));
        EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)),
                  noCenter ? 30 * 21 - 28 * 19 : 30 * 21);
    }
}

// Tiles repeat the cell's part of the texture at its pixel size; the last one is
// cut.
TEST_F(StretchBoxTest, TiledCellsRepeatTheirPartOfTheTexture) {
    AddTexture("cols", ColumnStripesPicture(6, 2));
    StretchBox box = LoadStretchBox(
        "<box texture='cols' mode='tile'><horizontalStripes><stripe size='1' type='fixed'/>"
        "<stripe size='4' type='stretched'/><stripe size='1' type='fixed'/></horizontalStripes>"
        "</box>");
    DrawStretchBox(box, 0, 12, 0, 5);
    // Columns: texel 0 at 0; texels 1..4 repeated over 1..10 (1-4, 5-8, 9-10 cut);
    // texel 5 at 11.
    const int expectedTexel[12] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 5};
    for (int x = 0; x < 12; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(HasColor(x, 0, TexelColumnColor(expectedTexel[x])));
        EXPECT_TRUE(HasColor(x, 4, TexelColumnColor(expectedTexel[x])));
    }
    EXPECT_TRUE(HasColor(12, 0, kBlack));
    EXPECT_TRUE(HasColor(0, 5, kBlack));
}

// Given right to left (and top to bottom), the box is mirrored about its first
// corner and covers the span between the two.
TEST_F(StretchBoxTest, ReversedBoxIsMirroredOverTheSameSpan) {
    AddTexture("cols", ColumnStripesPicture(8, 4));
    for (const char* mode : {"stretch", "tile"}) {
        SCOPED_TRACE(mode);
        StretchBox box = LoadStretchBox(
            std::string("<box texture='cols' left='2' right='2' mode='") + mode + "'/>");
        DrawStretchBox(box, 60, 20, 30, 10);
        EXPECT_EQ(CountInk(IRect(20, 10, 40, 20)), 40 * 20);
        EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 40 * 20);
        // The first corner (60, 30) shows the texture's left edge.
        EXPECT_TRUE(HasColor(59, 29, TexelColumnColor(0)));
        EXPECT_TRUE(HasColor(58, 10, TexelColumnColor(1)));
        EXPECT_TRUE(HasColor(20, 10, TexelColumnColor(7)));
        EXPECT_TRUE(HasColor(21, 29, TexelColumnColor(6)));
    }
}

// Margins wider than the texture give the stretched stripe a negative size; the
// right margin still shows the texture's last pixels.
TEST_F(StretchBoxTest, MarginsWiderThanTheTexture) {
    AddTexture("cols", ColumnStripesPicture(16, 2));
    for (const char* mode : {"stretch", "tile"}) {
        SCOPED_TRACE(mode);
        testsupport::ReportRecorder reports;
        StretchBox box = LoadStretchBox(
            std::string("<box texture='cols' left='12' right='12' mode='") + mode + "'/>");
        EXPECT_EQ(StripeSizes(box.GetHorizontalStripes()), "f12 s-8 f12");
        DrawStretchBox(box, 0, 30, 0, 2);
        for (int x = 0; x < 12; ++x) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(HasColor(x, 0, TexelColumnColor(x)));
            EXPECT_TRUE(HasColor(12 + x, 1, TexelColumnColor(4 + x)));
        }
        EXPECT_TRUE(HasColor(24, 0, kBlack));
        EXPECT_FALSE(box.IsTransparentAt(23, 1, 30, 2));
        EXPECT_TRUE(box.IsTransparentAt(25, 1, 30, 2));
        EXPECT_EQ(reports.Count(), 0u);
    }
}

// Stripes of size 0 and -5 are reported when read and then drawn and hit-tested as
// stripes of size 1, in both modes.
TEST_F(StretchBoxTest, StripesOfSizeZeroAndBelow) {
    AddTexture("cols", ColumnStripesPicture(16, 16));
    for (const char* mode : {"stretch", "tile"}) {
        SCOPED_TRACE(mode);
        testsupport::ReportRecorder reports;
        StretchBox box = LoadStretchBox(
            std::string("<box texture='cols' mode='") + mode +
            "'><horizontalStripes><stripe size='0' type='stretched'/><stripe size='-5' "
            "type='fixed'/><stripe size='16' type='stretched'/></horizontalStripes>"
            "<verticalStripes><stripe size='0' type='fixed'/><stripe size='16' "
            "type='stretched'/><stripe size='0' type='stretched'/></verticalStripes></box>");
        EXPECT_EQ(reports.Count(), 4u);
        for (const Checks::Report& r : reports.Reports()) {
            EXPECT_EQ(r.message, "size > 0");
        }
        reports.Clear();
        DrawStretchBox(box, 0, 40, 0, 20);
        // Taken as 1, the first two columns push the last one's texture part beyond
        // the texture; drawing reports such coordinates and nothing else.
        for (const Checks::Report& r : reports.Reports()) {
            EXPECT_EQ(r.message, "CheckUV(uv)");
        }
        reports.Clear();
        int opaque = 0;
        for (int y = -2; y <= 22; ++y) {
            for (int x = -7; x <= 42; ++x) {
                opaque += box.IsTransparentAt(float(x), float(y), 40, 20) ? 0 : 1;
                opaque += box.IsTransparentAt(float(x), float(y), -40, -20) ? 0 : 1;
            }
        }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(reports.Count(), 0u);
    }
}

// A stripe read below 1, here the lowest int, is reported and drawn as 1: the box
// keeps its size, and the stretched column the rest of it.
TEST_F(StretchBoxTest, StripeBelowOneIsDrawnAsOne) {
    AddTexture("cols", ColumnStripesPicture(8, 8));
    testsupport::ReportRecorder reports;
    StretchBox box = LoadStretchBox(
        "<box texture='cols' mode='tile'><horizontalStripes><stripe size='5' type='stretched'/>"
        "<stripe size='-2147483648' type='fixed'/></horizontalStripes><verticalStripes>"
        "<stripe size='7' type='fixed'/></verticalStripes></box>");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().message, "size > 0");
    EXPECT_EQ(StripeSizes(box.GetHorizontalStripes()), "s5 f1");
    reports.Clear();
    // 13 tiles across the stretched 63 pixels and 2 across the fixed pixel, in 2
    // rows: the last tile of each row and column is cut, to nothing where the
    // whole tiles fit.
    EXPECT_EQ(DrawStretchBox(box, 0, 64, 0, 32), 30);
    for (int x = 0; x < 64; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(HasColor(x, 3, TexelColumnColor(x < 63 ? x % 5 : 5)));
    }
    EXPECT_TRUE(HasColor(64, 3, kBlack));
    EXPECT_TRUE(HasColor(10, 7, kBlack));
    EXPECT_EQ(reports.Count(), 0u);
}

// Tiles are drawn only where the screen shows them: a box far larger than the
// screen, given either way round and seen near its start or far from it, shows
// the same picture as if every tile were drawn.
TEST_F(StretchBoxTest, TiledBoxBeyondTheScreenShowsTheSamePicture) {
    // Texel (x, y) of 6 x 6 has red 8 + 40 x and green 8 + 40 y.
    Picture picture(6, 6, kBlack);
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            picture.Set(x, y, Color(static_cast<uint8_t>(8 + 40 * x),
                                    static_cast<uint8_t>(8 + 40 * y), 200, 255));
        }
    }
    AddTexture("grid", picture);
    StretchBox box = LoadStretchBox(
        "<box texture='grid' mode='tile' left='1' right='1' top='1' bottom='1'/>");
    // The texel a pixel shows along one axis of a box from first to last: the
    // 1-pixel margins at the ends, texels 1 to 4 repeated from the first corner
    // between them; -1 outside the box.
    auto texel = [](float first, float last, int pixel) {
        const float centre = static_cast<float>(pixel) + 0.5f;
        const float along = last >= first ? centre - first : first - centre;
        const float length = std::fabs(last - first);
        if (along < 0.0f || along > length) {
            return -1;
        }
        if (along < 1.0f) {
            return 0;
        }
        if (along > length - 1.0f) {
            return 5;
        }
        return 1 + static_cast<int>(std::floor(along - 1.0f)) % 4;
    };
    struct Case {
        float x1, x2, y1, y2;
    } cases[] = {
        {-1001, 1129, -999, 1131},
        {1129, -1001, -999, 1131},
        {-1001, 1129, 1131, -999},
        // Near the far corner: the top margin on the screen, 19,000 tiles up.
        {-3, 200000, -77777, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + " " + std::to_string(c.x2) + " " +
                     std::to_string(c.y1) + " " + std::to_string(c.y2));
        const int64_t quads = DrawStretchBox(box, c.x1, c.x2, c.y1, c.y2);
        EXPECT_LE(quads, 40 * 40);
        const std::vector<uint8_t> pixels =
            testsupport::ReadPixels(0, 0, kScreenWidth, kScreenHeight);
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint8_t* p = &pixels[4 * size_t(y * kScreenWidth + x)];
                const int tx = texel(c.x1, c.x2, x);
                const int ty = texel(c.y1, c.y2, y);
                const bool inside = tx >= 0 && ty >= 0;
                const int red = inside ? 8 + 40 * tx : 0;
                const int green = inside ? 8 + 40 * ty : 0;
                wrong += std::abs(p[0] - red) > 2 || std::abs(p[1] - green) > 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A box of a million pixels each way tiled with 1-pixel stripes would take 10^12
// quads; only the tiles on the screen are drawn, and they cover it.
TEST_F(StretchBoxTest, HugeTiledBoxDrawsABoundedNumberOfQuads) {
    AddTexture("dot", Picture(3, 3, kGrey).Set(1, 1, kGold));
    StretchBox box =
        LoadStretchBox("<box texture='dot' mode='tile' left='1' right='1' top='1' bottom='1'/>");
    const int64_t quads = DrawStretchBox(box, -500000, 500000, -500000, 500000);
    EXPECT_GE(quads, kScreenWidth * kScreenHeight);
    EXPECT_LE(quads, (kScreenWidth + 4) * (kScreenHeight + 4));
    EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kGold),
              kScreenWidth * kScreenHeight);
}

// Columns first, then rows: a point on a border shared by two cells belongs to
// the earlier one.
TEST_F(StretchBoxTest, HitTestFindsTheCellAndItsTexturePixel) {
    // 8 x 8, opaque but for a clear 2 x 2 block at texture (5..6, 1..2).
    AddTexture("holes",
               Picture(8, 8, Color(10, 10, 10, 255)).Fill(IRect(5, 1, 2, 2), Color(0, 0, 0, 0)),
               128);
    // Over 20 x 20 the columns (and rows) lie at 0-2, 2-18, 18-20 on screen and at
    // 0-2, 2-6, 6-8 in the texture.
    const StretchBox stretched =
        LoadStretchBox("<box texture='holes' left='2' right='2' top='2' bottom='2' no_center=''/>");
    // One tiled stripe each way: texture pixels repeat every 8 screen pixels.
    const StretchBox tiled = LoadStretchBox("<box texture='holes' mode='tile'/>");
    struct Case {
        const StretchBox* box;
        float x, y;
        bool transparent;
    } cases[] = {
        // On the left column's right border: the left edge cell, texel (2, 4).
        {&stretched, 2, 10, false},
        // On the centre's right border: the left-out centre.
        {&stretched, 18, 10, true},
        {&stretched, 2.5f, 10, true},
        // Bottom edge cell: texel (2 + 4 * 8 / 16, 1) = (4, 1), then (5, 1) clear.
        {&stretched, 10, 1, false},
        {&stretched, 14, 1, true},
        {&stretched, 13.9f, 1, false},
        {&stretched, 19, 1, false},
        {&stretched, -1, 5, true},
        {&stretched, 21, 5, true},
        {&stretched, 10, 21, true},
        {&tiled, 12, 1, false},
        {&tiled, 13, 1, true},
        {&tiled, 5, 2, true},
        {&tiled, 5, 10, true},
        {&tiled, 5, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box == &tiled ? "tile " : "stretch ") + std::to_string(c.x) +
                     "," + std::to_string(c.y));
        EXPECT_EQ(c.box->IsTransparentAt(c.x, c.y, 20, 20), c.transparent);
        // The sign of the size does not matter.
        EXPECT_EQ(c.box->IsTransparentAt(c.x, c.y, -20, -20), c.transparent);
    }
}

// With fewer than three columns no cell is inner: "no_center" leaves nothing out.
TEST_F(StretchBoxTest, NoCenterNeedsThreeColumnsAndThreeRows) {
    AddTexture("plain", 4, 4, Color(0, 200, 0, 255));
    StretchBox box =
        LoadStretchBox("<box texture='plain' left='1' top='1' bottom='1' no_center=''/>");
    EXPECT_EQ(StripeSizes(box.GetHorizontalStripes()), "f1 s3");
    EXPECT_EQ(StripeSizes(box.GetVerticalStripes()), "f1 s2 f1");
    EXPECT_FALSE(box.IsTransparentAt(10, 10, 20, 20));
    DrawStretchBox(box, 0, 20, 0, 20);
    EXPECT_EQ(CountInk(IRect(0, 0, 20, 20)), 400);
}

// Blending stays on for a texture with alpha: its clear texels show what lies
// beneath; an opaque texture in an opaque colour is drawn with blending off, and
// the blend mode is given back afterwards.
TEST_F(StretchBoxTest, BlendingFollowsTheTextureAndTheColour) {
    AddTexture("glass",
               Picture(4, 4, Color(255, 0, 0, 255)).Fill(IRect(2, 0, 2, 4), Color(0, 0, 0, 0)));
    AddTexture("wall", Picture(4, 4, Color(0, 0, 255, 255)).WithoutAlpha());
    StretchBox glass = LoadStretchBox("<box texture='glass'/>");
    StretchBox wall = LoadStretchBox("<box texture='wall'/>");
    Render::device->BeginScene();
    Render::device->SetScreenProjection();
    Render::device->SetBlendMode(BlendMode::Normal);
    Render::device->EnableTexturing(false);
    {
        Render::ColorScope green(Color(0, 255, 0, 255));
        Render::DrawRectFull(IRect(0, 0, 40, 10));
    }
    Render::device->EnableTexturing(true);
    glass.Draw(0, 8, 0, 8);
    EXPECT_EQ(Render::device->GetBlendMode(), BlendMode::Normal);
    wall.Draw(10, 18, 0, 8);
    EXPECT_EQ(Render::device->GetBlendMode(), BlendMode::Normal);
    {
        Render::ColorScope half(Color(255, 255, 255, 128));
        wall.Draw(20, 28, 0, 8);
    }
    EXPECT_TRUE(HasColor(1, 1, Color(255, 0, 0, 255)));
    EXPECT_TRUE(HasColor(6, 1, Color(0, 255, 0, 255)));
    EXPECT_TRUE(HasColor(12, 1, Color(0, 0, 255, 255)));
    EXPECT_TRUE(HasColor(22, 1, Color(0, 127, 128, 255), 3));
}

}  // namespace
