/*
 * Owns a clip's decoder, a fixed pool of frame buffers and the sound waiting for the audio
 * interface, shared by the main thread and the manager's workers. Workers call wantsDecoding,
 * planStep and finishStep under the manager's _workLock and decodeStep without it, and _busy keeps
 * a clip to one worker at a time. Buffers move between _free and _ready under _queueLock, which is
 * taken after _workLock whenever both are held. Each run through the data is a numbered pass, and
 * frames carry their pass number. With auto-restart the main thread advances _displayPass as its
 * timer wraps, so frames of the next pass become due.
 */
#include "theoraplayer/TheoraVideoClip.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <string>

#include "PictureConversion.h"
#include "TheoraStreamDecoder.h"
#include "theoraplayer/TheoraException.h"
#include "theoraplayer/TheoraVideoManager.h"

namespace {

// Keeps a time within float range: a value above FLT_MAX becomes FLT_MAX.
float ClampedTime(double seconds) {
    return static_cast<float>(std::min<double>(seconds, FLT_MAX));
}

// Sound is handed over in pieces whose size fits an int.
const size_t kMaxSoundPiece = size_t(1) << 20;

}  // namespace

// Throws when the decoder rejects the data, when the picture exceeds largestSide or when one frame
// exceeds kFrameQueueBytes. The pool holds precachedFrames buffers, at least one and no more than
// fit the budget, so precachedFrames 0 gives one slot.
TheoraVideoClip::TheoraVideoClip(TheoraVideoManager& manager,
                                 std::unique_ptr<TheoraDataSource> source, int precachedFrames,
                                 int largestSide, TheoraAudioInterfaceFactory* audioFactory)
    : _manager(manager), _source(std::move(source)) {
    _decoder.reset(new TheoraStreamDecoder(*_source));
    // Decoder warnings only describe a dropped sound track; they are logged and construction goes
    // on.
    for (const std::string& warning : _decoder->warnings()) {
        _manager.logMessage(_source->repr() + ": " + warning);
    }
    const th_info& info = _decoder->info();
    _width = static_cast<int>(info.pic_width);
    _height = static_cast<int>(info.pic_height);
    if (_width > largestSide || _height > largestSide) {
        throw TheoraException("Video picture of " + std::to_string(_width) + " x " +
                              std::to_string(_height) +
                              " pixels is larger than the largest texture, " +
                              std::to_string(largestSide) + " pixels on a side.");
    }
    const size_t frameBytes = static_cast<size_t>(_width) * _height * 4;
    if (frameBytes > kFrameQueueBytes) {
        throw TheoraException("Video picture of " + std::to_string(_width) + " x " +
                              std::to_string(_height) + " pixels does not fit the " +
                              std::to_string(kFrameQueueBytes >> 20) + " MiB frame queue.");
    }
    const size_t fitting = kFrameQueueBytes / frameBytes;
    const size_t slots = std::min<size_t>(std::max(1, precachedFrames), fitting);
    for (size_t i = 0; i < slots; ++i) {
        _frames.emplace_back(new TheoraVideoFrame(_width, _height));
        _free.push_back(_frames.back().get());
    }
    if (_decoder->hasSound() && audioFactory) {
        _audioInterface.reset(
            audioFactory->createInstance(this, _decoder->soundChannels(), _decoder->soundRate()));
    }
    // Without an interface to take it, the sound track is not decoded at all.
    _decoder->setDecodeSound(_audioInterface != nullptr);
}

TheoraVideoClip::~TheoraVideoClip() = default;

// A null timer switches back to the clip's own timer.
void TheoraVideoClip::setTimer(TheoraTimer* timer) {
    _timer = timer ? timer : &_ownTimer;
}

void TheoraVideoClip::pause() {
    _timer->pause();
}

void TheoraVideoClip::play() {
    _timer->play();
}

bool TheoraVideoClip::isPaused() {
    return _timer->isPaused();
}

// Example: with _displayPass 2, a pass-1 frame is due at any time, while a pass-2 frame is due
// once its start time is reached.
bool TheoraVideoClip::isDue(const TheoraVideoFrame& frame, float now) const {
    return frame._pass < _displayPass || (frame._pass == _displayPass && frame._time <= now);
}

// Returns the newest due frame without removing it; older due frames go back to the pool. Example:
// ready frames at 0.0, 0.033 and 0.066 with now at 0.05 drop the first and return the second,
// which stays at the front until popFrame.
TheoraVideoFrame* TheoraVideoClip::getNextFrame() {
    const float now = _timer->getTime();
    bool dropped = false;
    TheoraVideoFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_ready.empty() || !isDue(*_ready.front(), now)) {
            return nullptr;
        }
        while (_ready.size() > 1 && isDue(*_ready[1], now)) {
            _free.push_back(_ready.front());
            _ready.pop_front();
            dropped = true;
        }
        frame = _ready.front();
    }
    // Freed slots give the workers room to decode, so they are woken once the queue lock is
    // released.
    if (dropped) {
        _manager.notifyWork();
    }
    return frame;
}

