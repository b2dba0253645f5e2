// The logical screen in the back buffer: bars, rectangles and the glViewport
// arguments of logical viewports; projections and the matrix stacks.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Render/RenderDeviceGLES2.h"
#include "Support/ReportRecorder.h"

namespace {

// A device bound to a small pbuffer; the sizes under test are set directly.
class ViewportTest : public testing::Test {
protected:
    // Each test has a device of its own rather than the global one. The assert stops the test if
    // no surface could be bound.
    void SetUp() override {
        device_.BindHeadlessGL(16, 16);
        ASSERT_TRUE(device_.IsBound());
    }
    void TearDown() override { device_.ReleaseWindowGL(); }

    Render::RenderDeviceGLES2 device_;
};

// The expected values follow FRect's field order: x start, x end, y start, y end.
void ExpectRect(const FRect& r, float xStart, float xEnd, float yStart, float yEnd) {
    EXPECT_FLOAT_EQ(r.xStart, xStart);
    EXPECT_FLOAT_EQ(r.xEnd, xEnd);
    EXPECT_FLOAT_EQ(r.yStart, yStart);
    EXPECT_FLOAT_EQ(r.yEnd, yEnd);
}

// Where the row vector (x, y, z, 1) goes under m: the first row of P x m, P having
// the point as its first row.
void ExpectMaps(const math::Matrix4& m, float x, float y, float z, float tx, float ty, float tz) {
    // The other rows of the point matrix are zero and stay zero after the product, so only row 0
    // carries the result. The expected w of 1 fits only matrices that leave w at 1 for the point.
    const math::Matrix4 point(x, y, z, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const math::Matrix4 expected(tx, ty, tz, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE((point * m).IsEqual(expected, 0.0001f))
        << "(" << x << ", " << y << ", " << z << ") should map to (" << tx << ", " << ty << ", "
        << tz << ")";
}

struct ViewportCase {
    int width, height, backWidth, backHeight;
    bool letterbox, pillarbox;
    float screen[4];   // GetScreenViewportRect, back-buffer pixels
    float visible[4];  // GetVisibleScreenRect, logical units
    int logical[4];    // SetViewport arguments
    int gl[4];         // the glViewport they give
};

// For 1024 x 768 in 1280 x 768, the height fits at scale 1, leaving (1280 - 1024) / 2 = 128 on
// each side, so GL gets x + 128: 512 becomes 640. For 1024 x 800, (800 - 768) / 2 = 16 goes above
// and below. At 800 x 600 in 1600 x 1200, every viewport value doubles.
TEST_F(ViewportTest, LogicalScreenInBackBuffer) {
    const ViewportCase cases[] = {
        // Wider back buffer: bars left and right.
        {1024,
         768,
         1280,
         768,
         false,
         true,
         {128, 1152, 0, 768},
         {128, 1152, 0, 768},
         {0, 0, 1024, 768},
         {128, 0, 1024, 768}},
        // Taller back buffer: bars of 16 pixels above and below.
        {1024,
         768,
         1024,
         800,
         true,
         false,
         {0, 1024, 16, 784},
         {0, 1024, 16, 784},
         {0, 0, 1024, 768},
         {0, 16, 1024, 768}},
        // Same aspect, twice the size: no bars, every viewport scaled.
        {800,
         600,
         1600,
         1200,
         false,
         false,
         {0, 1600, 0, 1200},
         {0, 800, 0, 600},
         {100, 50, 200, 100},
         {200, 100, 400, 200}},
        // Aspects 1.333 and 1.337 differ by less than 0.005: stretched, no bars.
        {1333,
         1000,
         1337,
         1000,
         false,
         false,
         {0, 1337, 0, 1000},
         {0, 1333, 0, 1000},
         {0, 0, 1333, 1000},
         {0, 0, 1337, 1000}},
        // A pillarbox viewport inside the logical screen.
        {1024,
         768,
         1280,
         768,
         false,
         true,
         {128, 1152, 0, 768},
         {128, 1152, 0, 768},
         {512, 384, 256, 128},
         {640, 384, 256, 128}},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " in " << c.backWidth << "x" << c.backHeight);
        device_.SetScreenSize(c.width, c.height);
        device_.SetBackBufferSize(c.backWidth, c.backHeight);
        EXPECT_EQ(device_.NeedsLetterbox(), c.letterbox);
        EXPECT_EQ(device_.NeedsPillarbox(), c.pillarbox);
        ExpectRect(device_.GetScreenViewportRect(), c.screen[0], c.screen[1], c.screen[2],
                   c.screen[3]);
        ExpectRect(device_.GetVisibleScreenRect(), c.visible[0], c.visible[1], c.visible[2],
                   c.visible[3]);
        // SetViewport takes logical units and GetViewport gives them back unchanged, while GL
        // receives back-buffer pixels.
        device_.SetViewport(c.logical[0], c.logical[1], c.logical[2], c.logical[3]);
        GLint gl[4] = {};
        glGetIntegerv(GL_VIEWPORT, gl);
        EXPECT_EQ(gl[0], c.gl[0]);
        EXPECT_EQ(gl[1], c.gl[1]);
        EXPECT_EQ(gl[2], c.gl[2]);
        EXPECT_EQ(gl[3], c.gl[3]);
        const IRect back = device_.GetViewport();
        EXPECT_EQ(back.x, c.logical[0]);
        EXPECT_EQ(back.y, c.logical[1]);
        EXPECT_EQ(back.width, c.logical[2]);
        EXPECT_EQ(back.height, c.logical[3]);
    }
}

// Screen 100 x 100 in 200 x 100 has 50-pixel bars, so the 20-unit viewport stays far from 200 wide
// while the size is repeated. A real change resets the viewport to the whole back buffer from (0,
// 0), not offset by bars.
TEST_F(ViewportTest, BackBufferSizeChangeResetsTheViewport) {
    device_.SetScreenSize(100, 100);
    device_.SetBackBufferSize(200, 100);
    device_.SetViewport(10, 10, 20, 20);
    device_.SetBackBufferSize(200, 100);  // unchanged: nothing happens
    GLint gl[4] = {};
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_NE(gl[2], 200);
    device_.SetBackBufferSize(300, 150);
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(gl[0], 0);
    EXPECT_EQ(gl[1], 0);
    EXPECT_EQ(gl[2], 300);
    EXPECT_EQ(gl[3], 150);
}

TEST_F(ViewportTest, ScreenProjectionCentresTheLogicalScreen) {
    device_.SetScreenSize(1024, 768);
    device_.SetBackBufferSize(1280, 768);
    device_.SetMatrixMode(MatrixMode::Projection);
    // The projection is built even though Projection mode was set, and the mode is left at
    // ModelView afterwards.
    device_.SetScreenProjection();
    EXPECT_EQ(device_.GetMatrixMode(), MatrixMode::ModelView);
    EXPECT_FLOAT_EQ(device_.GetCurrentNear(), -1000.0f);
    EXPECT_FLOAT_EQ(device_.GetCurrentFar(), 1000.0f);
    const math::Matrix4 projection = device_.GetMatrix(MatrixMode::Projection);
    // Logical corners land on the inner edges of the 128-pixel bars.
    ExpectMaps(projection, 0, 0, 0, -0.8f, -1, 0);
    ExpectMaps(projection, 1024, 768, 0, 0.8f, 1, 0);
    ExpectMaps(projection, -128, 0, 0, -1, -1, 0);
    // Without bars the ortho maps the logical screen onto the whole clip space.
    device_.SetBackBufferSize(1024, 768);
    device_.SetScreenProjection();
    ExpectMaps(device_.GetMatrix(MatrixMode::Projection), 512, 384, 0, 0, 0, 0);
    ExpectMaps(device_.GetMatrix(MatrixMode::Projection), 1024, 0, 0, 1, -1, 0);
}

TEST_F(ViewportTest, ViewportOrthoSetsProjectionAndViewport) {
    device_.SetScreenSize(400, 300);
    device_.SetBackBufferSize(800, 600);
    device_.SetViewportOrtho(100, 50, 200, 100);
    // The ortho covers the viewport's own 200 x 100 units, so (200, 100) reaches clip corner (1,
    // 1). GL gets the viewport doubled, because the back buffer is twice the screen.
    ExpectMaps(device_.GetMatrix(MatrixMode::Projection), 200, 100, 0, 1, 1, 0);
    GLint gl[4] = {};
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(gl[0], 200);
    EXPECT_EQ(gl[1], 100);
    EXPECT_EQ(gl[2], 400);
    EXPECT_EQ(gl[3], 200);
}

// Each call multiplies onto the current matrix, so a point sees the last call first.
TEST(MatrixStacks, TranslateThenScaleScalesTheTranslatedSpace) {
    Render::RenderDeviceGLES2 device;
    device.Translate(math::Vector3(10, 0, 0));
    device.Scale(2, 2, 1);
    // (1, 0) is scaled to (2, 0) first, then moved to (12, 0).
    ExpectMaps(device.GetMatrix(MatrixMode::ModelView), 1, 0, 0, 12, 0, 0);

    device.LoadIdentity();
    device.Rotate(math::Vector3(0, 0, 1), 90);
    device.Translate(math::Vector3(5, 0, 0));
    // (1, 0) is moved to (6, 0) first, then turned a quarter to (0, 6).
    ExpectMaps(device.GetMatrix(MatrixMode::ModelView), 1, 0, 0, 0, 6, 0);

    device.LoadMatrix(math::Matrix4::Translation(1, 2, 3));
    device.MultMatrix(math::Matrix4::Scaling(3, 3, 3));
    // (1, 1, 1) is scaled to (3, 3, 3), then moved to (4, 5, 6).
    ExpectMaps(device.GetMatrix(MatrixMode::ModelView), 1, 1, 1, 4, 5, 6);
}

// Each mode has a stack of its own: the pop in ModelView brings back the bare translation and
// leaves Projection's two entries alone.
TEST(MatrixStacks, PushAndPopPerMode) {
    Render::RenderDeviceGLES2 device;
    device.Translate(math::Vector3(1, 0, 0));
    device.PushMatrix();
    device.Scale(5, 5, 5);
    device.SetMatrixMode(MatrixMode::Projection);
    device.PushMatrix();
    device.PushMatrix();
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::ModelView), 1);
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::Projection), 2);
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PopMatrix();
    ExpectMaps(device.GetMatrix(MatrixMode::ModelView), 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::ModelView), 0);
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::Projection), 2);
}

