/*
 * A frame starts with its size only; its pixels are allocated on the first decode into it.
 */
#include "theoraplayer/TheoraVideoFrame.h"

TheoraVideoFrame::TheoraVideoFrame(int width, int height) : _width(width), _height(height) {}
