// The audio manager on OpenAL Soft's null device, its update thread stopped and
// Update driven by the tests with a fixed step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "Core/Application.h"
#include "Core/ResourceManager.h"
#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "SoundTestSupport.h"
#include "Support/ReportRecorder.h"
#include "Support/Wait.h"

using namespace soundtest;

namespace {

const std::string& LongSound() {
    static const std::string path = WriteSoundFile("long.ogg", OggTone(1, 8000, 6.0f));
    return path;
}

class AudioManagerTest : public testing::Test {
protected:
    void SetUp() override {
        manager.Init();
        manager.StopUpdateThread();
        ASSERT_FALSE(manager.IsContextMissing()) << "no OpenAL device (ALSOFT_DRIVERS=null?)";
        Register("effect", 2);
        Register("solo", 0);
        Register("many", 100);
        Register("musicA", 2);
        Register("musicB", 2);
        Register("musicC", 2);
    }

    void TearDown() override {
        manager.Shutdown();
        ResourceManager::Instance().RemoveAllOfType(typeid(MM::AudioResource));
    }

    void Register(const std::string& name, int mix) {
        ResourceManager::Instance().Add<MM::AudioResource>(new MM::AudioResource(
            name, LongSound(), MM::AudioResource::OnDemand, mix, 1.0f, 0, 0.0f, true));
    }

    void Step(int steps) {
        for (int i = 0; i < steps; ++i) {
            manager.Update(0.02f);
        }
    }

    float Gain(int id) {
        MM::AudioSample* sample = manager.GetSample(id);
        if (!sample || sample->GetALSource() == 0) {
            return -1.0f;
        }
        float gain = -1.0f;
        alGetSourcef(sample->GetALSource(), AL_GAIN, &gain);
        return gain;
    }

    MM::AudioManager manager;
};

}  // namespace

TEST_F(AudioManagerTest, AdmissionOfPlays) {
    const int first = manager.PlaySample("effect");
    ASSERT_GT(first, 0);
    // Ids grow by one per call, refused plays included.
    EXPECT_EQ(manager.PlaySample("nothing registered"), -1);
    EXPECT_EQ(manager.PlaySample("effect"), first + 2);
    // "mix" 2: a third live entry waits until one of the first two is gone.
    EXPECT_EQ(manager.PlaySample("effect"), -1);
    manager.StopSample(first);
    EXPECT_EQ(manager.PlaySample("effect"), first + 4);

    // "mix" 0: the first entry is admitted all the same, a second is not.
    const int solo = manager.PlaySample("solo");
    EXPECT_GT(solo, 0);
    EXPECT_EQ(manager.PlaySample("solo"), -1);
    manager.StopSample(solo);

    // With the sound volume at 0 samples are refused, tracks still play.
    manager.SetSoundVolume(0.0f);
    EXPECT_EQ(manager.PlaySample("many"), -1);
    const int track = manager.PlayTrack("musicA");
    EXPECT_GT(track, 0);
    EXPECT_EQ(manager.GetTrackId(), track);
    manager.SetSoundVolume(100.0f);
    manager.Stop();
    EXPECT_EQ(manager.GetTrackId(), -1);

    // 24 playing entries: the 25th is refused with a warning and the list of entries.
    std::vector<int> ids;
    for (int i = 0; i < MM::AudioManager::kMaxPlaying; ++i) {
        ids.push_back(manager.PlaySample("many", true));
        ASSERT_GT(ids.back(), 0) << i;
    }
    {
        LogCapture log;
        EXPECT_EQ(manager.PlaySample("solo"), -1);
        EXPECT_TRUE(log.Has(Log::WARN, "DoPlaySample drops solo because of 24 playing"));
        EXPECT_TRUE(log.Has(Log::INFO, "AudioManager samples:"));
        EXPECT_TRUE(log.Has(Log::INFO,
                            "1. id=" + std::to_string(ids[0]) + ", resource=many, state=LOOPING "));
    }
    Step(1);
    {
        LogCapture log;
        manager.LogSamples();
        EXPECT_TRUE(log.Has(Log::INFO, "24. id=" + std::to_string(ids[23]) +
                                           ", resource=many, state=PLAYING LOOPING "));
    }
    // The refused play left nothing behind: once there is room, "solo" plays.
    manager.StopSample(ids[0]);
    EXPECT_GT(manager.PlaySample("solo"), 0);
}

