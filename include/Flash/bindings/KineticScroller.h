// KineticScroller: one axis of a scrolling container. It turns touch positions
// into a scroll offset frame by frame: a drag moves the offset against the
// finger, a release lets it glide and slow down towards the cruise speed, an
// offset past its limits springs back, optional magnet points make it stop at
// fixed offsets, and scrollBy drags it along an in-sine curve as if a finger did.
//
// Lives inside its container; not counted. A step of 0 (or any step that is not
// positive) changes nothing, so a drag goes on at the next step.
// Main thread only. Depends on the easing curves.
#pragma once

#include <vector>

class KineticScroller {
public:
    void touchDown(float p);
    void touchMoveTo(float p);
    void touchUp(float p);
    void hold() { _hold = true; }
    void unhold() { _hold = false; }
    // Both overscroll distances.
    void setOverscroll(int distance);
    void startConstantMotion(float target, float step);
    void stopConstantMotion() { _constantMotion = false; }
    // Moves the offset by −distance over 1 / speed seconds on the in-sine curve,
    // then lets it glide.
    void scrollBy(float distance, float speed);
    void update(float dt);

    float getPosition() const { return _position; }
    void setPosition(float position) { _position = position; }
    float getVelocity() const { return _velocity; }
    void setVelocity(float velocity) { _velocity = velocity; }
    float getMinimum() const { return _minimum; }
    float getMaximum() const { return _maximum; }
    void setLimits(float minimum, float maximum) {
        _minimum = minimum;
        _maximum = maximum;
    }
    float getMaxVelocity() const { return _maxVelocity; }
    void setMaxVelocity(float velocity) { _maxVelocity = velocity; }
    void setCruiseSpeed(float speed) { _cruiseSpeed = speed; }
    float getCruiseSpeed() const { return _cruiseSpeed; }
    void addMagnetPoint(float point) { _magnetPoints.push_back(point); }
    const std::vector<float>& getMagnetPoints() const { return _magnetPoints; }
    bool isAnimating() const { return _animating; }
    bool isDragging() const { return _dragging; }
    bool isHeld() const { return _hold; }
    float getOverscrollLow() const { return _overscrollLow; }
    float getOverscrollHigh() const { return _overscrollHigh; }

    float dragThreshold = 30.0f;
    float deceleration1 = 750.0f;
    float deceleration2 = 15000.0f;

private:
    // The step's free motion when neither held nor dragged.
    void releasedMotion(float dt);
    float nearestMagnet() const;
    float nextMagnetAhead() const;

    float _overscrollLow = 50.0f;
    float _overscrollHigh = 50.0f;
    float _spring = 5.0f;
    float _minBounceSpeed = 100.0f;
    float _maxVelocity = 500.0f;
    float _magnetSpeed = 300.0f;
    float _cruiseSpeed = 0.0f;
    float _overscrollBrake = 5000.0f;
    float _constantTarget = 50.0f;
    float _constantStep = 2.0f;
    float _minimum = 0.0f;
    float _maximum = 0.0f;
    std::vector<float> _magnetPoints;
    float _position = 0.0f;
    float _velocity = 0.0f;
    bool _dragging = false;
    bool _pressed = false;
    bool _released = false;
    bool _hold = false;
    bool _settled = true;
    float _touchStart = 0.0f;
    float _touchPosition = 0.0f;
    float _previousTouchPosition = 0.0f;
    std::vector<float> _samples;
    bool _animating = false;
    float _animationStart = 0.0f;
    float _animationDistance = 0.0f;
    float _animationSpeed = 1.0f;
    float _animationProgress = 0.0f;
    bool _constantMotion = false;
};
