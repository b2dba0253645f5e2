// The sprite batch through the real device: runs by material, sorting, the shared
// ring buffer, immediate mode and the model-view transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Render/RenderFunc.h"
#include "Render/ShaderProgram.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using Render::SpriteBatch;
using Render::SpriteSortMode;
using testsupport::DrawingTest;

// A loaded blank texture whose every byte is `fill`.
boost::intrusive_ptr<Render::Texture> BlankTexture(int size, uint8_t fill) {
    boost::intrusive_ptr<Render::Texture> t(new Render::Texture(size, size, fill));
    t->BeginUse(ResourceLoadMode::Sync);
    return t;
}

class SpriteBatchTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SpriteBatch::GetStats() = SpriteBatch::Stats();
    }
    // A one-pixel quad at (x, y) in the current colour.
    static void Dot(SpriteBatch& b, Render::Texture* t, int x, int y) {
        b.Draw(t, nullptr, BlendMode::Normal, FRect(0, 1, 0, 1),
               FRect(float(x), float(x + 1), float(y), float(y + 1)), 0.0f);
    }
};

TEST_F(SpriteBatchTest, OneMaterialIsOneDrawCall) {
    Render::ColorScope red(Color(255, 0, 0, 255));
    SpriteBatch batch;
    batch.Begin(SpriteSortMode::InOrder);
    for (int i = 0; i < 10; ++i) {
        batch.Draw(nullptr, nullptr, BlendMode::Normal, FRect(0, 0, 0, 0),
                   FRect(i * 6.0f, i * 6.0f + 4, 0, 4), 0.0f);
    }
    EXPECT_EQ(SpriteBatch::GetStats().drawCalls, 0u);
    batch.End();
    EXPECT_EQ(SpriteBatch::GetStats().drawCalls, 1u);
    EXPECT_EQ(SpriteBatch::GetStats().quads * 6, 60u);
    for (int i = 0; i < 10; ++i) {
        ExpectRgb(i * 6 + 2, 2, 255, 0, 0);
        ExpectRgb(i * 6 + 5, 2, 0, 0, 0);
    }
}

TEST_F(SpriteBatchTest, RunsSplitByTextureAndSortJoinsThem) {
    Device().EnableTexturing(true);
    auto white = BlankTexture(4, 255);
    auto gray = BlankTexture(4, 128);
    const struct {
        SpriteSortMode mode;
        uint64_t calls;
    } cases[] = {{SpriteSortMode::InOrder, 10}, {SpriteSortMode::ByTexture, 2}};
    for (const auto& c : cases) {
        SpriteBatch::GetStats() = SpriteBatch::Stats();
        Device().BeginScene();
        SpriteBatch batch;
        batch.Begin(c.mode);
        for (int i = 0; i < 10; ++i) {
            batch.Draw(i % 2 ? gray.get() : white.get(), nullptr, BlendMode::Normal,
                       FRect(0, 4, 0, 4), FRect(i * 6.0f, i * 6.0f + 4, 0, 4), 0.0f);
        }
        batch.End();
        EXPECT_EQ(SpriteBatch::GetStats().drawCalls, c.calls);
        for (int i = 0; i < 10; ++i) {
            // The gray texture's alpha is 128 too.
            const int v = i % 2 ? 64 : 255;
            ExpectRgb(i * 6 + 2, 2, v, v, v);
        }
    }
}

// Textures without a GPU texture yet all answer handle 0: they must still not share
// a run, or the second would be drawn with the first one's image.
TEST_F(SpriteBatchTest, TexturesNotYetUploadedDoNotShareARun) {
    Device().EnableTexturing(true);
    boost::intrusive_ptr<Render::Texture> white(new Render::Texture(4, 4, 255));
    // Opaque black.
    boost::intrusive_ptr<Render::Texture> dark(new Render::Texture(4, 4, 0));
    for (int i = 0; i < 16; ++i) {
        dark->image.data.get()[i * 4 + 3] = 255;
    }
    ASSERT_EQ(white->GetHandle(), 0u);
    SpriteBatch batch;
    batch.Begin(SpriteSortMode::InOrder);
    batch.Draw(white.get(), nullptr, BlendMode::Normal, FRect(0, 4, 0, 4), FRect(0, 4, 0, 4), 0);
    batch.Draw(dark.get(), nullptr, BlendMode::Normal, FRect(0, 4, 0, 4), FRect(8, 12, 0, 4), 0);
    batch.End();
    EXPECT_EQ(SpriteBatch::GetStats().drawCalls, 2u);
    ExpectRgb(2, 2, 255, 255, 255);
    ExpectRgb(10, 2, 0, 0, 0);
    // The binds began one use of each.
    white->EndUse(ResourceLoadMode::Sync);
    dark->EndUse(ResourceLoadMode::Sync);
}

