// PCM sources: the Ogg Vorbis decoder over memory and files, PCM in memory, the
// factories and the block reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "MM/AudioSource.h"
#include "MM/AudioSourceBuffer.h"
#include "MM/AudioSourceFileOgg.h"
#include "SoundTestSupport.h"
#include "Support/OggPages.h"
#include "Support/ReportRecorder.h"

using namespace soundtest;

namespace {

MM::SharedBytes Share(const std::vector<uint8_t>& bytes) {
    return std::make_shared<const std::vector<uint8_t>>(bytes);
}

std::vector<int16_t> ReadSamples(MM::AudioSource& source, uint32_t bytes) {
    std::vector<uint8_t> data;
    source.ReadInto(data, bytes);
    data.resize(std::min<size_t>(data.size(), bytes));
    std::vector<int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    return samples;
}

}  // namespace

TEST(AudioSourceOgg, SizeChannelsAndRateOfEncodedSounds) {
    struct Case {
        int channels;
        int rate;
        int frames;
    };
    for (const Case& c : {Case{1, 22050, 11025}, Case{2, 44100, 30000}, Case{1, 8000, 8001}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.rate << " Hz");
        auto ogg = EncodeOgg(c.channels, c.rate, Tone(c.channels, c.rate, c.frames, 440, {0.5f}));
        MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(Share(ogg), 0, 0, 0);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->GetChannels(), c.channels);
        EXPECT_EQ(source->GetRate(), c.rate);
        EXPECT_EQ(source->GetBits(), 16);
        EXPECT_EQ(source->GetSize(), static_cast<uint32_t>(c.frames * c.channels * 2));
        EXPECT_FALSE(source->IsEnd());

        // Decoding the whole sound gives exactly GetSize bytes and then the end.
        std::vector<uint8_t> all;
        while (!source->IsEnd()) {
            const size_t before = all.size();
            source->ReadInto(all, 65536);
            if (all.size() == before) {
                break;
            }
        }
        EXPECT_EQ(all.size(), source->GetSize());
        EXPECT_TRUE(source->IsEnd());
        EXPECT_EQ(source->Tell(), static_cast<int32_t>(source->GetSize()));
    }
}

TEST(AudioSourceOgg, SeekingToTheMiddleDecodesTheMiddle) {
    // Quiet, loud, quiet thirds: only the middle of the sound is loud.
    const int rate = 22050, third = 22050;
    std::vector<int16_t> pcm = Tone(1, rate, third, 440, {0.05f});
    auto loud = Tone(1, rate, third, 440, {0.8f});
    pcm.insert(pcm.end(), loud.begin(), loud.end());
    auto quiet = Tone(1, rate, third, 440, {0.05f});
    pcm.insert(pcm.end(), quiet.begin(), quiet.end());
    MM::AudioSourcePtr source =
        MM::AudioSource::CreateFromMemory(Share(EncodeOgg(1, rate, pcm)), 0, 0, 0);

    const uint32_t size = source->GetSize();
    source->Seek(static_cast<int32_t>(size / 2), IO::SeekBegin);
    EXPECT_EQ(source->Tell(), static_cast<int32_t>(size / 2));
    auto middle = ReadSamples(*source, 8192);
    EXPECT_NEAR(Rms(middle.data(), middle.size()), 0.8 / std::sqrt(2.0), 0.05);

    source->Seek(0, IO::SeekBegin);
    auto start = ReadSamples(*source, 8192);
    EXPECT_LT(Rms(start.data(), start.size()), 0.1);

    // A byte that is not the first of a sample frame is honoured too.
    source->Seek(1001, IO::SeekBegin);
    EXPECT_EQ(source->Tell(), 1001);
    source->Seek(10, IO::SeekCurrent);
    EXPECT_EQ(source->Tell(), 1011);
}

