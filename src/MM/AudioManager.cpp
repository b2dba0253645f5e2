// The audio manager: device and context, playing entries, fades, track changes,
// volumes, suspension and the update thread.
#include "MM/AudioManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "Core/ApplicationServices.h"
#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "Core/TimeFactor.h"
#include "MM/AudioResource.h"
#include "Platform/NewDescriptorsCloseOnExec.h"
#include "Utils/Checks.h"
#include "Utils/Int.h"
#include "Utils/Math.h"

namespace MM {

namespace {

// Ids of playing entries, shared by every manager: they never repeat in a process.
int g_nextId = 1;
std::mutex g_idMutex;

}  // namespace

AudioManager::AudioManager()
    : _device(nullptr),
      _context(nullptr),
      _musicVolume(1.0f),
      _soundVolume(1.0f),
      _ambienceVolume(1.0f),
      _trackId(-1),
      _nextTrackDelay(0.0f),
      _nextTrackFadeIn(0.0f),
      _nextTrackPosition(0.0f),
      _suspendCount(0),
      _accumulated(0.0f),
      _interrupt(false) {}

AudioManager::~AudioManager() {
    Shutdown();
    StopUpdateThread();
}

namespace {

AudioManager* g_instance = nullptr;

}  // namespace

// The second static runs its initialiser once, recording the instance for the exit handler in
// StartUpdateThread.
AudioManager& AudioManager::Instance() {
    static AudioManager instance;
    static const bool known = (g_instance = &instance, true);
    (void)known;
    return instance;
}

bool AudioManager::HasContext() const {
    return _device != nullptr && _context != nullptr && alcGetCurrentContext() != nullptr;
}

bool AudioManager::IsContextMissing() const {
    return alcGetCurrentContext() == nullptr;
}

// The id counter is shared by all threads and managers, so every call hands out a new id, starting
// at 1.
int AudioManager::NextId() {
    std::lock_guard<std::mutex> lock(g_idMutex);
    return g_nextId++;
}

// The device strings are logged before opening. Any context current at this point is destroyed so
// that the new one can become current.
void AudioManager::Init() {
    Assert(_device == NULL);
    Assert(_context == NULL);
    // What OpenAL opens for the device (a sound server's socket, the wave writer's
    // file) is the engine's, and no program a script starts inherits it. Called on
    // the main thread before any script runs.
    Platform::NewDescriptorsCloseOnExec deviceDescriptors;

    const ALCchar* devices = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    WriteMessage(std::string("ALC devices: ") + (devices ? devices : ""));
    const ALCchar* defaultDevice = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    WriteMessage(std::string("ALC default device: ") + (defaultDevice ? defaultDevice : ""));

    ALCdevice* device = _device ? nullptr : alcOpenDevice(nullptr);
    if (device) {
        const ALCchar* extensions = alcGetString(device, ALC_EXTENSIONS);
        WriteMessage(std::string("ALC extensions: ") + (extensions ? extensions : ""));
        if (ALCcontext* current = alcGetCurrentContext()) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(current);
        }
        ALCcontext* context = alcCreateContext(device, nullptr);
        if (context && alcMakeContextCurrent(context)) {
            Lock lock(_mutex);
            _device = device;
            _context = context;
            _trackSources.clear();
            // Each source starts silent. A source that fails to generate is asserted and left out,
            // so the pool can hold fewer than kTrackSources.
            for (int i = 0; i < kTrackSources; ++i) {
                alGetError();
                ALuint source = 0;
                alGenSources(1, &source);
                ALenum error = alGetError();
                if (error == AL_NO_ERROR) {
                    alSourcef(source, AL_GAIN, 0.0f);
                    _trackSources.push_back(source);
                } else {
                    Assert2(error == AL_NO_ERROR, "AL error 0x" + Int::ToHexString(error));
                }
            }
        } else {
            // A device without a usable context cannot play: run silent.
            if (context) {
                alcDestroyContext(context);
            }
            alcCloseDevice(device);
        }
    }
    // The update thread starts whether or not a device opened.
    StartUpdateThread();
}