// With 7800 of 8192 slots used, 500 quads go as 392 at the ring's end and 108 from
// slot 0; with 8000 used (192 free, fewer than 256) all 500 start at slot 0.
TEST_F(SpriteBatchTest, RingSplitsAndWraps) {
    const struct {
        int used;
        uint64_t calls;
        int usedAfter;
    } cases[] = {{7800, 2, 108}, {8000, 1, 500}};
    for (const auto& c : cases) {
        SpriteBatch::GetStats() = SpriteBatch::Stats();
        Device().BeginScene();
        SpriteBatch batch;
        Render::SpriteBatchSharedResources* shared = SpriteBatch::GetSharedResources();
        shared->usedQuads = c.used;
        Render::ColorScope tint(Color(0, 0, 255, 255));
        batch.Begin(SpriteSortMode::InOrder);
        for (int i = 0; i < 500; ++i) {
            Dot(batch, nullptr, i % 50, i / 50);
        }
        batch.End();
        EXPECT_EQ(SpriteBatch::GetStats().drawCalls, c.calls);
        EXPECT_EQ(SpriteBatch::GetStats().quads, 500u);
        EXPECT_EQ(shared->usedQuads, c.usedAfter);
        // Every quad was uploaded where it was drawn from.
        const std::vector<uint8_t> pixels = testsupport::ReadPixels(0, 0, 50, 10);
        int blue = 0;
        for (size_t p = 0; p < pixels.size(); p += 4) {
            blue += pixels[p + 2] == 255 && pixels[p] == 0;
        }
        EXPECT_EQ(blue, 500);
    }
    // The arithmetic alone.
    Render::SpriteBatchSharedResources* shared = SpriteBatch::GetSharedResources();
    int start = -1;
    shared->usedQuads = 7800;
    EXPECT_EQ(shared->Take(500, start), 392);
    EXPECT_EQ(start, 7800);
    EXPECT_EQ(shared->Take(108, start), 108);
    EXPECT_EQ(start, 0);
    shared->usedQuads = 100;
    EXPECT_EQ(shared->Take(20000, start), 8092);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(shared->Take(20000 - 8092, start), 8192);
    EXPECT_EQ(start, 0);
}

// Play wraps the ring several times a second. Its storage is made once, with the
// shared buffers: a wrap writes into it again and allocates none, and every frame
// still draws what it uploaded.
TEST_F(SpriteBatchTest, WrappingTheRingAllocatesNoStorage) {
    Render::SpriteBatchSharedResources* shared = SpriteBatch::GetSharedResources();
    const uint32_t storages = shared->vertices->GetStorageCount();
    SpriteBatch batch;
    int wraps = 0;
    // 2,000 quads a frame in alternating colours: the ring of 8,192 wraps every
    // fourth or fifth frame.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        const int usedBefore = shared->usedQuads;
        Device().BeginScene();
        Render::ColorScope tint(frame % 2 == 0 ? Color(255, 0, 0, 255) : Color(0, 0, 255, 255));
        batch.Begin(SpriteSortMode::InOrder);
        for (int i = 0; i < 2000; ++i) {
            Dot(batch, nullptr, i % 50, i / 50);
        }
        batch.End();
        wraps += shared->usedQuads < usedBefore;
        const std::vector<uint8_t> pixels = testsupport::ReadPixels(0, 0, 50, 40);
        int tinted = 0;
        for (size_t p = 0; p < pixels.size(); p += 4) {
            tinted += frame % 2 == 0 ? pixels[p] == 255 && pixels[p + 2] == 0
                                     : pixels[p] == 0 && pixels[p + 2] == 255;
        }
        EXPECT_EQ(tinted, 2000);
    }
    EXPECT_GE(wraps, 9);
    EXPECT_EQ(shared->vertices->GetStorageCount(), storages);
}

