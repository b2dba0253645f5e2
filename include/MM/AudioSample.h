// One playing instance of a sound: an OpenAL source, the buffers it fills from a PCM
// source, the values callers set on it and a queue of play, pause and stop requests.
//
// Callers never touch OpenAL: they queue requests and set values, and Update (run by
// the audio manager on its update thread, under the manager's lock) applies them,
// keeps a streamed sound's buffer queue filled and reads back the real state. Values
// cross threads through atomic changed flags; the request queue relies on the
// manager's lock. A static sample plays the whole sound from one buffer, a streamed
// one from a queue of at most four buffers of about one second each. Track samples
// borrow their source from the manager's pool.
// Depends on the PCM sources, OpenAL, the audio manager's services, the log and checks.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include <AL/al.h>
#include <boost/intrusive_ptr.hpp>

#include "MM/AudioSource.h"
#include "RefCounter.h"

namespace MM {

class AudioManager;
class AudioResource;

class AudioSample : public RefCounter {
public:
    enum State { Initial = 0, Playing = 1, Paused = 2, Stopped = 3 };
    enum Request { RequestPlay = 1, RequestPause = 2, RequestStop = 3 };

    // resource may be null; only its name is used, in a warning.
    AudioSample(AudioManager* manager, const AudioSourcePtr& source, AudioResource* resource,
                bool streaming, bool track);
    ~AudioSample() override;

    AudioSample(const AudioSample&) = delete;
    AudioSample& operator=(const AudioSample&) = delete;

    void Play() { _requests.push_back(RequestPlay); }
    void Pause() { _requests.push_back(RequestPause); }
    void Stop() { _requests.push_back(RequestStop); }

    // The last queued request, or with none queued the last state read back.
    bool IsPlaying() const;
    bool IsFinished() const;
    bool IsLooping() const { return _looping.load(); }
    bool IsStreaming() const { return _streaming; }
    int GetState() const { return _state; }

    void SetGain(float gain);
    void SetPitch(float pitch);
    void SetLooping(bool looping);
    // -1 left .. 1 right; only a mono sound can be panned (a stereo one is logged).
    void SetPan(float pan);
    // A fraction 0..1 of the sound; anything else halts and changes nothing.
    void SetPosition(float position);

    // Applies requests and values to OpenAL; needs a current context.
    void Update();

    // The OpenAL source; 0 until the first Update made or borrowed one.
    ALuint GetALSource() const { return _alSource; }
    // Number of OpenAL buffers the sample owns.
    size_t GetBufferCount() const { return _buffers.size(); }

private:
    bool AcquireSource();
    void RunPass(bool& tookRequest, int& request);
    void PlayStatic();
    void StreamStep();
    bool Fill(ALuint buffer);
    void RemoveBuffer(ALuint buffer);
    ALenum Format() const;
    void ReadBackState(bool tookRequest, int request);

    AudioManager* _manager;
    AudioSourcePtr _source;
    AudioResource* _resource;
    ALuint _alSource;
    std::deque<ALuint> _buffers;
    const bool _streaming;
    const bool _track;
    // A track that found the pool empty has said so once; it asks again, silently,
    // at every Update until a source is free.
    bool _waitReported;

    std::atomic<bool> _looping;
    std::atomic<bool> _loopingChanged;
    std::atomic<float> _gain;
    std::atomic<bool> _gainChanged;
    std::atomic<float> _pitch;
    std::atomic<bool> _pitchChanged;
    std::atomic<float> _pan;
    std::atomic<bool> _panChanged;
    std::atomic<float> _position;
    std::atomic<bool> _positionChanged;

    int _state;
    std::deque<int> _requests;
    // Reused by every fill, so that streaming does not allocate each second.
    std::vector<uint8_t> _chunk;
};

typedef boost::intrusive_ptr<AudioSample> AudioSamplePtr;

}  // namespace MM
