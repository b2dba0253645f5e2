// One decoded picture of a video clip, in the clip's frame queue: rows of 4-byte
// pixels (red, green, blue, then 255), top row first, stride pixels apart.
//
// A frame handed out by the clip stays unchanged until it is popped or the clip is
// restarted or destroyed; then its slot is decoded into again. The pixels are
// allocated when the worker first decodes into the slot. Depends on nothing.
#pragma once

#include <cstdint>
#include <memory>

class TheoraVideoFrame {
public:
    TheoraVideoFrame(int width, int height);

    unsigned char* getBuffer() { return _pixels.get(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // Pixels from the start of one row to the start of the next.
    int getStride() const { return _width; }

private:
    friend class TheoraVideoClip;

    std::unique_ptr<unsigned char[]> _pixels;
    int _width;
    int _height;
    // When the frame is due: the pass through the stream it belongs to (an
    // auto-restarting clip counts its passes), and the time within that pass.
    int64_t _pass = 0;
    float _time = 0.0f;
};
