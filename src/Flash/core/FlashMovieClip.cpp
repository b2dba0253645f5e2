/*
 * A movie clip driven by a timeline. Its decoder moves between frames by calling back into the
 * timeline methods, which rebuild the display list from timeline children; _timeline holds every
 * child the timeline owns, whether it is on the list or not. advance turns elapsed time into frame
 * steps at ClipFrameRate and updates children for the time between steps. nextFrame and prevFrame
 * handle looping, where _operation may refuse a wrap and is told of wraps and frame changes.
 * _active adds one to the updatable count while the clip itself needs updates.
 */
#include "Flash/core/FlashMovieClip.h"

#include <algorithm>
#include <cmath>

// Explicit instantiations compile these templates for the movie-clip types in this file.
template class FlashDisplayObject<IFlashMovieClip>;
template class FlashDisplayObjectContainer<IFlashMovieClip>;
template class CPrototype<FlashMovieClip>;

FlashMovieClip::FlashMovieClip(const FlashMovieClip& source)
    : IPrototype(),
      Container(source),
      _currentFrame(source._currentFrame),
      _playing(source._playing),
      _active(source._active),
      _looping(source._looping),
      _loopStart(source._loopStart),
      _loopEnd(source._loopEnd),
      _accumulated(source._accumulated),
      _operation(source._operation),
      _decoder(source._decoder) {
    // The container part counted the copied children; an active clip counts itself
    // too, as updateActiveState does.
    if (_active) {
        addUpdatableCount(1);
    }
    // Timeline entries are remapped: an entry on the source's list becomes the copy's child at the
    // same index. Other entries are cloned through their prototype and parented to the copy but
    // kept off its list. An entry with no prototype becomes empty.
    const std::vector<IFlashDisplayObject*>& sourceList = source.childList();
    const std::vector<IFlashDisplayObject*>& list = childList();
    _timeline.reserve(source._timeline.size());
    for (IFlashDisplayObject* entry : source._timeline) {
        if (entry == nullptr) {
            _timeline.push_back(nullptr);
            continue;
        }
        const auto found = std::find(sourceList.begin(), sourceList.end(), entry);
        const size_t place = static_cast<size_t>(found - sourceList.begin());
        if (found != sourceList.end() && place < list.size()) {
            _timeline.push_back(list[place]);
            continue;
        }
        IPrototype* prototype = entry->asPrototype();
        if (prototype == nullptr) {
            _timeline.push_back(nullptr);
            continue;
        }
        IFlashDisplayObject* copy = prototype->createInstance()->asDisplayObject();
        copy->setParent(this);
        _timeline.push_back(copy);
    }
}

FlashMovieClip::~FlashMovieClip() = default;

// Nested clips on the timeline rewind too, including those that are off the display list.
void FlashMovieClip::rewind() {
    gotoFrame(0);
    _accumulated = 0.0f;
    for (IFlashDisplayObject* entry : _timeline) {
        if (entry != nullptr) {
            if (IFlashMovieClip* clip = entry->asMovieClip()) {
                clip->rewind();
            }
        }
    }
}

int FlashMovieClip::nextFrame() {
    // The root keeps the clip alive while _operation's callbacks run.
    FlashMarkSweep::StackRoot root(self());
    // Example: a non-looping clip of 10 frames at frame 9 stays put and only tells onWrap. With a
    // loop from 2 to 5, frame 5 steps to 6, which is past 5, so an onWrap that returns true sends
    // it to 2 and then calls afterWrap.
    const int last = _looping ? _loopEnd : countFrames() - 1;
    const int first = _looping ? _loopStart : 0;
    if (_looping || _currentFrame != last) {
        int next = _currentFrame + 1;
        bool wrapped = false;
        if (next > last) {
            if (_operation != nullptr && !_operation->onWrap(this)) {
                return _currentFrame;
            }
            next = first;
            wrapped = _operation != nullptr;
        }
        seekWhileRooted(next);
        if (wrapped && _operation != nullptr) {
            _operation->afterWrap(this);
        }
    } else if (_operation != nullptr) {
        _operation->onWrap(this);
    }
    return _currentFrame;
}

