// Frames of an atlas: mapping and trimming of texture coordinates and quads, the
// rescaling of descriptions written for another atlas size, the hit test through
// the atlas, the use of the atlas, and drawing through the atlas's GPU texture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AtlasFixtures.h"
#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Log.h"
#include "Render/PartialTexture.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using atlastest::SizedTexture;
using Render::PartialTexture;
using Render::Texture;

namespace {

// An atlas that answers the hit test from a fixed set and records the point asked.
class ProbeAtlas : public SizedTexture {
public:
    ProbeAtlas() : SizedTexture(256, 128) {}
    bool IsTransparentAt(int x, int y) const override {
        askedX = x;
        askedY = y;
        return transparent;
    }
    mutable int askedX = -1;
    mutable int askedY = -1;
    bool transparent = false;
};

void ExpectRect(const FRect& r, float xs, float xe, float ys, float ye) {
    EXPECT_FLOAT_EQ(r.xStart, xs);
    EXPECT_FLOAT_EQ(r.xEnd, xe);
    EXPECT_FLOAT_EQ(r.yStart, ys);
    EXPECT_FLOAT_EQ(r.yEnd, ye);
}

// The 100 x 80 frame trimmed to 60 x 40 at (10, 20), its trimmed part at (30, 40)
// of a 256 x 128 atlas.
PartialTexture::HardPtr TrimmedFrame(Texture* atlas, int alphaLimit = 0) {
    return PartialTexture::HardPtr(
        new PartialTexture(atlas, 30, 40, 60, 40, 10, 20, 100, 80, alphaLimit, 0, 0));
}

}  // namespace

TEST(PartialTexture, ATrimmedFrameDrawsOnlyItsNonEmptyPartAtItsPlace) {
    SizedTexture::HardPtr atlas(new SizedTexture(256, 128));
    const PartialTexture::HardPtr frame = TrimmedFrame(atlas.get());
    EXPECT_EQ(frame->GetWidth(), 100);
    EXPECT_EQ(frame->GetHeight(), 80);
    EXPECT_TRUE(frame->NeedsUvScale());

    FRect rect(0, 100, 0, 80);
    FRect uv(0, 1, 0, 1);
    frame->ScaleUvRect2(rect, uv);
    ExpectRect(rect, 10, 70, 20, 60);
    ExpectRect(uv, 30.0f / 256, 90.0f / 256, 40.0f / 128, 80.0f / 128);

    // Half of the frame: the left half of the trimmed part, into half the rectangle.
    rect = FRect(0, 50, 0, 80);
    uv = FRect(0, 0.5f, 0, 1);
    frame->ScaleUvRect2(rect, uv);
    ExpectRect(rect, 10, 50, 20, 60);
    ExpectRect(uv, 30.0f / 256, 70.0f / 256, 40.0f / 128, 80.0f / 128);

    // Wholly in the margins (left, right, bottom, top): an empty quad.
    const FRect margins[] = {FRect(0, 0.1f, 0, 1), FRect(0.7f, 1, 0, 1), FRect(0, 1, 0, 0.25f),
                             FRect(0, 1, 0.75f, 1)};
    for (const FRect& m : margins) {
        rect = FRect(5, 25, 6, 46);
        uv = m;
        frame->ScaleUvRect2(rect, uv);
        EXPECT_EQ(rect.xEnd, rect.xStart);
        EXPECT_EQ(rect.yEnd, rect.yStart);
        EXPECT_EQ(uv.xEnd, uv.xStart);
        EXPECT_EQ(uv.yEnd, uv.yStart);
    }

    FPoint point(0.5f, 0.5f);
    frame->ScaleUvPoint(point);
    EXPECT_FLOAT_EQ(point.x, (50.0f + 30 - 10) / 256);
    EXPECT_FLOAT_EQ(point.y, (40.0f + 40 - 20) / 128);
}

TEST(PartialTexture, TheAtlasScalingFollowsAndTheResultIsClamped) {
    // The atlas's drawn 200 x 100 lie in a 256 x 128 GPU rectangle.
    SizedTexture::HardPtr atlas(new SizedTexture(200, 100, 256, 128));
    const PartialTexture::HardPtr frame(
        new PartialTexture(atlas.get(), 150, 50, 50, 50, 0, 0, 50, 50, 0, 0, 0));
    FRect rect(0, 50, 0, 50);
    FRect uv(0, 1, 0, 1);
    frame->ScaleUvRect2(rect, uv);
    ExpectRect(uv, 150.0f / 256, 200.0f / 256, 50.0f / 128, 100.0f / 128);

    // A frame reaching past the atlas's edge never samples outside it.
    SizedTexture::HardPtr unpadded(new SizedTexture(200, 100));
    const PartialTexture::HardPtr outside(
        new PartialTexture(unpadded.get(), 180, 0, 50, 10, 0, 0, 50, 10, 0, 0, 0));
    uv = FRect(0, 1, 0, 1);
    outside->ScaleUvRect2(rect, uv);
    EXPECT_FLOAT_EQ(uv.xEnd, 1.0f);
}