TEST_F(SpriteBatchTest, MisuseHalts) {
    SpriteBatch a;
    SpriteBatch b;
    {
        testsupport::ReportRecorder rec;
        Dot(a, nullptr, 0, 0);
        EXPECT_TRUE(rec.HasMessage("Begin must be called before Draw"));
        a.End();
        EXPECT_TRUE(rec.HasMessage("Begin must be called before End"));
    }
    a.Begin(SpriteSortMode::InOrder);
    {
        testsupport::ReportRecorder rec;
        a.Begin(SpriteSortMode::ByTexture);
        EXPECT_TRUE(rec.HasMessage("cannot neste Begin calls on a single SpriteBatch"));
    }
    Render::ColorScope white(Color(255, 255, 255, 255));
    Dot(a, nullptr, 1, 1);

    SpriteBatch immediate;
    immediate.Begin(SpriteSortMode::Immediate);
    {
        testsupport::ReportRecorder rec;
        b.Begin(SpriteSortMode::Immediate);
        EXPECT_TRUE(
            rec.HasMessage("only one SpriteBatch at a time can use SpriteSortMode::Immediate"));
        EXPECT_FALSE(b.IsBegun());
        a.End();
        EXPECT_TRUE(rec.HasMessage(
            "Cannot end one SpriteBatch while another is using SpriteSortMode::Immediate"));
        EXPECT_TRUE(a.IsBegun());
        EXPECT_EQ(a.GetQueuedCount(), 1u);
    }
    // Immediate quads are drawn as they come.
    Dot(immediate, nullptr, 5, 5);
    ExpectRgb(5, 5, 255, 255, 255);
    EXPECT_EQ(immediate.GetQueuedCount(), 0u);
    immediate.End();
    a.End();
    ExpectRgb(1, 1, 255, 255, 255);
    EXPECT_FALSE(a.IsBegun());

    // A batch destroyed while immediate frees the mode for others.
    {
        SpriteBatch dropped;
        dropped.Begin(SpriteSortMode::Immediate);
    }
    b.Begin(SpriteSortMode::Immediate);
    EXPECT_TRUE(b.IsBegun());
    b.End();
}

TEST_F(SpriteBatchTest, TransformModeKeepsTheMatrixOfTheMomentAdded) {
    Render::ColorScope green(Color(0, 255, 0, 255));
    SpriteBatch batch;
    batch.Begin(SpriteSortMode::InOrder, Render::kSpriteTransformModelView);
    {
        Render::MatrixScope scope(MatrixMode::ModelView);
        Device().Translate(math::Vector3(20, 30, 0));
        batch.Draw(nullptr, nullptr, BlendMode::Normal, FRect(0, 0, 0, 0), FRect(0, 4, 0, 4), 0.0f);
    }
    // Another translation while the batch draws is not applied.
    Render::MatrixScope scope(MatrixMode::ModelView);
    Device().Translate(math::Vector3(10, 0, 0));
    batch.End();
    ExpectRgb(22, 32, 0, 255, 0);
    ExpectRgb(2, 2, 0, 0, 0);
    ExpectRgb(32, 32, 0, 0, 0);
}

TEST_F(SpriteBatchTest, DepthSortAndEntryGrowth) {
    SpriteBatch batch;
    batch.Begin(SpriteSortMode::DepthDescending);
    // 70 quads grow the entries past 64; overlapping ones are drawn far (larger z)
    // first, so the nearest colour stays on top.
    for (int i = 0; i < 70; ++i) {
        const float z = static_cast<float>(i % 3);
        const math::Vector3 corners[4] = {math::Vector3(10, 10, z), math::Vector3(10, 20, z),
                                          math::Vector3(20, 20, z), math::Vector3(20, 10, z)};
        const Color c = z == 0 ? Color(255, 0, 0, 255) : Color(0, 0, 255, 255);
        const Color colors[4] = {c, c, c, c};
        const FPoint uv[4];
        batch.DrawQuad(nullptr, nullptr, BlendMode::Normal, corners, colors, uv);
    }
    batch.End();
    ExpectRgb(15, 15, 255, 0, 0);
}

// One quad of the mixed frame below: what was added and what must reach GL.
struct MixedQuad {
    Render::Texture* texture;
    bool specShader;
    BlendMode blend;
    Render::Vertex v[4];
};

// Quads over two textures, no texture, two blend modes and the special shader, in
// an order that breaks runs; z and colours differ per quad, so every vertex is its
// own. Added through DrawQuad / DrawWithShader with explicit vertices.
std::vector<MixedQuad> MixedFrame(Render::Texture* a, Render::Texture* b) {
    std::vector<MixedQuad> quads;
    for (int i = 0; i < 40; ++i) {
        MixedQuad q;
        const int kind = (i * 7) % 5;
        q.texture = kind == 0 ? nullptr : (kind % 2 ? a : b);
        q.specShader = kind == 3;
        q.blend = kind == 4 ? BlendMode::Add : BlendMode::Normal;
        const float x = float(i % 8) * 7.0f, y = float(i / 8) * 7.0f, z = float((i * 3) % 4);
        const float xs[4] = {x, x, x + 5, x + 5}, ys[4] = {y, y + 5, y + 5, y};
        for (int k = 0; k < 4; ++k) {
            q.v[k] = Render::Vertex(xs[k], ys[k], z,
                                    Color(uint8_t(i * 5), uint8_t(k * 60), uint8_t(200 - i), 255),
                                    float(k) * 0.25f, 1.0f - float(i) / 64.0f);
        }
        quads.push_back(q);
    }
    return quads;
}

