// Files that are no Theora video, damaged headers, and the fixture cut short at every
// byte or with bytes changed: creation fails with one of the kit's two texts, or the
// clip plays what it can and ends; nothing crashes, hangs or leaks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>

#include "Support/OggPages.h"
#include "VideoFixtures.h"

using namespace videotest;
using testsupport::OggPages;
using testsupport::OggPageSpan;
using testsupport::ResealOggPage;

namespace {

const char kHeaderError[] = "Error parsing Theora stream headers.";
const char kNoTheora[] = "invalid theora stream";

// Byte offsets in the Theora identification header packet.
const size_t kVersionMajor = 7;
const size_t kPictureX = 20;
const size_t kFrameRateNumeratorLowByte = 25;
// The pixel format is bits 4 and 3 of this byte.
const size_t kPixelFormatByte = 41;

// The fixture with the bits in mask of the byte at offset of its first packet (the
// Theora identification header, alone on the first page) set to value, the page's
// checksum made good again.
std::vector<uint8_t> PatchIdHeader(size_t offset, uint8_t value, uint8_t mask = 0xff) {
    std::vector<uint8_t> ogg = SolidVideo(TH_PF_420, true);
    const OggPageSpan first = OggPages(ogg).front();
    uint8_t& byte = ogg[first.offset + 27 + ogg[first.offset + 26] + offset];
    byte = static_cast<uint8_t>((byte & ~mask) | (value & mask));
    ResealOggPage(ogg, first);
    return ogg;
}

std::vector<uint8_t> KeepPages(const std::vector<uint8_t>& ogg,
                               const std::function<bool(size_t, const OggPageSpan&)>& keep) {
    std::vector<uint8_t> out;
    const std::vector<OggPageSpan> pages = OggPages(ogg);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (keep(i, pages[i])) {
            out.insert(out.end(), ogg.begin() + pages[i].offset,
                       ogg.begin() + pages[i].offset + pages[i].size);
        }
    }
    return out;
}

std::vector<uint8_t> WidePicture() {
    testsupport::VideoFormat format;
    format.frameWidth = 8208;
    format.pictureWidth = 8200;
    return testsupport::WriteVideo(
        format, {testsupport::RgbPicture::Solid(format.frameWidth, format.frameHeight, {9, 9, 9})});
}

// How one damaged file fared.
struct Outcome {
    std::string error;    // creation failed with this text
    int frames = 0;       // frames shown
    int wrongFrames = 0;  // paced: frames that were not the next fixture frame
    bool ended = false;   // the clip came to its end
};

// Creates a clip of the bytes and shows its frames until it is done, for at most a
// generous deadline. Paced, the timer stands in the middle of the next fixture frame's
// time, so every frame of an intact stream is shown in turn; otherwise it stands past
// every frame, and frames that are late while a later one is ready are dropped.
Outcome PlayOut(TheoraVideoManager& manager, std::vector<uint8_t> bytes, bool paced) {
    Outcome outcome;
    TheoraVideoClip* clip;
    try {
        clip = manager.createVideoClip(Source(std::move(bytes)));
    } catch (const TheoraException& e) {
        outcome.error = e.what();
        return outcome;
    }
    const auto seekNext = [&] {
        clip->getTimer()->seek(paced ? outcome.frames * 0.1f + 0.05f
                                     : std::numeric_limits<float>::infinity());
    };
    seekNext();
    // Thousands of files are played: poll often.
    outcome.ended = testsupport::WaitUntil(
        [&] {
            manager.update(0.0f);
            if (TheoraVideoFrame* frame = clip->getNextFrame()) {
                if (paced && FrameIndex(*frame) != outcome.frames) {
                    ++outcome.wrongFrames;
                }
                ++outcome.frames;
                clip->popFrame();
                seekNext();
            }
            return clip->isDone();
        },
        testsupport::kPatienceSeconds, std::chrono::microseconds(50));
    manager.destroyVideoClip(clip);
    return outcome;
}

// A damaged file is refused with one of the kit's texts, or ends after at most the
// fixture's frames.
void ExpectSafe(size_t at, const Outcome& outcome, int& failures) {
    const bool refused = outcome.error == kHeaderError || outcome.error == kNoTheora;
    const bool played = outcome.error.empty() && outcome.ended && outcome.frames <= kFrames;
    if (!refused && !played && ++failures <= 5) {
        ADD_FAILURE() << "changed at byte " << at << ": error \"" << outcome.error << "\", "
                      << outcome.frames << " frames, " << (outcome.ended ? "ended" : "never ended");
    }
}

}  // namespace

