// What a small file can make the kit hold: sound decoded only a few seconds ahead of
// the timer wherever the file stores it, frames decoded ahead within the queue's
// bytes, and no picture larger than its user can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Support/OggPages.h"
#include "Support/Tone.h"
#include "VideoFixtures.h"

using namespace videotest;
using testsupport::OggPages;
using testsupport::OggPageSpan;

namespace {

const int kLongRate = 8000;
const int kLongSeconds = 20;
const int kShortFrames = 3;
// One Vorbis packet may pass the limit: at most 1024 sample frames at this rate.
const double kPacketSeconds = 1024.0 / kLongRate;

int64_t Granule(const std::vector<uint8_t>& ogg, const OggPageSpan& page) {
    int64_t granule;
    std::memcpy(&granule, &ogg[page.offset + 6], 8);
    return granule;
}

// Three frames and twenty seconds of sound, the whole sound track stored after the
// headers and before the first picture.
std::vector<uint8_t> SoundBeforePictures() {
    std::vector<testsupport::RgbPicture> pictures;
    for (int i = 0; i < kShortFrames; ++i) {
        pictures.push_back(testsupport::RgbPicture::Solid(kSide, kSide, FrameColours()[i]));
    }
    testsupport::SoundTrack track;
    track.channels = 1;
    track.rate = kLongRate;
    track.pcm = testsupport::Tone(1, kLongRate, kLongRate * kLongSeconds, 440.0f, {0.5f});
    const std::vector<uint8_t> ogg =
        testsupport::WriteVideo(testsupport::VideoFormat(), pictures, &track);
    const std::vector<OggPageSpan> pages = OggPages(ogg);
    const uint32_t theora = pages.front().serial;
    // The header pages are the ones at granule position 0.
    std::vector<uint8_t> headers, sound, picture;
    for (const OggPageSpan& page : pages) {
        std::vector<uint8_t>& to =
            Granule(ogg, page) == 0 ? headers : (page.serial == theora ? picture : sound);
        to.insert(to.end(), ogg.begin() + page.offset, ogg.begin() + page.offset + page.size);
    }
    headers.insert(headers.end(), sound.begin(), sound.end());
    headers.insert(headers.end(), picture.begin(), picture.end());
    return headers;
}

// A file of nothing but the headers of a silent video whose frame and picture are
// width x height (frame sides rounded up to 16).
std::vector<uint8_t> HeadersOfSize(int width, int height) {
    std::vector<uint8_t> ogg = testsupport::WriteVideo(testsupport::VideoFormat(), {});
    const int columns = (width + 15) / 16;
    const int rows = (height + 15) / 16;
    // From byte 10 of the identification header: the frame's size in macroblocks
    // (16 bits each), the picture's size (24 bits each) and its offset (8 bits each),
    // all high byte first.
    const auto byte = [](int value, int shift) { return static_cast<uint8_t>(value >> shift); };
    testsupport::PatchOggPageBody(
        ogg, OggPages(ogg).front(), 10,
        {byte(columns, 8), byte(columns, 0), byte(rows, 8), byte(rows, 0), byte(width, 16),
         byte(width, 8), byte(width, 0), byte(height, 16), byte(height, 8), byte(height, 0), 0, 0});
    return ogg;
}

// What createVideoClip says when it refuses a picture of the given size with
// `largestSide` the largest texture side; empty when it takes the picture.
std::string RefusalOf(TheoraVideoManager& manager, int width, int height, int largestSide) {
    try {
        manager.destroyVideoClip(
            manager.createVideoClip(Source(HeadersOfSize(width, height)), 8, largestSide));
    } catch (const TheoraException& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// A track stored wholly before the pictures is not decoded on the way to the first
// one: the sound comes as the timer advances, kSoundLead seconds ahead, also after
// the last picture, and the clip is done once all of it has come.
TEST(DecodingBounds, SoundStoredBeforeThePicturesComesAFewSecondsAhead) {
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(Source(SoundBeforePictures()));
    ASSERT_NE(nullptr, factory.last);
    const auto delivered = [&] {
        return static_cast<double>(factory.last->samples.size()) / kLongRate;
    };
    TheoraVideoFrame* first = WaitForFrame(manager, clip);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, FrameIndex(*first));
    EXPECT_LE(delivered(), TheoraVideoClip::kSoundLead + kPacketSeconds);

    for (int second = 1; second <= kLongSeconds; ++second) {
        SCOPED_TRACE(second);
        manager.update(1.0f);
        while (clip->getNextFrame()) {
            clip->popFrame();
        }
        const double due = std::min<double>(second + TheoraVideoClip::kSoundLead, kLongSeconds);
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            manager.update(0.0f);
            return delivered() >= due - kPacketSeconds;
        }));
        EXPECT_LE(delivered(), second + TheoraVideoClip::kSoundLead + kPacketSeconds);
        if (delivered() < kLongSeconds - kPacketSeconds) {
            EXPECT_FALSE(clip->isDone());
        }
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return clip->isDone(); }));
    manager.update(0.0f);
    EXPECT_NEAR(kLongRate * kLongSeconds, static_cast<double>(factory.last->samples.size()),
                1024.0);
    manager.destroyVideoClip(clip);
}

// Eight frames ahead, as asked, for pictures up to full HD; larger pictures get as
// many as fit in the queue's bytes, and one when a single frame passes them.
TEST(DecodingBounds, FramesDecodedAheadFitTheQueueBytes) {
    const struct {
        int width, height, asked, slots;
    } cases[] = {
        {16, 16, 8, 8},     {16, 16, 2, 2},     {1280, 720, 8, 8},
        {1920, 1080, 8, 8}, {2560, 2048, 8, 3}, {4096, 4096, 8, 1},
    };
    TheoraVideoManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.asked) + " asked");
        TheoraVideoClip* clip =
            manager.createVideoClip(Source(HeadersOfSize(c.width, c.height)), c.asked);
        EXPECT_EQ(c.width, clip->getWidth());
        EXPECT_EQ(c.height, clip->getHeight());
        EXPECT_EQ(c.slots, clip->getPrecachedFrames());
        manager.destroyVideoClip(clip);
    }
}

TEST(DecodingBounds, PictureLargerThanTheLargestSideIsRefused) {
    TheoraVideoManager manager;
    EXPECT_EQ(
        "Video picture of 32 x 16 pixels is larger than the largest texture, 31 pixels on a side.",
        RefusalOf(manager, 32, 16, 31));
    TheoraVideoClip* clip = manager.createVideoClip(Source(HeadersOfSize(32, 16)), 8, 32);
    EXPECT_EQ(32, clip->getWidth());
    manager.destroyVideoClip(clip);
}

TEST(DecodingBounds, PictureWhoseFrameDoesNotFitTheQueueIsRefused) {
    TheoraVideoManager manager;
    EXPECT_EQ("Video picture of 4096 x 4112 pixels does not fit the 64 MiB frame queue.",
              RefusalOf(manager, 4096, 4112, 16384));
}
