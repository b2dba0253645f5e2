// A video's sound track on the engine's sound system, and the clock of its clip.
//
// The kit hands the decoded sound to insertData; it is queued in a TheoraAudioSource
// and played by a streamed sample of the audio manager that the manager does not list
// (no group volume, fade or pause of the manager reaches it). The same object is the
// clip's timer: its time follows the frames' time steps, not the sound's playback
// position, and each time step also updates the sample, so the sound track is driven
// from the video's update on the main thread, never from the audio update thread. The
// sample is updated and released under the audio manager's lock.
// Depends on the kit's audio interface and timer, the audio manager, samples and the
// sound track source.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "MM/AudioSample.h"
#include "Video/TheoraAudioSource.h"
#include "theoraplayer/TheoraAudioInterface.h"
#include "theoraplayer/TheoraTimer.h"

class OpenALAudioInterface : public TheoraAudioInterface, public TheoraTimer {
public:
    // Makes the source and the sample, and becomes the clip's timer.
    OpenALAudioInterface(TheoraVideoClip* clip, int channels, int frequency);
    ~OpenALAudioInterface() override;

    // Each value clamped to -1..1, times 32767, truncated to 16 bits.
    void insertData(float* samples, int count) override;

    float getTime() override { return _time; }
    // Advances the time unless paused, then updates the sample.
    void update(float timeStep) override;
    // Pauses the clock and queues Pause on the sample (applied at the next update, so
    // the sound already queued plays on while the video is paused).
    void pause() override;
    // Runs the clock and queues Play on the sample unless it is playing.
    void play() override;
    bool isPaused() override { return _paused; }
    // Queues Stop on the sample.
    void stop() override;
    void setSpeed(float speed) override { _speed = speed; }
    float getSpeed() override { return _speed; }
    void seek(float time) override { _time = time; }

    // The clip will deliver no more sound (or, false, sound comes again).
    void SetSoundEnded(bool ended);
    // Drops the sound queued and not yet handed to OpenAL.
    void DropQueuedSound();
    // The sample has finished playing (or there is none).
    bool IsSoundFinished() const;

    TheoraAudioSource* GetSource() const { return _source.get(); }
    MM::AudioSample* GetSample() const { return _sample.get(); }

private:
    boost::intrusive_ptr<TheoraAudioSource> _source;
    MM::AudioSamplePtr _sample;
};

// Gives no interface, with an error in the log, for a sound track at a rate the
// engine does not play (MM::AudioSource::IsPlayableRate): the video plays silent.
class OpenALAudioInterfaceFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* clip, int channels,
                                         int frequency) override;
};