// The context is made current again before deletion so that the OpenAL objects held by parked
// entries, the pooled sources and the pending buffers are freed in their own context.
void AudioManager::Shutdown() {
    if (_context == nullptr) {
        // Init starts the thread without a device too; it must not outlive the
        // objects it reads (the time factor) into the exit.
        StopUpdateThread();
        return;
    }
    Stop();
    StopUpdateThread();
    {
        Lock lock(_mutex);
        // Entries stopped while suspended still hold OpenAL objects of this context.
        if (alcGetCurrentContext() != _context) {
            alcMakeContextCurrent(_context);
        }
        _releasedWithoutContext.clear();
        _updateList.clear();
        for (ALuint source : _trackSources) {
            alDeleteSources(1, &source);
        }
        _trackSources.clear();
        for (ALuint buffer : _buffersToDelete) {
            alDeleteBuffers(1, &buffer);
        }
        _buffersToDelete.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        alcCloseDevice(_device);
        _context = nullptr;
        _device = nullptr;
    }
}

// Calls nest: only the first of several Suspend calls pauses and stops the thread, and only the
// matching last Resume undoes it.
void AudioManager::Suspend() {
    {
        Lock lock(_mutex);
        if (++_suspendCount != 1) {
            return;
        }
    }
    SetPause(true, false);
    StopUpdateThread();
    // One last update runs on the calling thread, with the thread stopped, so the paused state
    // reaches the samples before the context is suspended.
    Update(kUpdatePeriod);
    if (_context) {
        alcSuspendContext(_context);
    }
    // From here IsContextMissing is true, so the entries stopped until Resume are parked in
    // _releasedWithoutContext.
    alcMakeContextCurrent(nullptr);
}

void AudioManager::Resume() {
    {
        Lock lock(_mutex);
        if (_suspendCount <= 0) {
            return;
        }
        if (--_suspendCount != 0) {
            return;
        }
    }
    if (_context) {
        alcMakeContextCurrent(_context);
        alcProcessContext(_context);
    }
    // Stopping first is harmless when no thread runs, and it makes sure the thread restarted is a
    // fresh one.
    StopUpdateThread();
    StartUpdateThread();
    SetPause(false, false);
}

// Mode 0 is sound, 1 is music and 2 is ambience; any other mode gets full volume.
float AudioManager::GroupVolume(int volumeMode) const {
    switch (volumeMode) {
        case 0:
            return _soundVolume;
        case 1:
            return _musicVolume;
        case 2:
            return _ambienceVolume;
        default:
            return 1.0f;
    }
}

// A fade only counts once time has passed. For example, with level 1, target 0 and duration 2, an
// elapsed time of 0.5 gives t 0.25 and level 0.75. The final gain is volumeFactor times level
// times the group volume.
void AudioManager::ApplyGain(SampleEntry& entry) const {
    float level = entry.level;
    if (entry.fadeElapsed > 0.0f) {
        const float t = entry.fadeDuration != 0.0f ? entry.fadeElapsed / entry.fadeDuration : 1.0f;
        if (t <= 0.0f) {
            level = entry.level;
        } else if (t >= 1.0f) {
            level = entry.fadeTarget;
        } else {
            level = entry.level + (entry.fadeTarget - entry.level) * t;
        }
    }
    if (entry.sample) {
        entry.sample->SetGain(entry.volumeFactor * level * GroupVolume(entry.volumeMode));
    }
}

// Counts that reach zero are erased, so _counts holds only names with live entries.
void AudioManager::ReleaseCount(const std::string& name) {
    auto it = _counts.find(name);
    if (it != _counts.end() && --it->second <= 0) {
        _counts.erase(it);
    }
}