void TheoraVideoClip::popFrame() {
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_ready.empty()) {
            return;
        }
        _free.push_back(_ready.front());
        _ready.pop_front();
    }
    _manager.notifyWork();
}

// Not done while a pass is pending, the stream has not ended, sound packets wait or decoded frames
// remain untaken.
bool TheoraVideoClip::isDone() {
    if (_autoRestart) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_manager._workLock);
        if (!_streamEnded || _passStart >= 0 || _soundQueued) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(_queueLock);
    return _ready.empty();
}

// _held keeps workers from picking the clip while it waits for a running step to finish; then the
// pass starts over at 0, the next planStep rewinds the decoder, and undelivered frames and sound
// are dropped.
void TheoraVideoClip::restart() {
    {
        std::unique_lock<std::mutex> lock(_manager._workLock);
        _held = true;
        _manager._workChanged.wait(lock, [this] { return !_busy; });
        _held = false;
        _passStart = 0;
        _streamEnded = false;
        _clockPass = 0;
        _clockTime = 0.0;
        std::lock_guard<std::mutex> queue(_queueLock);
        while (!_ready.empty()) {
            _free.push_back(_ready.front());
            _ready.pop_front();
        }
        _sound.clear();
    }
    // Only the main thread writes _displayPass; publishClock hands it to the workers.
    _displayPass = 0;
    _manager.notifyWork();
    _timer->seek(0.0f);
}

// The timer moves first, wrapAtEnd may bring it back into the pass, and only then are the clock
// and sound passed on.
void TheoraVideoClip::update(float timeStep) {
    _timer->update(timeStep);
    if (_autoRestart) {
        wrapAtEnd();
    }
    publishClock();
    deliverSound();
}

// Example: a 10 s stream at time 23.5 gives 2 passes, the timer seeks to 3.5 and _displayPass
// grows by 2; the added count is capped at 1e12.
void TheoraVideoClip::wrapAtEnd() {
    float duration;
    {
        std::lock_guard<std::mutex> lock(_manager._workLock);
        duration = _duration;
    }
    // Once the stream's length is known the timer goes round it; frames of the next
    // pass are due by the time within that pass.
    if (duration > 0.0f) {
        const float time = _timer->getTime();
        if (std::isfinite(time) && time >= duration) {
            const double passes = std::floor(static_cast<double>(time) / duration);
            _timer->seek(static_cast<float>(time - passes * duration));
            _displayPass += static_cast<int64_t>(std::min(passes, 1e12));
        }
    }
    bool begin = false;
    {
        std::lock_guard<std::mutex> lock(_manager._workLock);
        // A pass that found no frame is not repeated: the data has none to show. The
        // next pass rewinds the data, so it waits for the sound of this one.
        if (_streamEnded && _passStart < 0 && _passHadFrames && !_soundQueued) {
            // The next pass follows the last decoded one, or starts at the shown one if the timer
            // has already moved past it.
            _passStart = std::max(_pass + 1, _displayPass);
            _streamEnded = false;
            begin = true;
        }
    }
    if (begin) {
        _manager.notifyWork();
    }
}

// Publishes the time and the shown pass for the workers' soundUntil, and wakes them if sound is
// now wanted.
void TheoraVideoClip::publishClock() {
    const double time = _timer->getTime();
    bool wake;
    {
        std::lock_guard<std::mutex> lock(_manager._workLock);
        _clockPass = _displayPass;
        _clockTime = time;
        wake = wantsSound();
    }
    if (wake) {
        _manager.notifyWork();
    }
}

void TheoraVideoClip::deliverSound() {
    if (!_audioInterface) {
        return;
    }
    // The pending sound is swapped out under the lock so the audio interface is called without
    // holding it.
    std::vector<float> sound;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        sound.swap(_sound);
    }
    const size_t channels = static_cast<size_t>(std::max(1, _audioInterface->getNumChannels()));
    // Pieces are whole frames: with 3 channels a piece is 1048575 samples, the largest multiple of
    // 3 not above 2^20.
    const size_t piece = kMaxSoundPiece / channels * channels;
    for (size_t done = 0; done < sound.size(); done += piece) {
        const size_t count = std::min(piece, sound.size() - done);
        _audioInterface->insertData(sound.data() + done, static_cast<int>(count));
    }
}