int FlashMovieClip::prevFrame() {
    FlashMarkSweep::StackRoot root(self());
    const int last = _looping ? _loopEnd : countFrames() - 1;
    const int first = _looping ? _loopStart : 0;
    if (_looping || _currentFrame != first) {
        int prev = _currentFrame - 1;
        bool wrapped = false;
        if (prev < first) {
            if (_operation != nullptr && !_operation->onWrap(this)) {
                return _currentFrame;
            }
            prev = last;
            wrapped = _operation != nullptr;
        }
        seekWhileRooted(prev);
        if (wrapped && _operation != nullptr) {
            _operation->afterWrap(this);
        }
    } else if (_operation != nullptr) {
        _operation->onWrap(this);
    }
    return _currentFrame;
}

int FlashMovieClip::gotoFrame(int frame) {
    // The frame is clamped to [0, count - 1], and a clip with no frames gives 0. A target outside
    // the loop range turns looping off.
    frame = std::max(0, std::min(frame, countFrames() - 1));
    if (_looping && (frame < _loopStart || frame > _loopEnd)) {
        setLooping(false);
    }
    return seekTo(frame);
}

int FlashMovieClip::gotoLabel(const std::string& label) {
    FlashMarkSweep::StackRoot root(self());
    if (_decoder == nullptr) {
        return _currentFrame;
    }
    const int frame = _decoder->getLabelFrame(label);
    // Unlike seekWhileRooted, this reports frameChanged whatever seekFrame returns, even when the
    // frame is unchanged.
    _decoder->seekFrame(_currentFrame, frame, *this);
    if (_operation != nullptr) {
        _operation->frameChanged(this, _currentFrame);
    }
    return _currentFrame;
}

void FlashMovieClip::setPlayback(bool playing) {
    if (playing != _playing) {
        _playing = playing;
        updateActiveState();
    }
}

void FlashMovieClip::setLooping(bool looping) {
    _looping = looping;
    updateActiveState();
}

void FlashMovieClip::setLoop(int start, int end) {
    _loopStart = start;
    _loopEnd = end;
    if (_currentFrame < start || _currentFrame > end) {
        // A negative update rate plays backwards, so it enters the loop at its end.
        seekTo(getUpdateRate() < 0.0f ? end : start);
    }
    updateActiveState();
}

int FlashMovieClip::resolveLabelFrame(const std::string& label) {
    return _decoder != nullptr ? _decoder->getLabelFrame(label) : 0;
}

int FlashMovieClip::countFrames() {
    return _decoder != nullptr ? _decoder->getFrameCount() : 0;
}

bool FlashMovieClip::hitTest(float x, float y, IHitTestDelegate* delegate) {
    return getVisible() && Container::hitTest(x, y, delegate);
}

IFlashDisplayObject* FlashMovieClip::removeChildAt(int index) {
    if (IFlashDisplayObject* child = getChildAt(index)) {
        forgetTimelineChild(child);
    }
    return Container::removeChildAt(index);
}

IFlashDisplayObject* FlashMovieClip::removeChild(IFlashDisplayObject* child) {
    // A child that is off the display list may still be one of the timeline's children, which is
    // why it is forgotten here too.
    const int index = getChildIndex(child);
    if (index < 0) {
        forgetTimelineChild(child);
        // Nothing holds it here any more: were it left the clip's child, the
        // collector would free it while the clip's count still held its part.
        if (child != nullptr && child->getParent() == static_cast<IFlashSprite*>(this)) {
            child->setParent(nullptr);
        }
        return nullptr;
    }
    return removeChildAt(index);
}

void FlashMovieClip::forgetTimelineChild(IFlashDisplayObject* child) {
    std::replace(_timeline.begin(), _timeline.end(), child,
                 static_cast<IFlashDisplayObject*>(nullptr));
}

void FlashMovieClip::markChildren() {
    Container::markChildren();
    for (IFlashDisplayObject* entry : _timeline) {
        if (entry != nullptr) {
            FlashMarkSweep::writeBarrier(entry);
        }
    }
}

