/*
 * Stores the clip, channel count and sample rate for audio output.
 */
#include "theoraplayer/TheoraAudioInterface.h"

TheoraAudioInterface::TheoraAudioInterface(TheoraVideoClip* clip, int channels, int frequency)
    : _clip(clip), _channels(channels), _frequency(frequency) {}
