// Sound resources: the "sample" element, the caching modes and the samples they make.
#include <gtest/gtest.h>

#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "SoundTestSupport.h"
#include "Support/ReportRecorder.h"

using namespace soundtest;

// Each "sample" element goes through Create. The group's basePath and mode apply to its samples,
// and a sample's own mode overrides the group's. In "full", the sample's own basePath is not used:
// its path still starts with "sounds". Mode and volumeMode are matched without regard to case, and
// "no" makes a resource not pausable.
TEST(AudioResource, SampleElements) {
    XmlDoc doc(
        "<Resources>"
        " <group basePath='sounds' mode='stream'>"
        "  <sample id='plain' path='x.ogg'/>"
        "  <sample id='full' path='y.ogg' mode='cache' basePath='other' mix='3'"
        "          volumeFactor='0.5' pan='-0.5' volumeMode='Music' pausable='no'/>"
        "  <sample id='caps' path='z.ogg' mode='STREAM+CACHE' volumeMode='ambience'/>"
        " </group>"
        " <group><sample id='bare' path='w.ogg'/></group>"
        "</Resources>");
    struct Case {
        const char* id;
        std::string path;
        int mode, mix;
        float volumeFactor, pan;
        int volumeMode;
        bool pausable;
    };
    // Rows follow document order, so a sample without a mode in a group without one ("bare") has
    // mode 0, mix 2, volume factor 1, pan 0, volumeMode 0 and is pausable.
    const Case cases[] = {
        {"plain", "sounds/x.ogg", 1, 2, 1.0f, 0.0f, 0, true},
        {"full", "sounds/y.ogg", 2, 3, 0.5f, -0.5f, 1, false},
        {"caps", "sounds/z.ogg", 3, 2, 1.0f, 0.0f, 2, true},
        {"bare", "w.ogg", 0, 2, 1.0f, 0.0f, 0, true},
    };
    std::vector<Xml::Element*> elements;
    // Groups are walked first and their samples second, which keeps elements[i] in the same order
    // as cases[i].
    for (Xml::Element* group = doc.Find("group"); group; group = group->next_sibling("group")) {
        for (Xml::Element* e = group->first_node("sample"); e; e = e->next_sibling("sample")) {
            elements.push_back(e);
        }
    }
    ASSERT_EQ(elements.size(), 4u);
    for (size_t i = 0; i < elements.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        MM::AudioResourcePtr res = MM::AudioResource::Create(elements[i]);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->GetName(), c.id);
        EXPECT_EQ(res->GetPath(), c.path);
        EXPECT_EQ(res->GetMode(), c.mode);
        EXPECT_EQ(res->GetMix(), c.mix);
        EXPECT_FLOAT_EQ(res->GetVolumeFactor(), c.volumeFactor);
        EXPECT_FLOAT_EQ(res->GetPan(), c.pan);
        EXPECT_EQ(res->GetVolumeMode(), c.volumeMode);
        EXPECT_EQ(res->IsPausable(), c.pausable);
        // Create only reads attributes; nothing is decoded until BeginUse or CreateSample.
        EXPECT_FALSE(res->IsLoaded());
    }
}

TEST(AudioResource, UnknownValuesAndMissingElement) {
    XmlDoc doc("<g><sample id='s' path='a.ogg' mode='streaming' volumeMode='loud'/></g>");
    testsupport::ReportRecorder rec;
    // Each unrecognised value is reported on its own and falls back to its default: OnDemand for
    // mode and 0 for volumeMode.
    MM::AudioResourcePtr res = MM::AudioResource::Create(doc.Find("sample"));
    ASSERT_TRUE(res);
    EXPECT_TRUE(rec.HasMessage("Unknown mode: streaming"));
    EXPECT_TRUE(rec.HasMessage("Unknown volumeMode: loud"));
    EXPECT_EQ(res->GetMode(), MM::AudioResource::OnDemand);
    EXPECT_EQ(res->GetVolumeMode(), 0);

    rec.Clear();
    // A null element gives an empty pointer and a report whose text contains "false".
    EXPECT_FALSE(MM::AudioResource::Create(nullptr));
    EXPECT_TRUE(rec.HasMessage("false"));
}