void FlashMovieClip::advance(FlashUpdateQueue& queue, float dt) {
    FlashMarkSweep::StackRoot root(self());
    if (!(_playing && _active)) {
        if (getUpdatableCount() != 0) {
            updateChildren(queue, dt);
        }
        return;
    }
    // Worked example in periods: 0.3 carried plus a dt of 1.5 gives 1.8. The children get 0.7, the
    // clip steps once, and the remaining 0.8 goes to the children, so they receive the whole dt of
    // 1.5.
    const float period = 1.0f / ClipFrameRate;
    float before = _accumulated;
    _accumulated += dt;
    // fabs lets a negative dt, which plays backwards, stay within one frame the same way.
    if (std::fabs(_accumulated) < period) {
        updateChildren(queue, dt);
        return;
    }
    // Counted: subtracting a period no longer changes a large enough float, and
    // an infinite one never.
    int frames = 0;
    while (_accumulated >= period && frames < kMaxClipFramesPerPass) {
        // The first slice is what was left of the current frame; each later slice is a whole
        // period.
        if (getUpdatableCount() != 0 && period - before != 0.0f) {
            updateChildren(queue, period - before);
        }
        _accumulated -= period;
        nextFrame();
        before = 0.0f;
        ++frames;
    }
    while (_accumulated <= -period && frames < kMaxClipFramesPerPass) {
        if (getUpdatableCount() != 0 && -period - before != 0.0f) {
            updateChildren(queue, -period - before);
        }
        _accumulated += period;
        prevFrame();
        before = 0.0f;
        ++frames;
    }
    // A NaN fails every comparison and lands here, as does time left over when the cap is reached.
    // fmod keeps the remainder's sign.
    if (!(std::fabs(_accumulated) < period)) {
        // The cap was reached, or the time is not a number.
        _accumulated = std::isfinite(_accumulated) ? std::fmod(_accumulated, period) : 0.0f;
    }
    if (_accumulated != 0.0f) {
        updateChildren(queue, _accumulated);
    }
    // A callback during the steps may have stopped playback; the leftover time is then dropped.
    if (!_playing) {
        _accumulated = 0.0f;
    }
}

// seekTo adds the root itself; seekWhileRooted is for callers that already hold one.
int FlashMovieClip::seekTo(int frame) {
    FlashMarkSweep::StackRoot root(self());
    return seekWhileRooted(frame);
}

int FlashMovieClip::seekWhileRooted(int frame) {
    if (_decoder != nullptr && frame != _currentFrame) {
        // frameChanged is sent only when the decoder reports that it moved.
        if (_decoder->seekFrame(_currentFrame, frame, *this) && _operation != nullptr) {
            _operation->frameChanged(this, _currentFrame);
        }
    }
    return _currentFrame;
}

// A new decoder seeks to frame 0, and the loop range is reset to cover the whole clip.
void FlashMovieClip::setDecoder(IMovieClipDecoder* decoder) {
    _decoder = decoder;
    if (_decoder != nullptr) {
        _decoder->seekFrame(_currentFrame, 0, *this);
        _loopStart = 0;
        _loopEnd = _decoder->getFrameCount() - 1;
    }
    updateActiveState();
}

void FlashMovieClip::updateActiveState() {
    // A one-frame clip, or a loop range of a single frame, never needs advancing.
    const bool active = _playing && countFrames() != 1 && (!_looping || _loopStart < _loopEnd);
    if (active != _active) {
        _active = active;
        // The count changes only when the state changes, so it holds at most one unit for the clip
        // itself.
        addUpdatableCount(active ? 1 : -1);
    }
}

void FlashMovieClip::updateChildren(FlashUpdateQueue& queue, float t) {
    std::vector<IFlashDisplayObject*>& list = childList();
    // Empty entries left by frame commands are skipped. Each child's time is scaled by its own
    // rate: a rate of -1 passes -t, and a rate of 0 skips the child.
    for (size_t i = 0; i < list.size(); ++i) {
        IFlashDisplayObject* child = list[i];
        if (child == nullptr) {
            continue;
        }
        const float rate = child->getUpdateRate();
        if (rate != 0.0f) {
            child->collectUpdates(queue, rate * t);
        }
    }
}

void FlashMovieClip::setTimelineLook(IFlashDisplayObject* object, uint8_t red, uint8_t green,
                                     uint8_t blue, float alpha, const FlashMatrix& matrix) {
    // Alpha times 255, truncated and cut to 8 bits; a value no integer holds
    // (hostile data) counts as 0.
    const float scaled = alpha * 255.0f;
    // Example: alpha 0.5 gives 127.5, which becomes 127. Alpha 1.5 gives 382, and 382 & 0xFF is
    // 126.
    const int64_t whole = std::isfinite(scaled) && std::fabs(scaled) < 2147483648.0f
                              ? static_cast<int64_t>(scaled)
                              : 0;
    object->setColor(Color(red, green, blue, static_cast<uint8_t>(whole & 0xFF)));
    object->setMatrix(matrix);
}

