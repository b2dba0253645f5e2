// The vertex-buffer builder: quad layout, index checks, rotation, the faded draw.
#include <gtest/gtest.h>

#include <cmath>

#include "Render/RenderFunc.h"
#include "Render/VertexBufferBuilder.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawingTest;

TEST(VertexBufferBuilder, QuadLayoutAndIndexCheck) {
    Render::VertexBufferBuilder b;
    // Two quads give 12 vertices, six each: two triangles sharing corners c1 and c2.
    b.ResizeQuads(2);
    EXPECT_EQ(b.GetCount(), 12);
    b.SetQuad(1, math::Vector3(0, 0, 0), math::Vector3(1, 0, 0), math::Vector3(0, 1, 0),
              math::Vector3(1, 1, 0), Color(1, 0, 0, 255), Color(2, 0, 0, 255), Color(3, 0, 0, 255),
              Color(4, 0, 0, 255), 0.25f, 0.75f, 0.125f, 0.5f);
    const auto& v = b.GetVertices();
    // Corners c0, c1, c2, c2, c1, c3 in vertices 6 to 11; quad 0 untouched.
    const int corner[6] = {0, 1, 2, 2, 1, 3};
    const float xs[4] = {0, 1, 0, 1}, ys[4] = {0, 0, 1, 1};
    const float us[4] = {0.25f, 0.75f, 0.25f, 0.75f}, vs[4] = {0.125f, 0.125f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        const Render::Vertex& x = v[6 + i];
        const int c = corner[i];
        EXPECT_EQ(x.x, xs[c]);
        EXPECT_EQ(x.y, ys[c]);
        EXPECT_EQ(x.u, us[c]);
        EXPECT_EQ(x.v, vs[c]);
        // Each corner's colour has red equal to its index plus one, so the colour check also shows
        // which corner each vertex got.
        EXPECT_EQ(x.color.red, c + 1);
    }
    for (int i = 0; i < 6; ++i) {
        // Quad 0 still holds default vertices, so writing quad 1 touched no other slot.
        EXPECT_EQ(v[i].color.red, Render::Vertex().color.red);
    }

    // Index 2 needs vertex 2 * 6 + 5 = 17, past the 12 there are; -1 fails the lower bound. Each
    // call reports its check and writes nothing, so the size stays 12.
    for (int bad : {2, -1}) {
        testsupport::ReportRecorder rec;
        b.SetQuad(bad, math::Vector3(), math::Vector3(), math::Vector3(), math::Vector3(), Color(),
                  Color(), Color(), Color(), 0, 1, 0, 1);
        EXPECT_TRUE(rec.HasMessage("quadIndex >= 0 && quadIndex * 6 + 5 < (int)_buffer.size()"));
        b.SetQuadRotated(bad, 0, 0, 1, 1, 0, Color(), 0, 1, 0, 1);
        EXPECT_TRUE(rec.HasMessage("quadIndex >=0 && quadIndex * 6 + 5 < (int)_buffer.size()"));
    }
    EXPECT_EQ(b.GetVertices().size(), 12u);
}

using VertexBufferBuilderGL = DrawingTest;

TEST_F(VertexBufferBuilderGL, RotatedCorners) {
    Render::VertexBufferBuilder b;
    b.ResizeQuads(2);
    // The centre is (10, 20) and the size 4 x 2, so the corners sit 2 across and 1 up or down: x 8
    // or 12, y 19 or 21.
    b.SetQuadRotated(0, 10, 20, 4, 2, 0.0f, Color(), 0, 1, 0, 1);
    const auto& v = b.GetVertices();
    // c0, c1, c2 are vertices 0, 1, 2 and c3 is vertex 5.
    EXPECT_EQ(v[0].x, 8);
    EXPECT_EQ(v[0].y, 19);
    EXPECT_EQ(v[1].x, 12);
    EXPECT_EQ(v[1].y, 19);
    EXPECT_EQ(v[2].x, 8);
    EXPECT_EQ(v[2].y, 21);
    EXPECT_EQ(v[5].x, 12);
    EXPECT_EQ(v[5].y, 21);

    // A quarter turn counter-clockwise takes the corner (+2, -1) to (+1, +2).
    b.SetQuadRotated(1, 10, 20, 4, 2, static_cast<float>(M_PI / 2), Color(), 0, 1, 0, 1);
    // Corner c0 at (-2, -1) turns to (1, -2), giving (11, 18). Corner c3 at (+2, +1) turns to (-1,
    // +2), giving (9, 22) in vertex 11.
    EXPECT_NEAR(v[6].x, 11, 1e-5);
    EXPECT_NEAR(v[6].y, 18, 1e-5);
    EXPECT_NEAR(v[7].x, 11, 1e-5);
    EXPECT_NEAR(v[7].y, 22, 1e-5);
    EXPECT_NEAR(v[11].x, 9, 1e-5);
    EXPECT_NEAR(v[11].y, 22, 1e-5);
}

TEST_F(VertexBufferBuilderGL, DrawAndFadedDrawRestoreAlphas) {
    Render::VertexBufferBuilder b;
    b.ResizeQuads(2);
    b.SetQuad(0, math::Vector3(0, 0, 0), math::Vector3(16, 0, 0), math::Vector3(0, 16, 0),
              math::Vector3(16, 16, 0), Color(255, 0, 0, 255), Color(255, 0, 0, 255),
              Color(255, 0, 0, 255), Color(255, 0, 0, 255), 0, 1, 0, 1);
    b.SetQuad(1, math::Vector3(32, 0, 0), math::Vector3(48, 0, 0), math::Vector3(32, 16, 0),
              math::Vector3(48, 16, 0), Color(0, 255, 0, 100), Color(0, 255, 0, 100),
              Color(0, 255, 0, 100), Color(0, 255, 0, 100), 0, 1, 0, 1);
    {
        // The scope ends before the checks, so the faded draw alone sees alpha 128.
        Render::ColorScope half(Color(255, 255, 255, 128));
        b.DrawFaded();
    }
    // 255 * 128 / 255 = 128 and 100 * 128 / 255 = 50.
    ExpectRgb(8, 8, 128, 0, 0);
    ExpectRgb(40, 8, 0, 50, 0);
    // The stored alphas are back to 255 and 100 after the faded draw.
    EXPECT_EQ(b.GetVertices()[0].color.alpha, 255);
    EXPECT_EQ(b.GetVertices()[6].color.alpha, 100);

    // Opaque colour: drawn as stored, over what is there.
    b.Draw();
    ExpectRgb(8, 8, 255, 0, 0);
    // Green at alpha 100 gives 100 from the source, and the 50 already there keeps (255 - 100) /
    // 255 of itself: 50 * 155 / 255 = 30, so 130 in all.
    ExpectRgb(40, 8, 0, 100 + 50 * 155 / 255, 0);
}

}  // namespace
