/*
 * Keeps a playback time that grows by time step times speed while not paused; stop also resets it
 * to zero, and seek sets it directly.
 */
#include "theoraplayer/TheoraTimer.h"

float TheoraTimer::getTime() {
    return _time;
}

void TheoraTimer::update(float timeStep) {
    if (!_paused) {
        _time += timeStep * _speed;
    }
}

void TheoraTimer::pause() {
    _paused = true;
}

void TheoraTimer::play() {
    _paused = false;
}

bool TheoraTimer::isPaused() {
    return _paused;
}

void TheoraTimer::stop() {
    _paused = true;
    _time = 0.0f;
}

void TheoraTimer::setSpeed(float speed) {
    _speed = speed;
}

float TheoraTimer::getSpeed() {
    return _speed;
}

void TheoraTimer::seek(float time) {
    _time = time;
}
