// The video sound track: conversion into the sample's queue, the clip's clock, and the
// sample driven by that clock.
#include "Video/OpenALAudioInterface.h"

#include <algorithm>
#include <string>

#include "Core/Log.h"
#include "MM/AudioManager.h"
#include "theoraplayer/TheoraVideoClip.h"

OpenALAudioInterface::OpenALAudioInterface(TheoraVideoClip* clip, int channels, int frequency)
    : TheoraAudioInterface(clip, channels, frequency),
      _source(new TheoraAudioSource(channels, frequency)) {
    MM::AudioManager& manager = MM::AudioManager::Instance();
    _sample = new MM::AudioSample(&manager, _source, nullptr, true, false);
    if (clip != nullptr) {
        clip->setTimer(this);
    }
}

OpenALAudioInterface::~OpenALAudioInterface() {
    {
        auto lock = MM::AudioManager::Instance().LockSamples();
        _sample.reset();
    }
    _source.reset();
}

void OpenALAudioInterface::insertData(float* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float value = std::max(-1.0f, std::min(samples[i], 1.0f));
        _source->Append(static_cast<int16_t>(value * 32767.0f));
    }
}

void OpenALAudioInterface::update(float timeStep) {
    if (!_paused) {
        _time += timeStep * _speed;
    }
    auto lock = MM::AudioManager::Instance().LockSamples();
    _sample->Update();
}

void OpenALAudioInterface::pause() {
    _paused = true;
    _sample->Pause();
}

void OpenALAudioInterface::play() {
    _paused = false;
    if (!_sample->IsPlaying()) {
        _sample->Play();
    }
}

void OpenALAudioInterface::stop() {
    _sample->Stop();
}

void OpenALAudioInterface::SetSoundEnded(bool ended) {
    _source->SetEnded(ended);
}

void OpenALAudioInterface::DropQueuedSound() {
    _source->Clear();
}

bool OpenALAudioInterface::IsSoundFinished() const {
    if (!_sample || _sample->IsFinished()) {
        return true;
    }
    if (!_source->IsEnded()) {
        return false;
    }
    // Without a sound device nothing plays the track, and a track that never got a
    // byte never starts: either is over when the clip's sound is.
    return MM::AudioManager::Instance().IsContextMissing() ||
           (_sample->GetState() == MM::AudioSample::Initial && _source->QueuedBytes() == 0);
}

TheoraAudioInterface* OpenALAudioInterfaceFactory::createInstance(TheoraVideoClip* clip,
                                                                  int channels, int frequency) {
    // The sample could play nothing, and the decoded sound would pile up unread.
    if (!MM::AudioSource::IsPlayableRate(frequency)) {
        WriteError("Video sound track at " + std::to_string(frequency) +
                   " Hz cannot be played (1 to " + std::to_string(MM::AudioSource::kHighestRate) +
                   " Hz); the video plays without sound.");
        return nullptr;
    }
    return new OpenALAudioInterface(clip, channels, frequency);
}