int AudioManager::PlaySample(const std::string& name, bool loop, float volume, float pitch) {
    Lock lock(_mutex);
    return DoPlaySample(NextId(), name, loop, volume, pitch, false);
}

int AudioManager::PlayTrack(const std::string& name, bool loop, float volume, float pitch) {
    Lock lock(_mutex);
    return DoPlaySample(NextId(), name, loop, volume, pitch, true);
}

// A refused play returns -1 and leaves no count behind. Sound volume below 0.01 (a setting under 1
// percent) refuses every sample but a track.
int AudioManager::DoPlaySample(int id, const std::string& name, bool loop, float volume,
                               float pitch, bool track) {
    Lock lock(_mutex);
    if (!HasContext()) {
        return -1;
    }
    if (!track && _soundVolume < 0.01f) {
        return -1;
    }
    AudioResource* resource = ResourceManager::Instance().Find<AudioResource>(name);
    if (!resource) {
        return -1;
    }

    // GetMix caps how many entries of one resource play at once: with a mix of 2, a third play of
    // the same name is refused.
    auto counted = _counts.find(name);
    if (counted != _counts.end()) {
        if (counted->second >= resource->GetMix()) {
            return -1;
        }
        ++counted->second;
    } else {
        _counts[name] = 1;
    }

    int playing = 0;
    for (const auto& item : _entries) {
        if (item.second.sample && item.second.sample->IsPlaying()) {
            ++playing;
        }
    }
    if (playing >= kMaxPlaying) {
        WriteWarning("DoPlaySample drops " + name + " because of " + std::to_string(playing) +
                     " playing");
        LogSamples();
        // The refused play must not leave a count behind that refuses the resource
        // once its live entries are gone.
        ReleaseCount(name);
        return -1;
    }

    SampleEntry entry(id);
    entry.name = name;
    entry.volumeMode = track ? 1 : resource->GetVolumeMode();
    entry.volumeFactor = resource->GetVolumeFactor();
    entry.level = volume;
    entry.pitch = pitch;
    entry.loop = loop;
    entry.pausable = resource->IsPausable();
    entry.track = track;
    entry.sample = resource->CreateSample(this, track);
    if (!entry.sample) {
        ReleaseCount(name);
        return -1;
    }
    // Play comes before the pitch, pan and looping are set, and the gain is applied last from the
    // entry's level.
    entry.sample->Play();
    entry.sample->SetPitch(pitch);
    entry.sample->SetPan(resource->GetPan());
    entry.sample->SetLooping(loop);
    ApplyGain(entry);

    _entries.emplace(id, entry);
    // A new track takes _trackId without stopping the old one; the older track keeps playing but
    // is no longer reached through the track calls.
    if (track) {
        _trackId = id;
    }
    return id;
}

// Unknown ids, including -1, are ignored. Without a current context the entry is parked, so its
// sample is released only once Update runs with a context again.
void AudioManager::StopSample(int id) {
    Lock lock(_mutex);
    auto it = _entries.find(id);
    if (it == _entries.end()) {
        return;
    }
    ReleaseCount(it->second.name);
    if (it->second.sample) {
        it->second.sample->Stop();
    }
    if (IsContextMissing()) {
        _releasedWithoutContext.push_back(it->second);
    }
    _entries.erase(it);
}

void AudioManager::StopTrack() {
    Lock lock(_mutex);
    StopSample(_trackId);
}

// Every entry and count goes, and _trackId is reset, so a later StopTrack or FadeOutTrack does
// nothing.
void AudioManager::Stop() {
    Lock lock(_mutex);
    const bool contextMissing = IsContextMissing();
    for (auto& item : _entries) {
        if (item.second.sample) {
            item.second.sample->Stop();
        }
        // Without a context the samples could not give their sources back (the track
        // sources would be lost to the pool): they wait for a context.
        if (contextMissing) {
            _releasedWithoutContext.push_back(item.second);
        }
    }
    _entries.clear();
    _counts.clear();
    _trackId = -1;
}