TEST_F(AudioManagerTest, FadesAndTrackChangeTimeline) {
    const int a = manager.PlayTrack("musicA", true);
    ASSERT_GT(a, 0);
    Step(1);
    EXPECT_FLOAT_EQ(Gain(a), 1.0f);

    // Fade out over 1 s, start B at level 0 and fade it in over 1 s.
    manager.ChangeTrack("musicB", 2.0f, 0.0f);
    Step(25);
    EXPECT_NEAR(Gain(a), 0.5f, 0.03f);
    EXPECT_EQ(manager.GetTrackId(), a);
    Step(26);
    const int b = manager.GetTrackId();
    EXPECT_GT(b, a);
    EXPECT_TRUE(manager.GetSample(a) == nullptr || manager.GetSample(a)->IsFinished());
    Step(1);
    EXPECT_EQ(manager.GetSample(a), nullptr);
    EXPECT_NEAR(Gain(b), 0.0f, 0.05f);
    Step(25);
    EXPECT_NEAR(Gain(b), 0.5f, 0.05f);
    Step(30);
    EXPECT_FLOAT_EQ(Gain(b), 1.0f);
    EXPECT_TRUE(manager.GetSample(b)->IsPlaying());
    EXPECT_TRUE(manager.GetSample(b)->IsLooping());

    // A fade to 0.5 leaves the entry playing at half level; a fade that interrupts it
    // starts again from the level the first one started from.
    const int e = manager.PlaySample("effect", true);
    manager.FadeSample(e, 1.0f, 0.5f);
    Step(60);
    EXPECT_NEAR(Gain(e), 0.5f, 0.01f);
    EXPECT_TRUE(manager.GetSample(e)->IsPlaying());
    manager.FadeSample(e, 1.0f, 0.0f);
    Step(25);
    manager.FadeSample(e, 1.0f, 1.0f);
    Step(25);
    EXPECT_NEAR(Gain(e), 0.75f, 0.03f);

    // Volumes act on the entries at once; the track is in the music group.
    manager.SetMusicVolume(50.0f);
    Step(1);
    EXPECT_NEAR(Gain(b), 0.5f, 0.01f);

    // A change with time 0 fades nothing and never starts its track.
    manager.ChangeTrack("musicC", 0.0f);
    Step(20);
    EXPECT_EQ(manager.GetTrackId(), b);
}

TEST_F(AudioManagerTest, SuspendsAreCounted) {
    const int id = manager.PlaySample("effect", true);
    manager.StartUpdateThread();
    manager.Suspend();
    manager.Suspend();
    EXPECT_FALSE(manager.IsUpdateThreadRunning());
    EXPECT_TRUE(manager.IsContextMissing());
    EXPECT_EQ(manager.GetSample(id)->GetState(), MM::AudioSample::Paused);

    // Time passed while suspended is kept and spent in one step after the resume.
    manager.FadeSample(id, 1.0f, 0.5f);
    manager.Update(0.5f);

    manager.Resume();
    EXPECT_TRUE(manager.IsContextMissing());
    EXPECT_FALSE(manager.IsUpdateThreadRunning());
    manager.Resume();
    EXPECT_FALSE(manager.IsContextMissing());
    EXPECT_TRUE(manager.IsUpdateThreadRunning());
    manager.StopUpdateThread();
    Step(1);
    EXPECT_EQ(manager.GetSample(id)->GetState(), MM::AudioSample::Playing);
    // 0.52 s of a 1 s fade from 1 to 0.5 (a pass of the restarted thread may add 0.02 s).
    EXPECT_NEAR(Gain(id), 0.74f, 0.025f);

    // A finished entry is neither paused nor played again before it is removed.
    const int faded = manager.PlaySample("effect");
    manager.FadeSample(faded, 0.02f, 0.0f);
    Step(1);
    ASSERT_TRUE(manager.GetSample(faded)->IsFinished());
    manager.SetPause(true, false);
    manager.SetPause(false, false);
    Step(2);
    EXPECT_EQ(manager.GetSample(faded), nullptr);

    // A resume without a suspend does nothing.
    manager.Resume();
    EXPECT_FALSE(manager.IsUpdateThreadRunning());
}