TEST(PartialTexture, ADescriptionForAnotherAtlasSizeIsRescaled) {
    SizedTexture::HardPtr atlas(new SizedTexture(2048, 512));
    const PartialTexture::HardPtr frame(
        new PartialTexture(atlas.get(), 100, 40, 30, 20, 5, 6, 40, 30, 0, 1024, 512));
    EXPECT_EQ(frame->GetX(), 200);
    EXPECT_EQ(frame->GetTrimmedWidth(), 60);
    EXPECT_EQ(frame->GetInnerX(), 10);
    EXPECT_EQ(frame->GetFrameWidth(), 80);
    EXPECT_EQ(frame->GetWidth(), 80);
    EXPECT_EQ(frame->GetAtlasWidth(), 2048);
    // The height was written for the atlas's own size.
    EXPECT_EQ(frame->GetY(), 40);
    EXPECT_EQ(frame->GetHeight(), 30);
    EXPECT_EQ(frame->GetAtlasHeight(), 512);
    EXPECT_EQ(frame->GetMemoryInUse(), 176);

    // An atlas whose size was never read is reported; the frame is made.
    SizedTexture::HardPtr unknown(new SizedTexture(0, 0));
    testsupport::ReportRecorder rec;
    const PartialTexture::HardPtr blind(
        new PartialTexture(unknown.get(), 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_TRUE(rec.HasMessage("texW != 0"));
    EXPECT_TRUE(rec.HasMessage("texH != 0"));
}

TEST(PartialTexture, QuadsGivenByCornersAreCutLikeRectangles) {
    SizedTexture::HardPtr atlas(new SizedTexture(256, 128));
    const PartialTexture::HardPtr frame = TrimmedFrame(atlas.get());
    // Whole frame, a part reaching into each margin, and one inside the trimmed part.
    const FRect uvs[] = {FRect(0, 1, 0, 1), FRect(0.05f, 0.9f, 0.1f, 0.8f),
                         FRect(0.2f, 0.6f, 0.3f, 0.7f)};
    for (const FRect& source : uvs) {
        FRect rect(0, 100, 0, 80);
        FRect uvRect = source;
        frame->ScaleUvRect2(rect, uvRect);

        math::Vector3 p0(0, 0, 0), p1(100, 0, 0), p2(0, 80, 0), p3(100, 80, 0);
        FRect uvCorners = source;
        frame->ScaleUvRect(p0, p1, p2, p3, uvCorners);
        EXPECT_NEAR(p0.x, rect.xStart, 1e-3);
        EXPECT_NEAR(p0.y, rect.yStart, 1e-3);
        EXPECT_NEAR(p3.x, rect.xEnd, 1e-3);
        EXPECT_NEAR(p3.y, rect.yEnd, 1e-3);
        EXPECT_NEAR(p1.x, rect.xEnd, 1e-3);
        EXPECT_NEAR(p2.y, rect.yEnd, 1e-3);
        EXPECT_NEAR(uvCorners.xStart, uvRect.xStart, 1e-5);
        EXPECT_NEAR(uvCorners.xEnd, uvRect.xEnd, 1e-5);
        EXPECT_NEAR(uvCorners.yStart, uvRect.yStart, 1e-5);
        EXPECT_NEAR(uvCorners.yEnd, uvRect.yEnd, 1e-5);
    }
    // A turned quad is cut along its own edges.
    math::Vector3 p0(0, 0, 0), p1(0, 100, 0), p2(-80, 0, 0), p3(-80, 100, 0);
    FRect uv(0, 1, 0, 1);
    frame->ScaleUvRect(p0, p1, p2, p3, uv);
    EXPECT_NEAR(p0.y, 10, 1e-3);
    EXPECT_NEAR(p0.x, -20, 1e-3);
    EXPECT_NEAR(p3.y, 70, 1e-3);
    EXPECT_NEAR(p3.x, -60, 1e-3);

    math::Vector3 q0(0, 0, 0), q1(10, 0, 0), q2(0, 10, 0), q3(10, 10, 0);
    uv = FRect(0.8f, 1, 0, 1);
    frame->ScaleUvRect(q0, q1, q2, q3, uv);
    EXPECT_EQ(q3.x, 0);
    EXPECT_EQ(uv.xEnd, uv.xStart);
}

TEST(PartialTexture, HitTestIsTheTrimmedRectangleThenTheAtlas) {
    boost::intrusive_ptr<ProbeAtlas> atlas(new ProbeAtlas());
    const PartialTexture::HardPtr opaque = TrimmedFrame(atlas.get(), 0);
    const PartialTexture::HardPtr deferred = TrimmedFrame(atlas.get(), -1);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true},  {69, 59, true},  {9, 30, false},  {70, 30, false},
                 {30, 19, false}, {30, 60, false}, {-1, -1, false}, {99, 79, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(opaque->IsTransparentAt(c.x, c.y), !c.inside) << c.x << "," << c.y;
        EXPECT_EQ(opaque->HitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_EQ(atlas->askedX, -1);

    atlas->transparent = true;
    EXPECT_TRUE(deferred->IsTransparentAt(15, 25));
    EXPECT_EQ(atlas->askedX, 30 + 15 - 10);
    EXPECT_EQ(atlas->askedY, 40 + 25 - 20);
    atlas->transparent = false;
    EXPECT_FALSE(deferred->IsTransparentAt(15, 25));
}

class PartialTextureGLTest : public atlastest::FileDrawingTest {};

TEST_F(PartialTextureGLTest, DrawsTheTrimmedPartThroughTheAtlas) {
    // Red in the frame's trimmed part (8..37, 4..23) of the atlas, blue elsewhere.
    const Texture::HardPtr atlas = atlastest::MakeTexture(64, 32, [](int x, int y) {
        const bool inside = x >= 8 && x < 38 && y >= 4 && y < 24;
        return std::vector<uint8_t>{uint8_t(inside ? 255 : 0), 0, uint8_t(inside ? 0 : 255), 255};
    });
    atlas->textureID = "atlas";
    const PartialTexture::HardPtr frame(
        new PartialTexture(atlas.get(), 8, 4, 30, 20, 5, 10, 50, 40, 0, 0, 0));
    frame->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(frame->IsLoaded());
    EXPECT_EQ(atlas->GetUseCount(), 1);
    ASSERT_TRUE(atlas->IsLoaded());

    Background(Color(0, 0, 0, 255));
    frame->Draw(IPoint(0, 0));
    EXPECT_EQ(Device().GetCurrentTexture(), frame.get());
    EXPECT_EQ(frame->GetHandle(), atlas->GetHandle());
    for (const auto& p : {std::make_pair(5, 10), std::make_pair(34, 29), std::make_pair(20, 20)}) {
        ExpectRgb(p.first, p.second, 255, 0, 0);
    }
    for (const auto& p : {std::make_pair(4, 10), std::make_pair(35, 15), std::make_pair(10, 9),
                          std::make_pair(10, 30), std::make_pair(45, 35)}) {
        ExpectRgb(p.first, p.second, 0, 0, 0);
    }

    // A texture rectangle in the margin draws nothing.
    frame->DrawRect(FRect(40, 60, 40, 60), FRect(0, 0.1f, 0, 1));
    ExpectRgb(50, 50, 0, 0, 0);

    frame->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(atlas->GetUseCount(), 0);
    EXPECT_FALSE(atlas->IsLoaded());
}

TEST_F(PartialTextureGLTest, ReleasingTheFrameReleasesItsUseOfTheAtlasOnce) {
    const Texture::HardPtr atlas(new Texture(16, 16, 0));
    atlas->textureID = "shared atlas";
    const PartialTexture::HardPtr frame(
        new PartialTexture(atlas.get(), 0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 0));
    frame->BeginUse(ResourceLoadMode::Sync);
    ASSERT_EQ(atlas->GetUseCount(), 1);
    // Someone else ends the atlas's use: the frame's release is then a warning.
    atlas->EndUse(ResourceLoadMode::Sync);
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    frame->EndUse(ResourceLoadMode::Sync);
    EXPECT_THAT(
        testsupport::LogRecorder::Instance().Take(Log::WARN),
        testing::Contains("Inconsistent use_count in PartialTexture->texture \"shared atlas"));
    EXPECT_EQ(atlas->GetUseCount(), 0);
    EXPECT_FALSE(frame->IsLoaded());

    // A background load of the frame that never finished still gives its atlas use
    // back when the frame is released.
    AsyncWorkingQueue::Instance().Start(0);
    frame->BeginUse(ResourceLoadMode::Async);
    EXPECT_EQ(atlas->GetUseCount(), 1);
    frame->EndUse(ResourceLoadMode::Async);
    EXPECT_EQ(atlas->GetUseCount(), 0);
    frame->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(atlas->GetUseCount(), 1);
    frame->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(atlas->GetUseCount(), 0);
}