TEST(AudioSourceOgg, SeekToStartAfterTheEndDecodesAgain) {
    MM::AudioSourcePtr source =
        MM::AudioSource::CreateFromMemory(Share(OggTone(2, 22050, 0.3f)), 0, 0, 0);
    std::vector<uint8_t> first;
    source->ReadInto(first, source->GetSize() + 4096);
    EXPECT_TRUE(source->IsEnd());
    uint8_t byte;
    EXPECT_EQ(source->Read(&byte, 1), 0u);

    source->Seek(0, IO::SeekBegin);
    EXPECT_FALSE(source->IsEnd());
    std::vector<uint8_t> second;
    source->ReadInto(second, source->GetSize() + 4096);
    EXPECT_EQ(second, first);

    // To the end by origin 2: end flag set, nothing more to read.
    source->Seek(0, IO::SeekEnd);
    EXPECT_TRUE(source->IsEnd());
    EXPECT_EQ(source->Read(&byte, 1), 0u);
    source->Seek(-4, IO::SeekEnd);
    EXPECT_FALSE(source->IsEnd());
    EXPECT_EQ(source->Tell(), static_cast<int32_t>(source->GetSize() - 4));
}

TEST(AudioSourceOgg, DamagedInputFailsCleanly) {
    const std::vector<uint8_t> good = OggTone(1, 22050, 1.0f);
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    }
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 200);
    std::vector<uint8_t> flipped = good;
    for (size_t i = 100; i < flipped.size(); i += 97) {
        flipped[i] ^= 0x5a;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"empty", {}}, Case{"garbage", garbage},
                          Case{"header only", headerOnly}, Case{"bit flips", flipped}}) {
        SCOPED_TRACE(c.name);
        testsupport::ReportRecorder rec;
        MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(Share(c.bytes), 0, 0, 0);
        ASSERT_TRUE(source);
        if (source->GetSize() == 0) {
            EXPECT_TRUE(rec.HasMessage("failed to open ogg file"));
            EXPECT_EQ(source->GetChannels(), 0);
            EXPECT_TRUE(source->IsEnd());
            source->Seek(0, IO::SeekBegin);
            EXPECT_TRUE(source->IsEnd());
        }
        // Whatever opened, reading ends and never passes what the size allows.
        std::vector<uint8_t> data;
        for (int i = 0; i < 1000 && !source->IsEnd(); ++i) {
            const size_t before = data.size();
            source->ReadInto(data, 65536);
            if (data.size() == before) {
                break;
            }
        }
        uint8_t byte;
        EXPECT_LE(data.size(), static_cast<size_t>(source->GetSize()) + 65536);
        if (source->GetSize() == 0) {
            EXPECT_EQ(source->Read(&byte, 1), 0u);
        }
    }

    // Cut in the middle: what was complete decodes, and the source ends.
    {
        testsupport::ReportRecorder rec;
        std::vector<uint8_t> half(good.begin(), good.begin() + good.size() / 2);
        MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(Share(half), 0, 0, 0);
        std::vector<uint8_t> data;
        for (int i = 0; i < 1000 && !source->IsEnd(); ++i) {
            const size_t before = data.size();
            source->ReadInto(data, 65536);
            if (data.size() == before) {
                break;
            }
        }
        EXPECT_TRUE(source->IsEnd());
        EXPECT_LE(data.size(), static_cast<size_t>(source->GetSize()));
    }
}

// A file whose rate the engine does not play is refused as it opens; the rate,
// whatever it is, does not matter to the decoder.
TEST(AudioSourceOgg, RatesOutsideWhatIsPlayedFailToOpen) {
    const std::vector<uint8_t> good = OggTone(1, 22050, 0.2f);
    const testsupport::OggPageSpan first = testsupport::OggPages(good).front();
    struct Case {
        uint32_t rate;
        bool opens;
    };
    for (const Case& c : {Case{1, true}, Case{192000, true}, Case{192001, false},
                          Case{2147483647u, false}, Case{4294967295u, false}}) {
        SCOPED_TRACE(c.rate);
        std::vector<uint8_t> bytes = good;
        // The identification header holds the rate at byte 12, low byte first.
        testsupport::PatchOggPageBody(
            bytes, first, 12,
            {static_cast<uint8_t>(c.rate), static_cast<uint8_t>(c.rate >> 8),
             static_cast<uint8_t>(c.rate >> 16), static_cast<uint8_t>(c.rate >> 24)});
        testsupport::ReportRecorder rec;
        MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(Share(bytes), 0, 0, 0);
        EXPECT_EQ(c.opens, source->GetSize() > 0);
        EXPECT_EQ(!c.opens, rec.HasMessage("failed to open ogg file"));
        if (c.opens) {
            EXPECT_EQ(static_cast<int>(c.rate), source->GetRate());
        }
    }
}