TEST(AudioResource, CachingModesLoadAndUnload) {
    const std::vector<uint8_t> ogg = OggTone(1, 22050, 0.5f);
    const std::string path = WriteSoundFile("cached.ogg", ogg);

    MM::AudioResourcePtr cache(
        new MM::AudioResource("c", path, MM::AudioResource::Cache, 2, 1.0f, 0, 0.0f, true));
    // Cache decodes the whole file at BeginUse. Half a second of mono sound at 22050 Hz is 11025
    // frames of 2 bytes, so the cache holds 22050 bytes.
    cache->BeginUse(0);
    ASSERT_TRUE(cache->IsLoaded());
    EXPECT_EQ(cache->GetChannels(), 1);
    EXPECT_EQ(cache->GetRate(), 22050);
    EXPECT_EQ(cache->GetBits(), 16);
    ASSERT_TRUE(cache->GetCache());
    EXPECT_EQ(cache->GetCache()->size(), 11025u * 2);
    // Memory in use is a fixed 120 plus the capacities of the name, the path and the decoded
    // buffer.
    EXPECT_EQ(cache->GetMemoryInUse(),
              static_cast<int>(120 + std::string("c").capacity() + path.capacity() +
                               cache->GetCache()->capacity()));
    // EndUse(0) releases the cache and clears the format, so the channel count drops back to 0.
    cache->EndUse(0);
    EXPECT_FALSE(cache->IsLoaded());
    EXPECT_FALSE(cache->GetCache());
    EXPECT_EQ(cache->GetChannels(), 0);

    MM::AudioResourcePtr compressed(
        new MM::AudioResource("sc", path, MM::AudioResource::StreamCache, 2, 1.0f, 0, 0.0f, true));
    // StreamCache keeps the file's compressed bytes unchanged, so the format stays unknown
    // (channels 0) and its samples stream from those bytes.
    compressed->BeginUse(0);
    ASSERT_TRUE(compressed->GetCache());
    EXPECT_EQ(*compressed->GetCache(), ogg);
    EXPECT_EQ(compressed->GetChannels(), 0);
    MM::AudioSamplePtr sample = compressed->CreateSample(nullptr, false);
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->IsStreaming());
    compressed->EndUse(0);

    MM::AudioResourcePtr onDemand(
        new MM::AudioResource("od", path, MM::AudioResource::OnDemand, 2, 1.0f, 0, 0.0f, true));
    // OnDemand caches nothing at BeginUse, and its samples are static rather than streaming.
    onDemand->BeginUse(0);
    EXPECT_FALSE(onDemand->GetCache());
    sample = onDemand->CreateSample(nullptr, false);
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->IsStreaming());
}

TEST(AudioResource, SampleOfAnUnloadedResourceLoadsItAndKeepsItsBytes) {
    Loopback loopback(22050);
    ASSERT_TRUE(loopback.IsOpen());
    MM::AudioManager manager;
    const std::string path = WriteSoundFile("keep.ogg", OggTone(1, 22050, 1.0f));
    MM::AudioResourcePtr res(
        new MM::AudioResource("keep", path, MM::AudioResource::Cache, 2, 1.0f, 0, 0.0f, true));
    MM::AudioSamplePtr sample;
    {
        LogCapture log;
        // A sample of an unloaded Cache resource logs a warning and loads the resource first.
        sample = res->CreateSample(&manager, false);
        EXPECT_TRUE(log.Has(Log::WARN, "Audio 'keep' is not loaded! Loading..."));
    }
    ASSERT_TRUE(sample);
    EXPECT_TRUE(res->IsLoaded());

    // Unloading the resource leaves the sample its bytes.
    res->Unload(0);
    EXPECT_FALSE(res->GetCache());
    sample->Play();
    sample->Update();
    // Renders a quarter second (5512 frames) of the 1 s tone; the loopback device plays only as
    // far as this render.
    auto out = loopback.Render(22050 / 4);
    EXPECT_GT(ChannelRms(out, 0), 0.05);
}

TEST(AudioResource, BrokenAndMissingFilesPlayNothing) {
    // 3000 identical bytes that do not form a valid Ogg stream.
    std::vector<uint8_t> broken(3000, 0x4f);
    const std::string path = WriteSoundFile("broken.ogg", broken);
    testsupport::ReportRecorder rec;
    MM::AudioResourcePtr cache(
        new MM::AudioResource("b", path, MM::AudioResource::Cache, 2, 1.0f, 0, 0.0f, true));
    // A failed decode leaves the resource unloaded, with two reports, and CreateSample then
    // returns nothing.
    cache->BeginUse(0);
    EXPECT_FALSE(cache->IsLoaded());
    EXPECT_TRUE(rec.HasMessage("failed to open ogg file"));
    EXPECT_TRUE(rec.HasMessage("failed to decode broken.ogg"));
    EXPECT_FALSE(cache->CreateSample(nullptr, false));

    rec.Clear();
    MM::AudioResourcePtr missing(new MM::AudioResource(
        "m", "missing.ogg", MM::AudioResource::OnDemand, 2, 1.0f, 0, 0.0f, true));
    // A missing file is reported when a sample is requested, before any decoding.
    EXPECT_FALSE(missing->CreateSample(nullptr, false));
    EXPECT_TRUE(rec.HasMessage("File not found: missing.ogg"));

    rec.Clear();
    MM::AudioResourcePtr wrongKind(
        new MM::AudioResource("w", "sound.wav", MM::AudioResource::Stream, 2, 1.0f, 0, 0.0f, true));
    // The file extension chooses the decoder, and ".wav" is refused even in Stream mode.
    EXPECT_FALSE(wrongKind->CreateSample(nullptr, false));
    EXPECT_TRUE(rec.HasMessage("Unknown audio file extension: sound.wav"));
}