// Only pausable entries with a sample are touched; exceptTrack leaves the current track playing.
void AudioManager::SetPause(bool pause, bool exceptTrack) {
    Lock lock(_mutex);
    for (auto& item : _entries) {
        SampleEntry& entry = item.second;
        // A finished entry is left alone: a queued Play would start it again, and a
        // queued Pause would hide that it finished, so it would never be removed.
        if (!entry.pausable || !entry.sample || entry.sample->IsFinished() ||
            (exceptTrack && entry.id == _trackId)) {
            continue;
        }
        if (pause) {
            entry.sample->Pause();
        } else {
            entry.sample->Play();
        }
    }
}

void AudioManager::SetPauseSample(int id, bool pause) {
    Lock lock(_mutex);
    auto it = _entries.find(id);
    if (it == _entries.end() || !it->second.sample) {
        return;
    }
    AudioSample& sample = *it->second.sample;
    if (pause) {
        if (sample.IsPlaying()) {
            sample.Pause();
        }
    } else if (!sample.IsPlaying()) {
        sample.Play();
    }
}

// A fade restarts its timer on each entry, from the entry's current level toward target.
void AudioManager::Fade(float time, float target) {
    Lock lock(_mutex);
    for (auto& item : _entries) {
        FadeSample(item.first, time, target);
    }
}

void AudioManager::FadeSample(int id, float time, float target) {
    Lock lock(_mutex);
    auto it = _entries.find(id);
    if (it == _entries.end()) {
        return;
    }
    it->second.fadeTarget = target;
    it->second.fadeDuration = time;
    it->second.fadeElapsed = 0.0f;
}

void AudioManager::FadeOutTrack(float time) {
    Lock lock(_mutex);
    FadeSample(_trackId, time, 0.0f);
}

void AudioManager::FadeOutAllSample(float time) {
    Lock lock(_mutex);
    for (auto& item : _entries) {
        if (item.first != _trackId) {
            FadeSample(item.first, time, 0.0f);
        }
    }
}

void AudioManager::FadeInTrack(const std::string& name, float time, bool loop) {
    Lock lock(_mutex);
    PlayTrack(name, loop, 0.0f, 1.0f);
    FadeSample(_trackId, time, 1.0f);
}

// Half the time fades the current track out, and the next one starts after that same half and
// fades in over it. A time of 2 gives a 1-second fade out, then a 1-second fade in.
void AudioManager::ChangeTrack(const std::string& name, float time, float position) {
    Lock lock(_mutex);
    const float half = time * 0.5f;
    FadeSample(_trackId, half, 0.0f);
    _nextTrack = name;
    _nextTrackDelay = half;
    _nextTrackFadeIn = half;
    _nextTrackPosition = position;
}

// Percent maps linearly onto gain: 50 gives 0.5. The new volume is applied at once to every entry.
void AudioManager::SetGroupVolume(float& group, float percent) {
    Lock lock(_mutex);
    group = percent * 0.01f;
    for (auto& item : _entries) {
        ApplyGain(item.second);
    }
}

void AudioManager::SetSoundVolume(float percent) {
    SetGroupVolume(_soundVolume, percent);
}

void AudioManager::SetMusicVolume(float percent) {
    SetGroupVolume(_musicVolume, percent);
}

void AudioManager::SetAmbienceVolume(float percent) {
    SetGroupVolume(_ambienceVolume, percent);
}

int AudioManager::GetTrackId() const {
    Lock lock(_mutex);
    return _trackId;
}

// Position is a fraction of the sample's length; it is only stored here and applied by the next
// Update.
void AudioManager::SetSamplePosition(int id, float position) {
    Assert(position >= 0.0f && position <= 1.0f);
    Lock lock(_mutex);
    auto it = _entries.find(id);
    if (it != _entries.end()) {
        it->second.position = position;
    }
}