TEST(AudioSourceOgg, SeekOutsideTheSoundHaltsAndStaysInside) {
    MM::AudioSourcePtr source =
        MM::AudioSource::CreateFromMemory(Share(OggTone(1, 22050, 0.2f)), 0, 0, 0);
    testsupport::ReportRecorder rec;
    source->Seek(-2, IO::SeekBegin);
    EXPECT_TRUE(rec.HasMessage("invalid argument: offset"));
    EXPECT_EQ(source->Tell(), 0);
    rec.Clear();
    source->Seek(static_cast<int32_t>(source->GetSize()) + 10, IO::SeekBegin);
    EXPECT_TRUE(rec.HasMessage("invalid argument: offset"));
    EXPECT_EQ(source->Tell(), static_cast<int32_t>(source->GetSize()));
}

// A sound whose setup header is damaged (its page resealed, so that the damage
// reaches the decoder) can open and then fail its first seek; the Vorbis library,
// asked to read on from there, divides by zero. The failed seek is reported once
// and the source then stays at its end: reads give nothing, and so do later seeks.
TEST(AudioSourceOgg, AFailedSeekEndsTheSoundForGood) {
    const std::vector<uint8_t> good = OggTone(2, 22050, 3.0f);
    const std::vector<testsupport::OggPageSpan> pages = testsupport::OggPages(good);
    ASSERT_GE(pages.size(), 3u);
    // The second page holds the comment and setup headers: the first byte of its
    // body whose change leaves a sound that opens but cannot seek.
    std::vector<uint8_t> damaged;
    const testsupport::OggPageSpan& setup = pages[1];
    for (size_t at = setup.offset + 27 + good[setup.offset + 26];
         at < setup.offset + setup.size && damaged.empty(); ++at) {
        std::vector<uint8_t> candidate = good;
        candidate[at] ^= 0xff;
        testsupport::ResealOggPage(candidate, setup);
        testsupport::ReportRecorder rec;
        MM::AudioSourcePtr probe = MM::AudioSource::CreateFromMemory(Share(candidate), 0, 0, 0);
        if (probe->GetSize() > 0) {
            probe->Seek(0, IO::SeekBegin);
            if (rec.HasMessage("ret == 0")) {
                damaged = candidate;
            }
        }
    }
    ASSERT_FALSE(damaged.empty()) << "no damaged setup header fails a seek";

    testsupport::ReportRecorder rec;
    MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(Share(damaged), 0, 0, 0);
    ASSERT_GT(source->GetSize(), 0u);
    source->Seek(0, IO::SeekBegin);
    EXPECT_TRUE(source->IsEnd());
    uint8_t buffer[4096];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(source->Read(buffer, sizeof buffer), 0u);
        source->Seek(0, IO::SeekBegin);
    }
    EXPECT_TRUE(source->IsEnd());
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_TRUE(rec.HasMessage("ret == 0"));
}