// Runs under _workLock from pickClip; readyFrames lets the manager favour the clip with the fewest
// frames waiting.
bool TheoraVideoClip::wantsDecoding(size_t& readyFrames) {
    if (_busy || _held) {
        return false;
    }
    const bool pictures = !_streamEnded || _passStart >= 0;
    std::lock_guard<std::mutex> lock(_queueLock);
    readyFrames = _ready.size();
    return (pictures && !_free.empty()) || wantsSound();
}

// Example: shown pass 2 at 9 s while pass 3 of a 10 s stream is decoded gives a limit of 9 +
// kSoundLead - 10 seconds into pass 3.
double TheoraVideoClip::soundUntil() const {
    // A pass decoded ahead of the one shown starts where the shown one ends.
    return _clockTime + kSoundLead - static_cast<double>(_pass - _clockPass) * _duration;
}

// No sound is wanted while a new pass is pending, since its rewind discards the queued packets.
bool TheoraVideoClip::wantsSound() const {
    return _soundQueued && _passStart < 0 && _soundTime < soundUntil();
}

// Takes over a pending pass start and resets the per-pass state under the lock, and copies what
// decodeStep needs so it can run unlocked.
TheoraVideoClip::StepPlan TheoraVideoClip::planStep() {
    StepPlan plan;
    plan.passStart = _passStart;
    if (_passStart >= 0) {
        _pass = _passStart;
        _passStart = -1;
        _passHadFrames = false;
        _soundQueued = false;
        _soundTime = 0.0;
    }
    plan.picture = !_streamEnded;
    plan.soundUntil = soundUntil();
    return plan;
}

// A slot is taken only when pictures are still wanted; without one just queued sound is decoded.
// The slot ends in _ready if it holds a picture and in _free otherwise.
TheoraVideoClip::StepResult TheoraVideoClip::decodeStep(const StepPlan& plan) {
    if (plan.passStart >= 0) {
        _decoder->rewind();
        _decodedPass = plan.passStart;
        _passEndTime = 0.0f;
    }
    TheoraVideoFrame* slot = nullptr;
    if (plan.picture) {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (!_free.empty()) {
            slot = _free.back();
            _free.pop_back();
        }
    }
    std::vector<float> sound;
    StepResult result;
    if (slot) {
        decodePicture(slot, plan.soundUntil, sound, result);
    } else {
        _decoder->decodeSound(sound, plan.soundUntil);
    }
    result.soundQueued = _decoder->hasQueuedSound();
    result.soundTime = _decoder->soundTime();
    std::lock_guard<std::mutex> lock(_queueLock);
    if (slot) {
        if (result.decodedFrame) {
            _ready.push_back(slot);
        } else {
            _free.push_back(slot);
        }
    }
    _sound.insert(_sound.end(), sound.begin(), sound.end());
    return result;
}

void TheoraVideoClip::decodePicture(TheoraVideoFrame* slot, double soundUntil,
                                    std::vector<float>& sound, StepResult& result) {
    th_ycbcr_buffer picture;
    int64_t number = 0;
    result.decodedFrame = _decoder->decodePicture(picture, number, sound, soundUntil);
    if (result.decodedFrame && !slot->_pixels) {
        // A slot gets its pixels when first decoded into; without memory for them the
        // clip has nothing more to show.
        slot->_pixels.reset(
            new (std::nothrow) unsigned char[static_cast<size_t>(_width) * _height * 4]);
        result.decodedFrame = slot->_pixels != nullptr;
    }
    // Any failure, including no memory for pixels, ends the stream for this pass.
    result.streamEnded = !result.decodedFrame;
    if (result.decodedFrame) {
        ConvertPicture(picture, _decoder->info(), slot->_pixels.get());
        const double start = _decoder->frameTime(number);
        slot->_time = ClampedTime(start);
        slot->_pass = _decodedPass;
        const double frameLength = _decoder->frameTime(1);
        // The pass length is the latest frame end seen: at 30 fps frame 299 starts at 9.967 s and
        // ends at 10.0 s.
        _passEndTime = std::max(_passEndTime, ClampedTime(start + frameLength));
    }
}

// Runs under _workLock; _duration changes only at the end of a pass that produced frames, so an
// empty pass keeps the previous length.
void TheoraVideoClip::finishStep(const StepResult& result) {
    _soundQueued = result.soundQueued;
    _soundTime = result.soundTime;
    if (result.decodedFrame) {
        _passHadFrames = true;
    }
    if (result.streamEnded) {
        _streamEnded = true;
        if (_passHadFrames) {
            _duration = _passEndTime;
        }
    }
}
