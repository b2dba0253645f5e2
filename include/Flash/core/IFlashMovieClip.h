// IFlashMovieClip: a sprite with a timeline of frames, and IPlaybackOperation, the
// hook a movie clip tells of its frame changes and asks before it wraps.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Main thread only. Depends on IFlashDisplayObject.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/core/IFlashDisplayObject.h"

class IPlaybackOperation;

class IFlashMovieClip : public IFlashSprite {
public:
    static constexpr int32_t kInterfaceId = 5;

    virtual void rewind() = 0;
    virtual float getFrameRate() = 0;
    // These four answer the current frame afterwards.
    virtual int nextFrame() = 0;
    virtual int prevFrame() = 0;
    virtual int gotoFrame(int frame) = 0;
    virtual int gotoLabel(const std::string& label) = 0;
    virtual int getCurrentFrame() = 0;
    virtual void setPlayback(bool playing) = 0;
    virtual void setLooping(bool looping) = 0;
    virtual void setLoop(int start, int end) = 0;
    virtual int resolveLabelFrame(const std::string& label) = 0;
    // The clip keeps the pointer without counting it (null: none).
    virtual void setPlaybackOperation(IPlaybackOperation* operation) = 0;
    virtual int countFrames() = 0;

protected:
    ~IFlashMovieClip() = default;
};

// Not counted: whoever sets it on a clip keeps it alive while it is set.
class IPlaybackOperation {
public:
    // Told after the clip moved to another frame.
    virtual void frameChanged(IFlashMovieClip* clip, int frame) = 0;
    // Asked when playback passes the last (or first) frame; false stops the step.
    virtual bool onWrap(IFlashMovieClip* clip) = 0;
    // Told after the wrap.
    virtual void afterWrap(IFlashMovieClip* clip) = 0;

protected:
    ~IPlaybackOperation() = default;
};
