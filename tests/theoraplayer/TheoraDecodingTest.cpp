// Decoding through the video player kit: every pixel format, with and without sound,
// each frame shown at its time, the picture region only.
#include <gtest/gtest.h>

#include "VideoFixtures.h"

using namespace videotest;

namespace {

struct FormatCase {
    const char* name;
    th_pixel_fmt format;
    bool sound;
    th_colorspace space;
};

}  // namespace

// Each frame is due from its start time to the next one's; popped in turn, every frame
// comes at its time with its colour, and the clip is done once the last is popped.
TEST(TheoraDecoding, ShowsEachFrameAtItsTimeInEveryFormat) {
    const FormatCase cases[] = {
        {"4:2:0", TH_PF_420, false, TH_CS_UNSPECIFIED},
        {"4:2:2", TH_PF_422, false, TH_CS_UNSPECIFIED},
        {"4:4:4", TH_PF_444, false, TH_CS_UNSPECIFIED},
        {"4:2:0 with sound", TH_PF_420, true, TH_CS_UNSPECIFIED},
        {"4:2:2 with sound", TH_PF_422, true, TH_CS_UNSPECIFIED},
        {"4:4:4 with sound", TH_PF_444, true, TH_CS_UNSPECIFIED},
        {"Rec. 470M", TH_PF_420, false, TH_CS_ITU_REC_470M},
        {"Rec. 470BG", TH_PF_444, false, TH_CS_ITU_REC_470BG},
    };
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideoClip* clip =
            manager.createVideoClip(Source(SolidVideo(c.format, c.sound, c.space)));
        EXPECT_EQ(kSide, clip->getWidth());
        EXPECT_EQ(kSide, clip->getHeight());
        EXPECT_EQ(clip->getWidth(), clip->getStride());
        EXPECT_EQ(c.sound, clip->getAudioInterface() != nullptr);
        for (int k = 0; k < kFrames; ++k) {
            SCOPED_TRACE(k);
            clip->getTimer()->seek(k * 0.1f + 0.05f);
            TheoraVideoFrame* frame = WaitForFrame(manager, clip);
            ASSERT_NE(nullptr, frame);
            EXPECT_EQ(kSide, frame->getWidth());
            EXPECT_EQ(kSide, frame->getHeight());
            EXPECT_EQ(kSide, frame->getStride());
            EXPECT_EQ(k, FrameIndex(*frame));
            EXPECT_FALSE(clip->isDone());
            clip->popFrame();
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return clip->isDone(); }));
        EXPECT_EQ(nullptr, clip->getNextFrame());
        manager.destroyVideoClip(clip);
    }
}

// Only the picture region of each frame is shown, from its offset (y from the top).
// The region holds four quarters of different colours, so a region taken from another
// place of the coded frame (where the encoder repeats the region's edges) shows.
TEST(TheoraDecoding, ShowsOnlyThePictureRegion) {
    struct RegionCase {
        const char* name;
        th_pixel_fmt format;
        int x, y, w, h;
        // Where the quarters meet, in frame pixels (even for 4:2:0's chroma).
        int splitX, splitY;
    } cases[] = {
        {"4:2:0, even region", TH_PF_420, 4, 2, 10, 6, 8, 4},
        {"4:4:4, odd region", TH_PF_444, 3, 5, 9, 7, 7, 8},
    };
    const testsupport::Rgb quarters[4] = {
        {200, 60, 40}, {40, 180, 60}, {30, 40, 230}, {230, 220, 60}};
    auto quarter = [&](const RegionCase& c, int x, int y) {
        return quarters[(x >= c.splitX ? 1 : 0) + (y >= c.splitY ? 2 : 0)];
    };
    TheoraVideoManager manager;
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::VideoFormat format;
        format.pixelFormat = c.format;
        format.pictureX = c.x;
        format.pictureY = c.y;
        format.pictureWidth = c.w;
        format.pictureHeight = c.h;
        testsupport::RgbPicture picture = testsupport::RgbPicture::Solid(kSide, kSide, {0, 0, 0});
        for (int y = c.y; y < c.y + c.h; ++y) {
            for (int x = c.x; x < c.x + c.w; ++x) {
                picture.Fill(x, y, 1, 1, quarter(c, x, y));
            }
        }
        TheoraVideoClip* clip =
            manager.createVideoClip(Source(testsupport::WriteVideo(format, {picture, picture})));
        EXPECT_EQ(c.w, clip->getWidth());
        EXPECT_EQ(c.h, clip->getHeight());
        TheoraVideoFrame* frame = WaitForFrame(manager, clip);
        ASSERT_NE(nullptr, frame);
        ASSERT_EQ(c.w, frame->getWidth());
        ASSERT_EQ(c.h, frame->getHeight());
        int worst = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const unsigned char* p = frame->getBuffer() + (y * frame->getStride() + x) * 4;
                worst = std::max(worst, Distance(p, quarter(c, c.x + x, c.y + y)));
                EXPECT_EQ(255, p[3]);
            }
        }
        EXPECT_LE(worst, 24);
        manager.destroyVideoClip(clip);
    }
}