void FlashMovieClip::timelineClear() {
    // This clears only the display list; the objects stay in _timeline for later frames to place
    // again.
    childList().clear();
}

void FlashMovieClip::timelinePlace(uint32_t child, uint8_t red, uint8_t green, uint8_t blue,
                                   float alpha, const FlashMatrix& matrix) {
    IFlashDisplayObject* object = timelineChild(child);
    if (object == nullptr) {
        return;
    }
    setTimelineLook(object, red, green, blue, alpha, matrix);
    childList().push_back(object);
}

void FlashMovieClip::timelineInsert(uint32_t child, uint32_t depth, uint8_t red, uint8_t green,
                                    uint8_t blue, float alpha, const FlashMatrix& matrix) {
    IFlashDisplayObject* object = timelineChild(child);
    if (object == nullptr) {
        return;
    }
    setTimelineLook(object, red, green, blue, alpha, matrix);
    std::vector<IFlashDisplayObject*>& list = childList();
    // Depth counts the non-empty entries before the slot. For [A, empty, B] at depth 1, X fills
    // the empty slot, giving [A, X, B]. For [A, B] at depth 0, the entries shift, giving [X, A,
    // B]. A depth past the count appends.
    uint32_t before = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (before == depth) {
            // The carried entry displaces the next until an empty entry takes it.
            IFlashDisplayObject* carried = object;
            for (size_t j = i; j < list.size() && carried != nullptr; ++j) {
                std::swap(list[j], carried);
            }
            if (carried != nullptr) {
                list.push_back(carried);
            }
            return;
        }
        if (list[i] != nullptr) {
            ++before;
        }
    }
    list.push_back(object);
}

void FlashMovieClip::timelineRemove(uint32_t child, uint32_t depth) {
    IFlashDisplayObject* object = timelineChild(child);
    std::vector<IFlashDisplayObject*>& list = childList();
    if (object == nullptr || list.empty()) {
        return;
    }
    // A depth past the end is clamped to the last slot. The search then goes outward from it,
    // checking after before before, and only the first match is emptied.
    const size_t d = std::min<size_t>(depth, list.size() - 1);
    if (list[d] == object) {
        list[d] = nullptr;
        return;
    }
    // The loop runs until it has passed both ends of the list.
    for (size_t k = 1; d + k < list.size() || k <= d; ++k) {
        if (d + k < list.size() && list[d + k] == object) {
            list[d + k] = nullptr;
            return;
        }
        if (k <= d && list[d - k] == object) {
            list[d - k] = nullptr;
            return;
        }
    }
}

void FlashMovieClip::timelineCompact() {
    std::vector<IFlashDisplayObject*>& list = childList();
    // Compaction drops the empty entries, so later depths count only real children.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void FlashMovieClip::timelineMove(uint32_t a, uint32_t b) {
    std::vector<IFlashDisplayObject*>& list = childList();
    const size_t lo = std::min(a, b);
    if (a == b || lo >= list.size()) {
        return;
    }
    const size_t hi = std::min<size_t>(std::max(a, b), list.size() - 1);
    if (a <= b) {
        // Moving forward carries the entry at lo to hi: [A, B, C, D] with (0, 2) gives [B, C, A,
        // D]. Moving backward carries hi to lo: (2, 0) gives [C, A, B, D]. A hi past the end is
        // clamped to the last slot.
        std::rotate(list.begin() + lo, list.begin() + lo + 1, list.begin() + hi + 1);
    } else {
        std::rotate(list.begin() + lo, list.begin() + hi, list.begin() + hi + 1);
    }
}

void FlashMovieClip::timelineSetAlpha(uint32_t child, uint8_t alpha) {
    if (IFlashDisplayObject* object = timelineChild(child)) {
        // Only alpha changes; the red, green and blue channels are kept.
        Color color = object->getColor();
        color.alpha = alpha;
        object->setColor(color);
    }
}

void FlashMovieClip::timelineSetRgb(uint32_t child, uint8_t red, uint8_t green, uint8_t blue) {
    if (IFlashDisplayObject* object = timelineChild(child)) {
        // The current alpha is kept while red, green and blue are replaced.
        object->setColor(Color(red, green, blue, object->getColor().alpha));
    }
}
