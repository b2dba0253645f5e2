// FlashMovieClip: the timeline container. Its display list is rearranged frame by
// frame by a clip decoder (IMovieClipDecoder) from the children its symbol lists,
// kept in the child table by child number. It advances by itself at ClipFrameRate
// while it plays, loops over a frame range and lets a playback operation veto or
// observe wrapping. The live object is CPrototype<FlashMovieClip>.
//
// The frame commands (timeline*) write the display list directly: no setParent, no
// events, and between a remove and the following compaction the list may hold null
// entries. A command naming a child number whose entry is missing or null does
// nothing. Children the clip hands time to receive exactly the step it received,
// cut at frame boundaries.
// Main thread only. Depends on FlashDisplayObjectContainer, IMovieClipDecoder and
// the object model.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObjectContainer.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IMovieClipDecoder.h"

// Frames per second of every clip; files carry no rate.
constexpr float ClipFrameRate = 35.0f;

// The most frames a clip steps in one time pass. A 60 Hz frame at the highest
// update rate (FlashDisplayTree::kMaxUpdateRate) makes 583 frames; at rate 1 a
// frame would have to last 28 seconds to reach the cap. Time beyond it is
// dropped, so a huge or infinite step never keeps the pass going.
constexpr int kMaxClipFramesPerPass = 1000;

class FlashMovieClip : public IPrototype, public FlashDisplayObjectContainer<IFlashMovieClip> {
    using Container = FlashDisplayObjectContainer<IFlashMovieClip>;

public:
    // Prototype, movie clip, sprite, display object.
    static constexpr int32_t kInterfaceIds[] = {
        IPrototype::kInterfaceId, IFlashMovieClip::kInterfaceId, IFlashSprite::kInterfaceId,
        IFlashDisplayObject::kInterfaceId, 0};

    FlashMovieClip() = default;
    // Copies the clip state, shares the decoder and rebuilds the child table: an
    // entry on the source's display list maps to the copy's child at the same
    // place; one off it is cloned afresh and attached to the copy.
    FlashMovieClip(const FlashMovieClip& source);
    ~FlashMovieClip() override;

    // IFlashMovieClip
    void rewind() override;
    float getFrameRate() override { return ClipFrameRate; }
    int nextFrame() override;
    int prevFrame() override;
    int gotoFrame(int frame) override;
    int gotoLabel(const std::string& label) override;
    int getCurrentFrame() override { return _currentFrame; }
    void setPlayback(bool playing) override;
    void setLooping(bool looping) override;
    void setLoop(int start, int end) override;
    int resolveLabelFrame(const std::string& label) override;
    void setPlaybackOperation(IPlaybackOperation* operation) override { _operation = operation; }
    int countFrames() override;

    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    // The time pass (see advance).
    void collectUpdates(FlashUpdateQueue& queue, float dt) override { advance(queue, dt); }
    bool needsUpdate() const override { return false; }
    // Also clears the child's entries in the child table, so later frames leave it
    // out.
    IFlashDisplayObject* removeChildAt(int index) override;
    // A child of the child table that is off the display list (null is the
    // answer) leaves the table and the clip all the same, without an event: it may
    // be on its way to another parent, and a later frame must not put it back into
    // this list as well.
    IFlashDisplayObject* removeChild(IFlashDisplayObject* child) override;
    // The display list and every child-table entry stay alive with the clip.
    void markChildren() override;

    // Accumulates dt (already scaled by the update rate) and steps frames at
    // ClipFrameRate, handing the children the time cut at each frame boundary.
    // After kMaxClipFramesPerPass frames the whole frames still due are dropped
    // (their fraction is kept); a time that is not a number is dropped whole.
    void advance(FlashUpdateQueue& queue, float dt);
    // Seeks through the decoder when the frame differs; tells the operation.
    int seekTo(int frame);
    // Shows frame 0 and loops over all frames.
    void setDecoder(IMovieClipDecoder* decoder);
    IMovieClipDecoder* getDecoder() const { return _decoder.get(); }
    // Appends an entry to the child table (null keeps the number empty).
    void appendTimelineChild(IFlashDisplayObject* child) { _timeline.push_back(child); }
    const std::vector<IFlashDisplayObject*>& getTimelineChildren() const { return _timeline; }

    bool isPlaying() const { return _playing; }
    bool isActive() const { return _active; }
    bool isLooping() const { return _looping; }
    int getLoopStart() const { return _loopStart; }
    int getLoopEnd() const { return _loopEnd; }
    float getAccumulatedTime() const { return _accumulated; }

    // Frame commands.
    void timelineClear();
    void timelinePlace(uint32_t child, uint8_t red, uint8_t green, uint8_t blue, float alpha,
                       const FlashMatrix& matrix);
    void timelineInsert(uint32_t child, uint32_t depth, uint8_t red, uint8_t green, uint8_t blue,
                        float alpha, const FlashMatrix& matrix);
    void timelineRemove(uint32_t child, uint32_t depth);
    void timelineCompact();
    void timelineMove(uint32_t a, uint32_t b);
    void timelineSetAlpha(uint32_t child, uint8_t alpha);
    void timelineSetRgb(uint32_t child, uint8_t red, uint8_t green, uint8_t blue);
    // The matrix commands run once per child and frame: inline.
    FlashMatrix timelineGetMatrix(uint32_t child) const {
        IFlashDisplayObject* object = timelineChild(child);
        return object != nullptr ? object->getMatrix() : FlashMatrix();
    }
    void timelineSetMatrix(uint32_t child, const FlashMatrix& matrix) {
        if (IFlashDisplayObject* object = timelineChild(child)) {
            object->setMatrix(matrix);
        }
    }

private:
    IGCRef* self() { return static_cast<IFlashDisplayObject*>(this); }
    IFlashDisplayObject* timelineChild(uint32_t child) const {
        return child < _timeline.size() ? _timeline[child] : nullptr;
    }
    // Clears the child's entries in the child table.
    void forgetTimelineChild(IFlashDisplayObject* child);
    static void setTimelineLook(IFlashDisplayObject* object, uint8_t red, uint8_t green,
                                uint8_t blue, float alpha, const FlashMatrix& matrix);
    // seekTo for callers that already hold the clip as a stack root (one root per
    // frame step instead of two).
    int seekWhileRooted(int frame);
    void updateActiveState();
    void updateChildren(FlashUpdateQueue& queue, float t);

    int32_t _currentFrame = -1;
    bool _playing = true;
    bool _active = false;
    bool _looping = true;
    int32_t _loopStart = 0;
    int32_t _loopEnd = 0;
    float _accumulated = 0.0f;
    IPlaybackOperation* _operation = nullptr;
    std::vector<IFlashDisplayObject*> _timeline;
    boost::intrusive_ptr<IMovieClipDecoder> _decoder;
};

// Compiled once, in FlashMovieClip.cpp.
extern template class FlashDisplayObject<IFlashMovieClip>;
extern template class FlashDisplayObjectContainer<IFlashMovieClip>;
extern template class CPrototype<FlashMovieClip>;
