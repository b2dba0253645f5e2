// What a small file can make the kit hold: sound decoded only a few seconds ahead of
// the timer wherever the file stores it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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
