// Playing samples: requests and values applied to an OpenAL source, static loading and
// streaming through a queue of buffers.
#include "MM/AudioSample.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <AL/alc.h>

#include "Core/Log.h"
#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "Utils/Checks.h"
#include "Utils/Int.h"

namespace MM {

namespace {

// Caps the streaming queue. StreamStep adds at most one new buffer per update until this many
// exist.
const size_t kMaxStreamBuffers = 4;

std::string ALErrorTitle(ALenum error) {
    return "AL error 0x" + Int::ToHexString(static_cast<int>(error));
}

float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

// The changed flags start true for looping, gain, pitch and pan, so the first pass pushes those
// values to the OpenAL source. Position starts unchanged.
AudioSample::AudioSample(AudioManager* manager, const AudioSourcePtr& source,
                         AudioResource* resource, bool streaming, bool track)
    : _manager(manager),
      _source(source),
      _resource(resource),
      _alSource(0),
      _streaming(streaming),
      _track(track),
      _waitReported(false),
      _looping(false),
      _loopingChanged(true),
      _gain(1.0f),
      _gainChanged(true),
      _pitch(1.0f),
      _pitchChanged(true),
      _pan(0.0f),
      _panChanged(true),
      _position(0.0f),
      _positionChanged(false),
      _state(Initial) {}

// With a current context, stops and empties the source and returns it to the manager's pool
// (tracks) or deletes it. Each buffer is then deleted, and a buffer whose deletion fails is queued
// on the manager. Without a context, every buffer is queued for deletion instead.
AudioSample::~AudioSample() {
    if (alcGetCurrentContext() != nullptr) {
        alGetError();
        if (_alSource != 0) {
            alSourceStop(_alSource);
            alSourcei(_alSource, AL_BUFFER, 0);
            if (_streaming) {
                ALint queued = 0;
                alGetSourcei(_alSource, AL_BUFFERS_QUEUED, &queued);
                for (ALint i = 0; i < queued; ++i) {
                    ALuint buffer = 0;
                    alSourceUnqueueBuffers(_alSource, 1, &buffer);
                }
            }
            if (_track && _manager) {
                _manager->ReleaseTrackSource(_alSource);
            } else {
                alDeleteSources(1, &_alSource);
            }
        }
        for (ALuint buffer : _buffers) {
            alGetError();
            alDeleteBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR && _manager) {
                _manager->QueueBufferDeletion(buffer);
            }
        }
    } else if (_manager) {
        for (ALuint buffer : _buffers) {
            _manager->QueueBufferDeletion(buffer);
        }
    }
    _buffers.clear();
    _requests.clear();
    _source.reset();
}

// A pending request takes precedence over the last read-back state, so Play followed at once by
// IsPlaying gives true before Update runs.
bool AudioSample::IsPlaying() const {
    if (!_requests.empty()) {
        return _requests.back() == RequestPlay;
    }
    return _state == Playing;
}

bool AudioSample::IsFinished() const {
    if (!_requests.empty()) {
        return _requests.back() == RequestStop;
    }
    return _state == Stopped;
}

// The setters only store the value and raise its flag. RunPass applies it to OpenAL on the next
// Update, and exchange clears the flag in the same step as the read.
void AudioSample::SetGain(float gain) {
    _gain.exchange(gain);
    _gainChanged.exchange(true);
}

void AudioSample::SetPitch(float pitch) {
    _pitch.exchange(pitch);
    _pitchChanged.exchange(true);
}

void AudioSample::SetLooping(bool looping) {
    _looping.exchange(looping);
    _loopingChanged.exchange(true);
}

void AudioSample::SetPan(float pan) {
    // OpenAL positions only mono sounds, so panning a stereo sample is logged. The value is still
    // stored and applied.
    if (std::fabs(pan) > 0.00001f && (!_source || _source->GetChannels() != 1)) {
        WriteError("Cannot set pan to stereo sample: " +
                   (_resource ? _resource->GetName() : std::string()));
    }
    _pan.exchange(pan);
    _panChanged.exchange(true);
}

void AudioSample::SetPosition(float position) {
    // The negated range test also rejects NaN, which fails both comparisons.
    if (!(position >= 0.0f && position <= 1.0f)) {
        Halt("Invalid argument");
        return;
    }
    _position.exchange(position);
    _positionChanged.exchange(true);
}

ALenum AudioSample::Format() const {
    // Always chooses a 16-bit format; the frame sizes of 2 and 4 bytes used elsewhere follow from
    // it.
    return _source->GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// Tracks borrow a source from the manager's pool. The argument is true only until the first failed
// attempt sets _waitReported. Other samples generate their own source.
bool AudioSample::AcquireSource() {
    if (_alSource != 0) {
        return true;
    }
    if (_track) {
        const ALuint source =
            _manager ? _manager->AcquireTrackSource(!_waitReported) : AudioManager::kNoSource;
        if (source == AudioManager::kNoSource) {
            _waitReported = true;
            return false;
        }
        _alSource = source;
        return true;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        Halt(ALErrorTitle(error));
        return false;
    }
    _alSource = source;
    return true;
}

// Does nothing until the sample has a PCM source, a context and an OpenAL source. Each pass
// consumes at most one request, so the loop runs until the queue is empty, and it still makes one
// pass when no request is waiting.
void AudioSample::Update() {
    if (!_source) {
        return;
    }
    if (_manager ? _manager->IsContextMissing() : alcGetCurrentContext() == nullptr) {
        return;
    }
    if (!AcquireSource()) {
        return;
    }
    do {
        bool tookRequest = false;
        int request = 0;
        RunPass(tookRequest, request);
        ReadBackState(tookRequest, request);
    } while (!_requests.empty());
}

void AudioSample::RunPass(bool& tookRequest, int& request) {
    if (!_requests.empty()) {
        request = _requests.front();
        _requests.pop_front();
        tookRequest = true;
        // _state holds the request only until ReadBackState replaces it with the source's real
        // state.
        _state = request;
        switch (request) {
            case RequestPlay:
                // A static sample resumes from pause, is left alone while playing, and otherwise
                // uploads its data and starts. A streaming sample is started by StreamStep once
                // buffers are queued.
                if (!_streaming) {
                    ALint actual = AL_INITIAL;
                    alGetSourcei(_alSource, AL_SOURCE_STATE, &actual);
                    if (actual == AL_PAUSED) {
                        alSourcePlay(_alSource);
                    } else if (actual != AL_PLAYING) {
                        PlayStatic();
                    }
                }
                break;
            case RequestPause:
                alSourcePause(_alSource);
                break;
            case RequestStop:
                alSourceStop(_alSource);
                // Detaching the buffer after the stop also clears a streaming queue, so the next
                // play starts from fresh buffers.
                alSourcei(_alSource, AL_BUFFER, 0);
                break;
            default:
                break;
        }
    }

    if (_streaming) {
        StreamStep();
    } else {
        if (_loopingChanged.exchange(false)) {
            alSourcei(_alSource, AL_LOOPING, _looping.load() ? AL_TRUE : AL_FALSE);
        }
        if (_positionChanged.exchange(false)) {
            ALint buffer = 0;
            ALint size = 0;
            alGetSourcei(_alSource, AL_BUFFER, &buffer);
            if (buffer != 0) {
                alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
            }
            // Converts the fraction to a byte offset into the bound buffer: a size of 88200 bytes
            // at position 0.5 gives offset 44100. Without a bound buffer the offset is zero.
            alSourcei(_alSource, AL_BYTE_OFFSET,
                      static_cast<ALint>(static_cast<float>(size) * _position.load()));
        }
    }

    if (_gainChanged.exchange(false)) {
        // Gain is kept to 0–1 and pitch to 0.5–2 whatever the setters received.
        alSourcef(_alSource, AL_GAIN, Clamp(_gain.load(), 0.0f, 1.0f));
    }
    if (_pitchChanged.exchange(false)) {
        alSourcef(_alSource, AL_PITCH, Clamp(_pitch.load(), 0.5f, 2.0f));
    }
    if (_panChanged.exchange(false)) {
        // One unit in front of the listener (OpenAL's listener faces -z), turned about
        // the vertical axis by pan quarter turns: 0 straight ahead, equally loud on
        // both sides; -1 and 1 fully left and right. At +z the sound would come from
        // behind, which the mixer renders quieter on both sides.
        const double angle = Clamp(_pan.load(), -1.0f, 1.0f) * M_PI / 2.0;
        // Pan 0.5 gives an angle of π/4, which places the sound at about (0.707, 0, -0.707),
        // halfway toward the right.
        alSource3f(_alSource, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
                   static_cast<float>(-std::cos(angle)));
    }
}

void AudioSample::ReadBackState(bool tookRequest, int request) {
    ALint actual = AL_INITIAL;
    alGetSourcei(_alSource, AL_SOURCE_STATE, &actual);
    // Compares the result of a request with the source only when the source neither stopped nor
    // stayed initial. For example, playing empty data leaves the source stopped, and that case
    // must not trip the assertion.
    if (tookRequest && actual != AL_STOPPED && actual != AL_INITIAL) {
        if (request == RequestPlay) {
            Assert(actual == AL_PLAYING);
        } else if (request == RequestPause) {
            Assert(actual == AL_PAUSED);
        }
    }
    switch (actual) {
        case AL_INITIAL:
            _state = Initial;
            break;
        case AL_PLAYING:
            _state = Playing;
            break;
        case AL_PAUSED:
            _state = Paused;
            break;
        case AL_STOPPED:
            // A stream whose buffers ran dry before the next fill stops the source
            // although sound is still to come; it is started again as soon as buffers
            // are queued, so it is not finished.
            if (_streaming && (_state == Playing || _state == Initial) &&
                !(tookRequest && request == RequestStop) &&
                (_looping.load() || !_source->IsEnd())) {
                _state = Playing;
            } else {
                _state = Stopped;
            }
            break;
        default:
            Halt("Unexpected audio source state.");
            _state = Stopped;
            break;
    }
}

// Reads the whole PCM from the start into one buffer and binds it. A failed read or data shorter
// than one frame stops the source and detaches any buffer instead.
void AudioSample::PlayStatic() {
    if (_streaming) {
        Halt("Streamable sample is not allowed to be played this way!");
        return;
    }
    std::vector<uint8_t> data;
    try {
        _source->Seek(0, IO::SeekBegin);
        _source->ReadInto(data, _source->GetSize());
    } catch (const std::exception&) {
        Halt("Failed to read PCM from audio source.");
        data.clear();
    }
    // OpenAL takes whole sample frames only.
    const size_t frame = Format() == AL_FORMAT_MONO16 ? 2 : 4;
    // Drops any trailing partial frame: 10 stereo bytes become 8.
    data.resize(data.size() - data.size() % frame);
    if (data.empty()) {
        alSourceStop(_alSource);
        alSourcei(_alSource, AL_BUFFER, 0);
        return;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        Halt(ALErrorTitle(error));
        return;
    }
    // The buffer is recorded before it is filled, so the destructor frees it even if the upload or
    // play fails.
    _buffers.push_back(buffer);
    alBufferData(buffer, Format(), data.data(), static_cast<ALsizei>(data.size()),
                 _source->GetRate());
    alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(buffer));
    ALint actual = AL_INITIAL;
    alGetSourcei(_alSource, AL_SOURCE_STATE, &actual);
    if (actual != AL_PLAYING) {
        alSourcePlay(_alSource);
    }
}

void AudioSample::StreamStep() {
    ALint processed = 0;
    alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
    // With nothing processed, one new buffer is added per update until the queue holds
    // kMaxStreamBuffers. Processed buffers are refilled and queued again, and a buffer with no
    // more data to hold is deleted.
    if (processed == 0 && _buffers.size() < kMaxStreamBuffers) {
        Fill(0);
    }
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alGetError();
        alSourceUnqueueBuffers(_alSource, 1, &buffer);
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR) {
            if (!Fill(buffer)) {
                RemoveBuffer(buffer);
            }
        } else if (error != AL_INVALID_VALUE && error != AL_INVALID_OPERATION) {
            Halt(ALErrorTitle(error));
        }
    }
    // Restarts a source that ran dry while buffers were queued. This is the restart the stopped
    // case in ReadBackState relies on.
    if (_state == Initial || _state == Playing) {
        ALint actual = AL_INITIAL;
        ALint queued = 0;
        alGetSourcei(_alSource, AL_SOURCE_STATE, &actual);
        alGetSourcei(_alSource, AL_BUFFERS_QUEUED, &queued);
        if (actual != AL_PLAYING && queued > 0) {
            alSourcePlay(_alSource);
        }
    }
}

