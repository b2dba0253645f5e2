// Sprites and polygonal sprites: geometry from XML, hit tests, use of the texture,
// drawing through a batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/RenderFunc.h"
#include "Render/Sprite.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawingTest;

// Parses XML text kept alive by the caller.
rapidxml::xml_node<>* Parse(rapidxml::xml_document<>& doc, std::string& text) {
    // rapidxml parses in place, writing terminators into the buffer, and the returned nodes point
    // into it, so the string must stay unchanged and alive while the nodes are read.
    doc.parse<0>(&text[0]);
    return doc.first_node();
}

boost::intrusive_ptr<Render::Texture> White(int w, int h) {
    // The intrusive pointer holds the test's only reference; the drawing test below expects pixels
    // drawn from such a texture to read 255,255,255.
    boost::intrusive_ptr<Render::Texture> t(new Render::Texture(w, h, 255));
    return t;
}

// The six values fill p as x then y of the first, second and third point, so p[2] is the second
// point's x and p[5] the third point's y.
TEST(TrianglePoints, Parsing) {
    int16_t p[6];
    EXPECT_TRUE(Render::ParseTrianglePoints("0,0 64,0 64,32", p));
    EXPECT_EQ(p[2], 64);
    EXPECT_EQ(p[5], 32);
    // Leading newlines and tabs, runs of blanks between points and text after the third point are
    // all accepted, and both int16 limits parse.
    EXPECT_TRUE(Render::ParseTrianglePoints("\n -5,-7\t32767,-32768  1,2 trailing", p));
    EXPECT_EQ(p[0], -5);
    EXPECT_EQ(p[3], -32768);
    EXPECT_EQ(p[4], 1);
    // A blank inside a point, a missing point, a value out of range.
    for (const char* bad : {"0, 0 1,1 2,2", "0,0 10,0", "0,0 1,1 2,40000", "", "a,b c,d e,f"}) {
        EXPECT_FALSE(Render::ParseTrianglePoints(bad, p)) << bad;
    }
    // The result is ignored: the test only checks that values read before parsing stops are in p
    // and that the second point's y reads 0.
    Render::ParseTrianglePoints("3,4 10,", p);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 4);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 0);
}

TEST(PolygonalSprite, GeometryNameAndHitTest) {
    std::string xml =
        "<sheet basePath='ui'><frame path='icons\\a/../star.png' x='100' y='50' "
        "frameWidth='20' frameHeight='12' count='2'>"
        "<triangle>0,0 10,0 0,10</triangle><triangle>0,0 10,0</triangle></frame></sheet>";
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<>* sheet = Parse(doc, xml);
    auto atlas = White(512, 256);
    // The recorder exists before the sprite is built, so it catches the report for the second
    // triangle, which has only two points.
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<Render::PolygonalSprite> s(
        new Render::PolygonalSprite(sheet->first_node("frame"), atlas.get()));
    EXPECT_TRUE(rec.HasTitle("Failed to parse polygon geometry"));
    // The name joins basePath and path, turns the backslash into a slash, drops the segment before
    // '..' and drops the extension.
    EXPECT_EQ(s->GetName(), "ui/icons/star");
    EXPECT_EQ(s->GetWidth(), 20);
    EXPECT_EQ(s->GetHeight(), 12);
    ASSERT_EQ(s->GetTriangles().size(), 2u);
    const auto& t = s->GetTriangles()[0];
    // Texture coordinates add the frame's x and y to each point and divide by the atlas size:
    // (0,0) gives 100/512 and 50/256, and (10,0) gives u 110/512.
    EXPECT_FLOAT_EQ(t.u0, 100.0f / 512);
    EXPECT_FLOAT_EQ(t.v0, 50.0f / 256);
    EXPECT_FLOAT_EQ(t.u1, 110.0f / 512);
    // The broken triangle is kept with its third point at 0,0.
    const auto& broken = s->GetTriangles()[1];
    EXPECT_EQ(broken.x1, 10);
    EXPECT_EQ(broken.x2, 0);
    EXPECT_EQ(broken.y2, 0);

    // Hit tests use sprite-local coordinates against (0,0),(10,0),(0,10): (2,2) lies inside, (8,8)
    // past the long edge where x + y = 10, and (5,5) on it.
    EXPECT_TRUE(s->HitTest(2, 2));
    EXPECT_FALSE(s->HitTest(8, 8));
    // Points on an edge miss.
    EXPECT_FALSE(s->HitTest(0, 0));
    EXPECT_FALSE(s->HitTest(5, 0));
    EXPECT_FALSE(s->HitTest(5, 5));
}

using SpriteDrawTest = DrawingTest;

TEST_F(SpriteDrawTest, UsingTheSpriteUsesItsTexture) {
    auto texture = White(8, 6);
    boost::intrusive_ptr<Render::Sprite> s(Render::Sprite::SpriteFromDrawable(texture.get()));
    EXPECT_EQ(s->GetName(), "");
    EXPECT_EQ(s->GetWidth(), 8);
    EXPECT_EQ(s->GetHeight(), 6);
    // The far corner (8,6) counts as a hit, while negative coordinates miss.
    EXPECT_TRUE(s->HitTest(8, 6));
    EXPECT_FALSE(s->HitTest(-1, 0));
    s->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(texture->GetUseCount(), 1);
    s->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(texture->GetUseCount(), 0);
}

TEST(Sprite, FromResourceElement) {
    std::string xml = "<Resources basePath='gfx'><sprite id='hero' path='hero'/></Resources>";
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<>* root = Parse(doc, xml);
    boost::intrusive_ptr<Render::Sprite> s(new Render::Sprite(root->first_node("sprite")));
    EXPECT_EQ(s->GetName(), "hero");
    ASSERT_NE(s->GetTexture(), nullptr);
    EXPECT_EQ(s->GetTexture()->path, "gfx/hero");
}

TEST_F(SpriteDrawTest, PolygonalSpriteDrawsOnlyItsTriangles) {
    Device().EnableTexturing(true);
    std::string xml =
        "<frame path='p' x='0' y='0' frameWidth='20' frameHeight='20'>"
        "<triangle>0,0 20,0 0,20</triangle></frame>";
    rapidxml::xml_document<> doc;
    auto atlas = White(32, 32);
    atlas->BeginUse(ResourceLoadMode::Sync);
    boost::intrusive_ptr<Render::PolygonalSprite> s(
        new Render::PolygonalSprite(Parse(doc, xml), atlas.get()));
    Render::SpriteBatch batch;
    batch.Begin(Render::SpriteSortMode::InOrder);
    // Drawn at (10,10), the triangle covers points with x + y below 40: (12,12) is white, (28,28)
    // is inside the 20 by 20 box but past the diagonal, so black, and (8,12) is left of the
    // sprite.
    s->AddToBatch(batch, FPoint(10, 10));
    batch.End();
    ExpectRgb(12, 12, 255, 255, 255);
    ExpectRgb(28, 28, 0, 0, 0);
    ExpectRgb(8, 12, 0, 0, 0);

    std::vector<Render::Vertex> out;
    // Coordinates here stay sprite-local: the second vertex's x is the point (20,0) with no
    // offset, and the single triangle gives four vertices whose last repeats the first's x.
    s->AddVertices(out, 0.0f, Color());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].x, out[0].x);
    EXPECT_EQ(out[1].x, 20);
}

}  // namespace
