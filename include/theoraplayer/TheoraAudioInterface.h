// Where a video clip's sound goes: the clip hands its decoded Vorbis sound to the
// audio interface that the manager's factory made for it.
//
// The factory is asked once per clip that has a Vorbis track, while the clip is
// created; the clip owns the interface it gets and deletes it with itself. insertData
// runs on the thread that updates the video manager, never on the decoding worker.
// Depends on nothing.
#pragma once

class TheoraVideoClip;

class TheoraAudioInterface {
public:
    TheoraAudioInterface(TheoraVideoClip* clip, int channels, int frequency);
    virtual ~TheoraAudioInterface() = default;

    TheoraAudioInterface(const TheoraAudioInterface&) = delete;
    TheoraAudioInterface& operator=(const TheoraAudioInterface&) = delete;

    // Receives count float values from -1 to 1 (count / channels sample frames, the
    // channels interleaved).
    virtual void insertData(float* samples, int count) = 0;

    TheoraVideoClip* getClip() const { return _clip; }
    int getNumChannels() const { return _channels; }
    int getFrequency() const { return _frequency; }

protected:
    TheoraVideoClip* _clip;
    int _channels;
    int _frequency;
};

class TheoraAudioInterfaceFactory {
public:
    virtual ~TheoraAudioInterfaceFactory() = default;
    // An audio interface for the clip's sound track; the clip takes ownership. May
    // return null, and the clip then plays without sound.
    virtual TheoraAudioInterface* createInstance(TheoraVideoClip* clip, int channels,
                                                 int frequency) = 0;
};