// Buffer 0 asks for a new buffer to be made. Returns false when the format is unusable, the read
// fails, or less than one frame is read, and then nothing is queued.
bool AudioSample::Fill(ALuint buffer) {
    const int channels = _source->GetChannels();
    const int rate = _source->GetRate();
    const int bits = _source->GetBits();
    if (channels <= 0 || !AudioSource::IsPlayableRate(rate) || bits <= 0) {
        return false;
    }
    // The chunk is one second of audio: 2 channels × (16 × 44100 / 8) = 176400 bytes.
    const uint32_t chunk = static_cast<uint32_t>(channels) * (bits * rate / 8);
    _chunk.clear();
    try {
        // A streaming sample applies a position change here, as a byte position in the source,
        // before reading the next chunk.
        if (_positionChanged.exchange(false)) {
            _source->Seek(
                static_cast<int32_t>(static_cast<float>(_source->GetSize()) * _position.load()),
                IO::SeekBegin);
        }
        _source->ReadInto(_chunk, chunk);
        // When looping, reaching the end rewinds the source and tops up the chunk from the start,
        // so the loop plays without a gap.
        if (_source->IsEnd() && _looping.load()) {
            _source->Seek(0, IO::SeekBegin);
            if (_chunk.size() < chunk) {
                _source->ReadInto(_chunk, chunk - static_cast<uint32_t>(_chunk.size()));
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    const size_t frame = channels == 1 ? 2 : 4;
    _chunk.resize(_chunk.size() - _chunk.size() % frame);
    if (_chunk.empty()) {
        return false;
    }
    if (buffer == 0) {
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            Halt(ALErrorTitle(error));
            return false;
        }
        _buffers.push_back(buffer);
    }
    alBufferData(buffer, Format(), _chunk.data(), static_cast<ALsizei>(_chunk.size()), rate);
    alSourceQueueBuffers(_alSource, 1, &buffer);
    return true;
}

// Forgets the buffer before deleting it. A deletion that fails, for example because the buffer is
// still in use, is handed to the manager's deletion queue.
void AudioSample::RemoveBuffer(ALuint buffer) {
    auto it = std::find(_buffers.begin(), _buffers.end(), buffer);
    Assert(it != _buffers.end());
    if (it == _buffers.end()) {
        return;
    }
    _buffers.erase(it);
    alGetError();
    alDeleteBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR && _manager) {
        _manager->QueueBufferDeletion(buffer);
    }
}

}  // namespace MM