TEST_F(AudioManagerTest, StopWhileSuspendedGivesTheTrackSourcesBack) {
    manager.PlayTrack("musicA", true);
    manager.PlayTrack("musicB", true);
    Step(1);
    manager.Suspend();
    manager.Stop();
    manager.Resume();
    manager.StopUpdateThread();
    Step(1);

    // Both pooled sources are free again (a missing one would be reported).
    const int c = manager.PlayTrack("musicC", true);
    const int a = manager.PlayTrack("musicA", true);
    Step(1);
    EXPECT_EQ(manager.GetSample(c)->GetState(), MM::AudioSample::Playing);
    EXPECT_EQ(manager.GetSample(a)->GetState(), MM::AudioSample::Playing);
}

TEST_F(AudioManagerTest, AThirdTrackReportsItsWaitOnceAndPlaysWhenASourceIsFree) {
    const int a = manager.PlayTrack("musicA", true);
    manager.PlayTrack("musicB", true);
    const int c = manager.PlayTrack("musicC", true);
    {
        testsupport::ReportRecorder reports;
        Step(100);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.HasMessage("There are no free track sources"));
    }
    ASSERT_NE(manager.GetSample(c), nullptr);
    EXPECT_EQ(manager.GetSample(c)->GetALSource(), 0u);

    // The waiting track takes the source the first one gives back, without a report.
    manager.StopSample(a);
    Step(3);
    ASSERT_NE(manager.GetSample(c), nullptr);
    EXPECT_NE(manager.GetSample(c)->GetALSource(), 0u);
    EXPECT_EQ(manager.GetSample(c)->GetState(), MM::AudioSample::Playing);
}

TEST(AudioManagerNoDevice, RunsSilent) {
    // Without Init there is neither device nor context.
    MM::AudioManager manager;
    EXPECT_EQ(manager.PlaySample("anything"), -1);
    EXPECT_EQ(manager.PlayTrack("anything"), -1);
    manager.Update(1.0f);
    {
        LogCapture log;
        manager.LogSamples();
        EXPECT_TRUE(log.Has(Log::ERROR, "AudioManager without context"));
    }

    // A device that cannot be opened: the same, with the update thread running. The
    // check runs in a fresh process so that OpenAL reads the bogus driver list. Update
    // is the update thread's own: the main thread calls it only once that thread has
    // stopped, as Suspend does.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    setenv("ALSOFT_DRIVERS", "bogus", 1);
    EXPECT_EXIT(
        {
            MM::AudioManager silent;
            silent.Init();
            const bool ok = silent.IsUpdateThreadRunning() && silent.PlaySample("x") == -1 &&
                            silent.PlayTrack("x") == -1;
            silent.Shutdown();
            silent.Update(1.0f);
            std::exit(ok && !silent.IsUpdateThreadRunning() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    setenv("ALSOFT_DRIVERS", "null", 1);
}

TEST_F(AudioManagerTest, UpdateThreadDrivesThePlays) {
    const std::string path = WriteSoundFile("blip.ogg", OggTone(1, 8000, 0.1f));
    ResourceManager::Instance().Add<MM::AudioResource>(
        new MM::AudioResource("blip", path, MM::AudioResource::Stream, 2, 1.0f, 0, 0.0f, true));
    manager.StartUpdateThread();
    const int id = manager.PlaySample("blip");
    ASSERT_GT(id, 0);
    // The null device plays in real time: the sound ends and the thread drops its entry.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return manager.GetSample(id) == nullptr; }));
    manager.StopUpdateThread();
}

TEST_F(AudioManagerTest, UpdateThreadHandsTrackStartsToTheMainThread) {
    Core::ApplicationBase app;
    const int a = manager.PlayTrack("musicA", true);
    manager.ChangeTrack("musicB", 0.1f);
    manager.StartUpdateThread();
    // The old track's fade ends in the pass that makes the new track due.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return manager.GetSample(a) == nullptr; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(manager.GetTrackId(), a);

    app.RunMainThreadTasks();
    const int b = manager.GetTrackId();
    EXPECT_GT(b, a);
    ASSERT_NE(manager.GetSample(b), nullptr);
    EXPECT_TRUE(manager.GetSample(b)->IsPlaying());
    manager.StopUpdateThread();
}
