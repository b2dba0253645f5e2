// IMovieClipDecoder: the frames of one movie-clip symbol, replayed into any clip
// made from it through the clip's frame-command interface (FlashMovieClip). One
// decoder serves every clip of its symbol and keeps no per-clip state: the clip
// passes its current frame in.
//
// Decoders live by reference count (CGCRef<...>); they are not collected objects.
// The virtual operations are declared in their fixed slot order: do not reorder.
// Main thread only. Depends on IGCRef.
#pragma once

#include <string>

#include "Flash/core/IGCRef.h"

class FlashMovieClip;

class IMovieClipDecoder : public IGCRef {
public:
    virtual int getFrameCount() = 0;
    // Brings the clip from current to target and stores target in current. False
    // (nothing changed) when target is not a frame of the clip.
    virtual bool seekFrame(int& current, int target, FlashMovieClip& clip) = 0;
    // The label's frame; an unknown label gives 0 and is remembered with frame 0.
    virtual int getLabelFrame(const std::string& label) = 0;

protected:
    ~IMovieClipDecoder() = default;
};