bool SameVertex(const Render::Vertex& a, const Render::Vertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The batch's vertex stream for a mixed frame: with the ring at slot 0, the staged
// vertices (what is uploaded) are the quads in drawing order, unchanged, and runs
// break only where the material changes.
TEST_F(SpriteBatchTest, MixedFrameReachesGlInOrderWithItsVertices) {
    Device().EnableTexturing(true);
    auto a = BlankTexture(4, 255);
    auto b = BlankTexture(4, 128);
    const std::vector<MixedQuad> quads = MixedFrame(a.get(), b.get());
    auto drawnOrder = [&](SpriteSortMode mode) {
        std::vector<int> order(quads.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = int(i);
        }
        auto handle = [&](int i) { return quads[i].texture ? quads[i].texture->GetHandle() : 0u; };
        auto count = [&](int i) { return quads[i].texture ? 1 : 0; };
        if (mode == SpriteSortMode::ByTexture) {
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
                return count(x) != count(y) ? count(x) < count(y) : handle(x) < handle(y);
            });
        } else if (mode == SpriteSortMode::DepthAscending) {
            std::stable_sort(order.begin(), order.end(),
                             [&](int x, int y) { return quads[x].v[0].z < quads[y].v[0].z; });
        }
        return order;
    };
    auto shaderOf = [&](int i) { return quads[i].specShader ? Device().GetSpecShader() : nullptr; };
    auto sameMaterial = [&](int x, int y) {
        return quads[x].texture == quads[y].texture && shaderOf(x) == shaderOf(y) &&
               quads[x].blend == quads[y].blend;
    };
    for (SpriteSortMode mode :
         {SpriteSortMode::InOrder, SpriteSortMode::ByTexture, SpriteSortMode::DepthAscending}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SpriteBatch::GetStats() = SpriteBatch::Stats();
        SpriteBatch::GetSharedResources()->usedQuads = 0;
        SpriteBatch batch;
        batch.Begin(mode);
        for (const MixedQuad& q : quads) {
            const math::Vector3 corners[4] = {math::Vector3(q.v[0].x, q.v[0].y, q.v[0].z),
                                              math::Vector3(q.v[1].x, q.v[1].y, q.v[1].z),
                                              math::Vector3(q.v[2].x, q.v[2].y, q.v[2].z),
                                              math::Vector3(q.v[3].x, q.v[3].y, q.v[3].z)};
            const Color colors[4] = {q.v[0].color, q.v[1].color, q.v[2].color, q.v[3].color};
            const FPoint uv[4] = {FPoint(q.v[0].u, q.v[0].v), FPoint(q.v[1].u, q.v[1].v),
                                  FPoint(q.v[2].u, q.v[2].v), FPoint(q.v[3].u, q.v[3].v)};
            if (q.specShader) {
                batch.DrawWithShader(q.texture, q.blend, corners, colors, uv);
            } else {
                batch.DrawQuad(q.texture, nullptr, q.blend, corners, colors, uv);
            }
        }
        batch.End();
        const std::vector<int> order = drawnOrder(mode);
        uint64_t runs = 1;
        for (size_t i = 1; i < order.size(); ++i) {
            runs += sameMaterial(order[i - 1], order[i]) ? 0 : 1;
        }
        EXPECT_EQ(SpriteBatch::GetStats().drawCalls, runs);
        EXPECT_EQ(SpriteBatch::GetStats().quads, quads.size());
        const std::vector<Render::Vertex>& staged = SpriteBatch::GetSharedResources()->staging;
        for (size_t i = 0; i < order.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(SameVertex(staged[i * 4 + k], quads[order[i]].v[k]))
                    << "quad " << i << " corner " << k;
            }
        }
    }
}

// A texture that tells when it is destroyed.
class WatchedTexture : public Render::Texture {
public:
    WatchedTexture(bool* freed) : Render::Texture(4, 4, 255), _freed(freed) {}
    ~WatchedTexture() override { *_freed = true; }

private:
    bool* _freed;
};

// More quads of one texture than its use count can hold, over several frames: no
// failed check, and the texture goes when its last owner lets it go.
TEST_F(SpriteBatchTest, ManyQuadsOfOneTextureKeepItsCountAndLetItGo) {
    bool freed = false;
    boost::intrusive_ptr<Render::Texture> texture(new WatchedTexture(&freed));
    texture->BeginUse(ResourceLoadMode::Sync);
    SpriteBatch batch;
    for (int frame = 0; frame < 3; ++frame) {
        Device().BeginScene();
        batch.Begin(SpriteSortMode::InOrder);
        for (int i = 0; i < 200000; ++i) {
            Dot(batch, texture.get(), i % 64, (i / 64) % 64);
        }
        batch.End();
    }
    EXPECT_EQ(SpriteBatch::GetStats().quads, 600000u);
    EXPECT_LE(texture->counter_, 2);
    texture.reset();
    EXPECT_TRUE(freed);
}

}  // namespace