AudioSample* AudioManager::GetSample(int id) const {
    Lock lock(_mutex);
    auto it = _entries.find(id);
    return it == _entries.end() ? nullptr : it->second.sample.get();
}

void AudioManager::LogSamples() {
    Lock lock(_mutex);
    if (!_device || !_context || alcGetCurrentContext() != _context) {
        WriteError("AudioManager without context");
    }
    WriteMessage("AudioManager samples:");
    int ordinal = 0;
    for (const auto& item : _entries) {
        const SampleEntry& entry = item.second;
        std::ostringstream line;
        line << ++ordinal << ". id=" << entry.id << ", " << (entry.track ? "track " : "")
             << "resource=" << entry.name;
        if (entry.sample) {
            line << ", state=";
            const int state = entry.sample->GetState();
            if (state == AudioSample::Playing) {
                line << "PLAYING ";
            }
            if (state == AudioSample::Paused) {
                line << "PAUSED ";
            }
            if (entry.sample->IsFinished()) {
                line << "FINISHED ";
            }
            if (entry.sample->IsLooping()) {
                line << "LOOPING ";
            }
        }
        WriteMessage(line.str());
    }
}

// The pool hands sources out first in, first out. kNoSource means none is free, and reportWhenNone
// decides whether that halts.
ALuint AudioManager::AcquireTrackSource(bool reportWhenNone) {
    Lock lock(_mutex);
    if (_trackSources.empty()) {
        if (reportWhenNone) {
            Halt("There are no free track sources");
        }
        return kNoSource;
    }
    const ALuint source = _trackSources.front();
    _trackSources.pop_front();
    Assert2(alIsSource(source), "Source is seemed to be rotten");
    return source;
}

// A returned source is stopped, emptied and reset to silence, pitch 1 and the origin before it
// rejoins the pool; only the pool push needs the lock.
void AudioManager::ReleaseTrackSource(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_INITIAL && state != AL_STOPPED) {
        alSourceStop(source);
    }
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    Lock lock(_mutex);
    _trackSources.push_back(source);
}

void AudioManager::QueueBufferDeletion(ALuint buffer) {
    Lock lock(_mutex);
    _buffersToDelete.push_back(buffer);
}

// A buffer whose deletion fails stays queued and is retried by the next Update.
void AudioManager::DeletePendingBuffers() {
    Lock lock(_mutex);
    alGetError();
    for (auto it = _buffersToDelete.begin(); it != _buffersToDelete.end();) {
        ALuint buffer = *it;
        alDeleteBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            ++it;
        } else {
            it = _buffersToDelete.erase(it);
        }
    }
}

void AudioManager::StartPendingTrack(const std::string& name, float fadeIn, float position) {
    Lock lock(_mutex);
    FadeInTrack(name, fadeIn, true);
    if (position > 0.0f) {
        SetSamplePosition(_trackId, position);
    }
}