// Granule positions say where in the sound a page ends. Hostile ones near the 64-bit
// limit make the sound's length, or the position within it, too large for a byte
// count: the length is refused as a damaged file, and a position never passes the
// sound's end.
TEST(AudioSourceOgg, HostileGranulePositionsNeverOverflow) {
    const std::vector<uint8_t> good = OggTone(2, 44100, 3.0f);
    const std::vector<testsupport::OggPageSpan> pages = testsupport::OggPages(good);
    ASSERT_GE(pages.size(), 4u);
    const auto withGranule = [&](size_t page, int64_t granule) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[pages[page].offset + 6], &granule, 8);
        testsupport::ResealOggPage(bytes, pages[page]);
        return bytes;
    };
    const int64_t huge = INT64_MAX - 1000;
    {
        SCOPED_TRACE("last page");
        testsupport::ReportRecorder rec;
        MM::AudioSourcePtr source =
            MM::AudioSource::CreateFromMemory(Share(withGranule(pages.size() - 1, huge)), 0, 0, 0);
        EXPECT_EQ(source->GetSize(), 0u);
        EXPECT_TRUE(rec.HasMessage("failed to open ogg file"));
    }
    {
        SCOPED_TRACE("a page in the middle");
        testsupport::ReportRecorder rec;
        MM::AudioSourcePtr source =
            MM::AudioSource::CreateFromMemory(Share(withGranule(2, huge)), 0, 0, 0);
        uint8_t buffer[4096];
        for (int i = 0; i < 1000 && !source->IsEnd(); ++i) {
            if (source->Read(buffer, sizeof buffer) == 0) {
                break;
            }
            EXPECT_GE(source->Tell(), 0);
            EXPECT_LE(source->Tell(), static_cast<int32_t>(source->GetSize()));
        }
    }
}

TEST(AudioSourceBuffer, ReadSeekAndReadInto) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(100000);
    for (size_t i = 0; i < bytes->size(); ++i) {
        (*bytes)[i] = static_cast<uint8_t>(i);
    }
    MM::AudioSourcePtr source = MM::AudioSource::CreateFromMemory(bytes, 1, 22050, 16);
    ASSERT_TRUE(dynamic_cast<MM::AudioSourceBuffer*>(source.get()));
    EXPECT_EQ(source->GetSize(), 100000u);
    EXPECT_EQ(source->GetChannels(), 1);

    std::vector<uint8_t> out;
    source->ReadInto(out, 10000);
    EXPECT_EQ(out.size(), 12288u);
    EXPECT_EQ(out[5000], static_cast<uint8_t>(5000));
    EXPECT_EQ(source->Tell(), 12288);

    source->Seek(0, IO::SeekEnd);
    EXPECT_TRUE(source->IsEnd());
    uint8_t byte;
    EXPECT_EQ(source->Read(&byte, 1), 0u);

    // Positive and negative offsets count back from the end alike.
    source->Seek(10, IO::SeekEnd);
    EXPECT_EQ(source->Tell(), 99990);
    source->Seek(-10, IO::SeekEnd);
    EXPECT_EQ(source->Tell(), 99990);
    source->Seek(-90, IO::SeekCurrent);
    EXPECT_EQ(source->Tell(), 99900);

    testsupport::ReportRecorder rec;
    source->Seek(100001, IO::SeekBegin);
    EXPECT_TRUE(rec.HasMessage("invalid argument: offset"));
    EXPECT_EQ(source->Tell(), 100000);

    // Every play of the same bytes reads on its own position.
    MM::AudioSourcePtr other = MM::AudioSource::CreateFromMemory(bytes, 1, 22050, 16);
    EXPECT_EQ(other->Tell(), 0);
}

TEST(AudioSourceFactory, FilesByExtension) {
    WriteSoundFile("caps.OGG", OggTone(1, 22050, 0.1f));
    MM::AudioSourcePtr source = MM::AudioSource::CreateFromFile("caps.OGG");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetSize(), 2205u * 2);

    {
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(MM::AudioSource::CreateFromFile("sound.wav"));
        EXPECT_TRUE(rec.HasMessage("Unknown audio file extension: sound.wav"));
    }
    EXPECT_THROW(MM::AudioSource::CreateFromFile("missing.ogg"), std::runtime_error);

    testsupport::ReportRecorder rec;
    MM::AudioSource::CreateFromMemory(Share(OggTone(1, 22050, 0.1f)), 0, 44100, 0);
    EXPECT_TRUE(rec.HasMessage("rate == 0"));
}