TEST(MatrixStacks, PopOfEmptyStackIsRefused) {
    Render::RenderDeviceGLES2 device;
    device.Translate(math::Vector3(7, 0, 0));
    testsupport::ReportRecorder rec;
    // Popping an empty stack reports exactly one failed check and leaves the current matrix as it
    // was.
    device.PopMatrix();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "!stack.empty()");
    ExpectMaps(device.GetMatrix(MatrixMode::ModelView), 0, 0, 0, 7, 0, 0);
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::ModelView), 0);
}

TEST(MatrixStacks, FrustumExpectsProjectionMode) {
    Render::RenderDeviceGLES2 device;
    {
        testsupport::ReportRecorder rec;
        // Outside Projection mode the call is reported.
        device.SetFrustum(-1, 1, -1, 1, 1, 10);
        EXPECT_TRUE(rec.HasMessage("_currentMatrixMode == MatrixMode::Projection"));
    }
    device.SetMatrixMode(MatrixMode::Projection);
    device.SetFrustum(-1, 1, -1, 1, 1, 10);
    EXPECT_FLOAT_EQ(device.GetCurrentNear(), 1);
    EXPECT_FLOAT_EQ(device.GetCurrentFar(), 10);
    // A point on the near plane's corner: clip w = 1, x = y = 1, z = -1.
    ExpectMaps(device.GetMatrix(MatrixMode::Projection), 1, 1, -1, 1, 1, -1);
}

TEST_F(ViewportTest, PresentResetsMatricesButNotStacks) {
    device_.Translate(math::Vector3(3, 0, 0));
    device_.PushMatrix();
    device_.SetMatrixMode(MatrixMode::Projection);
    device_.Scale(2, 2, 2);
    // EndScene sets the mode back to ModelView.
    device_.EndScene();
    EXPECT_EQ(device_.GetMatrixMode(), MatrixMode::ModelView);
    device_.Present();
    // After Present both matrices are the identity, so the point maps to itself, yet the pushed
    // ModelView entry is still on its stack.
    ExpectMaps(device_.GetMatrix(MatrixMode::ModelView), 1, 1, 1, 1, 1, 1);
    ExpectMaps(device_.GetMatrix(MatrixMode::Projection), 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(device_.GetMatrixStackSize(MatrixMode::ModelView), 1);
}

}  // namespace