// Work runs only after at least kUpdatePeriod has built up, and all of the built-up time counts as
// one step. Without a device or a current context the time keeps adding up.
void AudioManager::Update(float dt) {
    _accumulated += dt;
    if (_accumulated < kUpdatePeriod || _device == nullptr || _context == nullptr ||
        alcGetCurrentContext() == nullptr) {
        return;
    }
    const float elapsed = _accumulated;
    _accumulated = 0.0f;

    {
        Lock lock(_mutex);
        _releasedWithoutContext.clear();

        // The delay drops to zero or below only once, so the pending track starts a single time.
        // The name and times are copied because the posted call runs later.
        if (_nextTrackDelay > 0.0f) {
            _nextTrackDelay -= elapsed;
            if (_nextTrackDelay <= 0.0f && !_nextTrack.empty()) {
                // Starting a track may load its resource, which only the main thread
                // may do: the update thread hands the start to the main thread (which,
                // without an application, starts it at once).
                if (std::this_thread::get_id() == _updateThreadId.load()) {
                    const std::string name = _nextTrack;
                    const float fadeIn = _nextTrackFadeIn;
                    const float position = _nextTrackPosition;
                    Core::PostToMainThread([this, name, fadeIn, position] {
                        StartPendingTrack(name, fadeIn, position);
                    });
                } else {
                    StartPendingTrack(_nextTrack, _nextTrackFadeIn, _nextTrackPosition);
                }
            }
        }

        // Finished entries are dropped here and their counts released, which lets their resources
        // play again.
        for (auto it = _entries.begin(); it != _entries.end();) {
            if (it->second.sample && it->second.sample->IsFinished()) {
                ReleaseCount(it->second.name);
                it = _entries.erase(it);
            } else {
                ++it;
            }
        }

        _updateList.reserve(_entries.size());
        for (auto& item : _entries) {
            SampleEntry& entry = item.second;
            // A negative position means none is pending; -1 marks it applied.
            if (entry.position >= 0.0f) {
                if (entry.sample) {
                    entry.sample->SetPosition(entry.position);
                }
                entry.position = -1.0f;
            }
            // When a fade completes, its target becomes the new level, and a level of 0.05 or less
            // stops the sample.
            if (entry.fadeDuration != 0.0f) {
                entry.fadeElapsed += elapsed;
                if (entry.fadeElapsed >= entry.fadeDuration) {
                    entry.fadeDuration = 0.0f;
                    entry.fadeElapsed = 0.0f;
                    entry.level = entry.fadeTarget;
                    if (entry.level <= 0.05f && entry.sample) {
                        entry.sample->Stop();
                    }
                }
                ApplyGain(entry);
            }
            if (entry.sample) {
                _updateList.push_back(entry.sample);
            }
        }
    }

    // Each sample is updated under its own short lock, so other threads can reach the manager
    // between samples.
    for (const AudioSamplePtr& sample : _updateList) {
        Lock lock(_mutex);
        sample->Update();
    }

    {
        Lock lock(_mutex);
        _updateList.clear();
    }
    DeletePendingBuffers();
}

// Interrupt is checked again after Update so that a stop request does not wait out the sleep. The
// sleep is 20 ms divided by the time scale when it exceeds 1: a scale of 4 gives 5 ms, and a scale
// of 0.5 keeps 20 ms.
void AudioManager::UpdaterLoop() {
    while (!_interrupt.load()) {
        Update(kUpdatePeriod);
        if (_interrupt.load()) {
            break;
        }
        const float scale = TimeFactor::Instance().GetScale();
        const int ms = math::Round(20.0f / std::max(scale, 1.0f));
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void AudioManager::StartUpdateThread() {
    if (_thread) {
        return;
    }
    WriteMessage("Starting audio update thread...");
    // Only the manager returned by Instance registers the exit handler, and only once per process.
    if (this == g_instance) {
        // A process that ends without the orderly shutdown would otherwise destroy
        // the objects the thread reads (the time factor, the resources) under it:
        // registered now, after every global object was built, the handler runs
        // before their destructors.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit([] { g_instance->StopUpdateThread(); }); });
    }
    _interrupt = false;
    // The thread records its own id, and Update compares against it to decide whether a track
    // start must be posted to the main thread.
    _thread.reset(new std::thread([this] {
        _updateThreadId = std::this_thread::get_id();
        UpdaterLoop();
    }));
}

// The id is cleared after the join, so Update called later from any thread starts pending tracks
// at once.
void AudioManager::StopUpdateThread() {
    if (!_thread) {
        return;
    }
    WriteMessage("Stopping audio update thread...");
    _interrupt = true;
    _thread->join();
    _thread.reset();
    _updateThreadId = std::thread::id();
}

bool AudioManager::IsUpdateThreadRunning() const {
    return _thread != nullptr;
}

}  // namespace MM
