// The engine's sound system on OpenAL: the device and context, numbered playing
// entries made from sound resources, the current music track, fades and track
// changes, the sound, music and ambience volumes, suspension while the application
// is paused, and the update thread that drives every playing sample.
//
// Every public operation may be called from the main thread, but Update while the
// update thread runs: that thread runs Update, sleeping 20 ms divided by the
// game-speed factor (when above 1) between passes, and hands the start of a changed
// track (which may load its resource) to the application's main-thread queue. One
// recursive lock guards all state. With no sound device the engine runs silent: plays
// are refused and Update does nothing.
// Depends on the samples, sound resources, the resource registry, OpenAL, the
// application services (posting to the main thread), the time factor, the log and
// the checks.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "MM/AudioSample.h"

namespace MM {

// One playing sound.
struct SampleEntry {
    explicit SampleEntry(int id_ = 0) : id(id_) {}

    std::string name;
    int id;
    AudioSamplePtr sample;
    // Volume group: 0 sound, 1 music, 2 ambience.
    int volumeMode = 0;
    // Pending start position (fraction of the sound), -1 when none.
    float position = -1.0f;
    float volumeFactor = 1.0f;
    // Current level, and where a running fade starts from.
    float level = 1.0f;
    float fadeTarget = 1.0f;
    float fadeElapsed = 0.0f;
    // 0 when no fade runs.
    float fadeDuration = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool pausable = true;
    bool track = false;
};

class AudioManager {
public:
    // Playing entries at once beyond which plays are refused.
    static const int kMaxPlaying = 24;
    // Sources lent to music tracks.
    static const int kTrackSources = 2;
    // Seconds of game time between two passes of Update.
    static constexpr float kUpdatePeriod = 0.02f;

    AudioManager();
    // Shuts down what is still open.
    ~AudioManager();

    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The engine's manager, built on first call.
    static AudioManager& Instance();

    // Opens the default device and a context, makes the track sources, and starts the
    // update thread (also when no device could be opened).
    void Init();
    // Stops everything, the update thread included, and closes the device.
    void Shutdown();
    // Counted: the first pauses every pausable entry, stops the update thread and
    // suspends the context.
    void Suspend();
    // The call that brings the count back to 0 makes the context current again,
    // restarts the update thread and resumes the entries.
    void Resume();
    // Spends accumulated time in steps of at least kUpdatePeriod. The update thread's
    // own pass: another thread calls it only while that thread is stopped (Suspend).
    void Update(float dt);

    int PlaySample(const std::string& name, bool loop = false, float volume = 1.0f,
                   float pitch = 1.0f);
    int PlayTrack(const std::string& name, bool loop = false, float volume = 1.0f,
                  float pitch = 1.0f);
    // The admission and start of one entry; -1 when refused.
    int DoPlaySample(int id, const std::string& name, bool loop, float volume, float pitch,
                     bool track);
    void StopSample(int id);
    void StopTrack();
    void Stop();
    void SetPause(bool pause, bool exceptTrack);
    void SetPauseSample(int id, bool pause);
    void Fade(float time, float target);
    void FadeSample(int id, float time, float target);
    void FadeOutTrack(float time);
    void FadeOutAllSample(float time);
    void FadeInTrack(const std::string& name, float time, bool loop);
    // Fades the current track out over half the time, then starts name as a looping
    // track faded in over the other half, from position (a fraction of the sound).
    void ChangeTrack(const std::string& name, float time, float position = 0.0f);
    void SetSoundVolume(float percent);
    void SetMusicVolume(float percent);
    void SetAmbienceVolume(float percent);
    int GetTrackId() const;
    void SetSamplePosition(int id, float position);
    void LogSamples();

    // The playing instance of an entry; null when the id names none. The pointer is
    // valid while the entry lives and is not to be kept: sample counts are not atomic,
    // and only the manager's lock may add or drop references while the update thread
    // runs.
    AudioSample* GetSample(int id) const;

    // Services for samples.
    // What AcquireTrackSource gives when the pool is empty.
    static constexpr ALuint kNoSource = static_cast<ALuint>(-1);
    // The front source of the pool; kNoSource when the pool is empty, which is
    // reported only when asked to (a waiting sample reports its wait once).
    ALuint AcquireTrackSource(bool reportWhenNone = true);
    void ReleaseTrackSource(ALuint source);
    void QueueBufferDeletion(ALuint buffer);
    bool IsContextMissing() const;

    // The manager's lock, for samples the manager does not list (a video's sound
    // track): OpenAL keeps one error state per context, so every sample is updated
    // and released under this lock, which the update thread holds while it works.
    std::unique_lock<std::recursive_mutex> LockSamples() const {
        return std::unique_lock<std::recursive_mutex>(_mutex);
    }

    void StartUpdateThread();
    void StopUpdateThread();
    bool IsUpdateThreadRunning() const;

private:
    typedef std::recursive_mutex Mutex;
    typedef std::lock_guard<Mutex> Lock;

    int NextId();
    bool HasContext() const;
    float GroupVolume(int volumeMode) const;
    void ApplyGain(SampleEntry& entry) const;
    void ReleaseCount(const std::string& name);
    void SetGroupVolume(float& group, float percent);
    void StartPendingTrack(const std::string& name, float fadeIn, float position);
    void DeletePendingBuffers();
    void UpdaterLoop();

    ALCdevice* _device;
    ALCcontext* _context;
    std::deque<ALuint> _trackSources;
    std::deque<ALuint> _buffersToDelete;

    float _musicVolume;
    float _soundVolume;
    float _ambienceVolume;

    int _trackId;
    std::string _nextTrack;
    float _nextTrackDelay;
    float _nextTrackFadeIn;
    float _nextTrackPosition;

    int _suspendCount;
    std::map<int, SampleEntry> _entries;
    // Entries stopped while no context was current: their samples must release their
    // OpenAL objects with a context, at the next Update that has one.
    std::list<SampleEntry> _releasedWithoutContext;
    std::map<std::string, int> _counts;

    // Touched only by Update, of which one runs at a time.
    float _accumulated;
    std::vector<AudioSamplePtr> _updateList;

    std::unique_ptr<std::thread> _thread;
    std::atomic<bool> _interrupt;
    std::atomic<std::thread::id> _updateThreadId;
    mutable Mutex _mutex;
};

}  // namespace MM