TEST(HostileVideo, RefusesWhatIsNoPlayableTheoraVideo) {
    const std::vector<uint8_t> fixture = SolidVideo(TH_PF_420, true);
    const uint32_t theoraSerial = OggPages(fixture).front().serial;
    const std::string text = "This is a text file, not a video; it holds no Ogg page at all.";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, kNoTheora},
        {"not Ogg", std::vector<uint8_t>(text.begin(), text.end()), kNoTheora},
        {"Ogg without Theora",
         KeepPages(fixture, [&](size_t, const OggPageSpan& p) { return p.serial != theoraSerial; }),
         kNoTheora},
        {"headers cut short",
         KeepPages(fixture, [](size_t i, const OggPageSpan&) { return i < 2; }), kHeaderError},
        {"unknown version", PatchIdHeader(kVersionMajor, 4), kHeaderError},
        {"picture region outside the frame", PatchIdHeader(kPictureX, 255), kHeaderError},
        {"no frame rate", PatchIdHeader(kFrameRateNumeratorLowByte, 0), kHeaderError},
        {"reserved pixel format", PatchIdHeader(kPixelFormatByte, TH_PF_RSVD << 3, 0x18),
         kHeaderError},
        {"picture wider than 8192", WidePicture(), kHeaderError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        TheoraVideoManager manager(1, [&log](const std::string& line) { log.push_back(line); });
        try {
            manager.createVideoClip(Source(c.bytes, "bad.ogv"));
            ADD_FAILURE() << "no exception";
        } catch (const TheoraException& e) {
            EXPECT_STREQ(c.error, e.what());
        }
        EXPECT_EQ("Creating video from data source: bad.ogv", log.back());
    }
}

// Cut short anywhere, the file is refused while its Theora headers are incomplete, and
// otherwise shows, in order, exactly the frames whose pages are whole (the fixture has
// a page per frame) and ends.
TEST(TruncatedVideo, PlaysTheFramesLeftInIt) {
    const std::vector<uint8_t> fixture = SolidVideo(TH_PF_420, true);
    const std::vector<OggPageSpan> pages = OggPages(fixture);
    const uint32_t theoraSerial = pages[0].serial;
    // Pages 0 and 1 begin the two streams; page 2 ends the Theora headers.
    const size_t firstPageEnd = pages[0].size;
    const size_t theoraHeadersEnd = pages[2].offset + pages[2].size;
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    int failures = 0;
    for (size_t size = 0; size <= fixture.size(); ++size) {
        int wholeFrames = 0;
        for (size_t p = 4; p < pages.size(); ++p) {
            if (pages[p].serial == theoraSerial && pages[p].offset + pages[p].size <= size) {
                ++wholeFrames;
            }
        }
        const Outcome outcome =
            PlayOut(manager, std::vector<uint8_t>(fixture.begin(), fixture.begin() + size), true);
        const std::string error =
            size < firstPageEnd ? kNoTheora : (size < theoraHeadersEnd ? kHeaderError : "");
        const bool expected = outcome.error == error &&
                              (!error.empty() || (outcome.ended && outcome.frames == wholeFrames &&
                                                  outcome.wrongFrames == 0));
        if (!expected && ++failures <= 5) {
            ADD_FAILURE() << "cut at byte " << size << ": error \"" << outcome.error << "\", "
                          << outcome.frames << " frames (" << outcome.wrongFrames << " wrong, "
                          << wholeFrames << " whole), "
                          << (outcome.ended ? "ended" : "never ended");
        }
    }
}

// With a byte changed (the page's checksum made good, so the change reaches the
// decoders), the file is refused, or plays and ends. Every byte is changed except in
// the two setup headers, where every eighth is: there a change tests the codec
// libraries' own table readers more than this code, at the cost of a whole clip each.
TEST(DamagedVideo, IsRefusedOrPlaysAndEnds) {
    const std::vector<uint8_t> fixture = SolidVideo(TH_PF_420, true);
    const std::vector<OggPageSpan> pages = OggPages(fixture);
    TheoraVideoManager manager;
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    int failures = 0;
    int runs = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const OggPageSpan& page = pages[p];
        const size_t header = 27 + fixture[page.offset + 26];
        // The setup headers (codebooks, Huffman and quantisation tables) of both streams.
        const bool tables = p == 2 || p == 3;
        for (size_t at = page.offset; at < page.offset + page.size; ++at) {
            if (tables && at >= page.offset + header && (at - page.offset) % 8 != 0) {
                continue;
            }
            std::vector<uint8_t> bytes = fixture;
            bytes[at] ^= 0xff;
            ResealOggPage(bytes, page);
            ExpectSafe(at, PlayOut(manager, std::move(bytes), false), failures);
            ++runs;
        }
    }
    EXPECT_GT(runs, 0);
}
