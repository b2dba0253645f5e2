// Vertex and index buffers on Mesa: creation, filling by ranges, checks and the
// lost-context path.
#include <gtest/gtest.h>

#include "Render/IndexBuffer.h"
#include "Render/VertexBuffer.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using testsupport::DrawFixture;

// Uses the device and the Quad, Background and ExpectRgb helpers from DrawFixture. Each test
// builds its own buffers.
class GpuBufferTest : public DrawFixture {};

TEST_F(GpuBufferTest, CreateTwiceDeletesTheFirstName) {
    Render::VertexBuffer vb;
    // Construction alone registers the buffer with the device, before any GL name exists.
    EXPECT_TRUE(Device().IsDeviceObjectRegistered(&vb));
    vb.Create(Render::StandardVertexDeclaration);
    const unsigned first = vb.GetHandle();
    vb.SetData(4, nullptr, false);
    EXPECT_TRUE(vb.IsValid());
    vb.Create(Render::StandardVertexDeclaration);
    // A second Create deletes the first GL name, so glIsBuffer no longer knows it. The buffer then
    // starts over with an empty store, so its size is 0 again.
    EXPECT_EQ(glIsBuffer(first), GL_FALSE);
    EXPECT_TRUE(vb.IsValid());
    EXPECT_EQ(vb.GetSize(), 0);

    Render::IndexBuffer ib;
    ib.Create();
    const unsigned firstIndices = ib.GetHandle();
    ib.SetData(3, nullptr, true);
    ib.Create();
    EXPECT_EQ(glIsBuffer(firstIndices), GL_FALSE);
    ib.Release();
    EXPECT_FALSE(ib.IsValid());
}

// SetData with a null pointer only allocates room for 4 vertices. The two SetSubData calls then
// upload vertices 0 to 1 and 2 to 3 of the green quad, which is drawn over black and sampled at
// two points.
TEST_F(GpuBufferTest, DataAllocatedFirstIsFilledRangeByRange) {
    Device().EnableTexturing(false);
    const std::vector<Render::Vertex> quad = Quad(0, 0, 64, 64, Color(0, 255, 0));
    Render::VertexBuffer vb;
    vb.Create(Render::StandardVertexDeclaration);
    vb.SetData(4, nullptr, true);
    vb.SetSubData(0, 2, quad.data());
    vb.SetSubData(2, 2, quad.data() + 2);
    Background(Color(0, 0, 0));
    Device().DrawVertexBuffer(PrimitiveType::TriangleStrip, &vb, 0, 4);
    ExpectRgb(10, 50, 0, 255, 0, 0);
    ExpectRgb(50, 10, 0, 255, 0, 0);
}

TEST_F(GpuBufferTest, ChecksBeforeUse) {
    testsupport::ReportRecorder rec;
    Render::VertexBuffer vb;
    vb.Create(nullptr);
    // The report carries both a title and the text of the failing condition.
    EXPECT_TRUE(rec.HasTitle("Invalid vertex declaration"));
    EXPECT_TRUE(rec.HasMessage("decl && decl->stride"));
    rec.Clear();
    vb.Create(Render::StandardVertexDeclaration);
    const Render::Vertex v;
    vb.SetSubData(0, 1, &v);
    EXPECT_TRUE(rec.HasTitle("Before SetSubData() must call SetData()"));
    rec.Clear();
    Render::IndexBuffer ib;
    ib.Bind();
    EXPECT_TRUE(rec.HasMessage("IsValid()"));
}

TEST_F(GpuBufferTest, LostContextForgetsTheName) {
    Render::VertexBuffer vb;
    vb.OnContextLost();  // never had a name
    EXPECT_FALSE(vb.IsLost());
    vb.Create(Render::StandardVertexDeclaration);
    const unsigned name = vb.GetHandle();
    // Losing the context drops the GL name without deleting it, clears the declaration and marks
    // the buffer lost. The earlier call on a buffer that never had a name did not mark it.
    vb.OnContextLost();
    EXPECT_TRUE(vb.IsLost());
    EXPECT_FALSE(vb.IsValid());
    EXPECT_EQ(vb.GetDeclaration(), nullptr);
    {
        testsupport::ReportRecorder rec;
        vb.Bind();
        EXPECT_TRUE(rec.HasMessage("IsValid()"));
    }
    vb.Create(Render::StandardVertexDeclaration);
    EXPECT_FALSE(vb.IsLost());
    // The buffer has forgotten this name, but the context is still alive, so the test deletes the
    // name itself. It is copied into a non-const GLuint because glDeleteBuffers takes a pointer to
    // one.
    GLuint old = name;
    glDeleteBuffers(1, &old);  // the context is alive in this test

    Render::IndexBuffer ib;
    ib.OnContextLost();
    EXPECT_FALSE(ib.IsLost());
    ib.Create();
    const unsigned indices = ib.GetHandle();
    ib.OnContextLost();
    EXPECT_TRUE(ib.IsLost());
    EXPECT_FALSE(ib.IsValid());
    ib.Create();
    EXPECT_FALSE(ib.IsLost());
    old = indices;
    glDeleteBuffers(1, &old);
}

}  // namespace
