/*
 * One-axis scroll physics driven by touch input. touchDown, touchMoveTo and touchUp only record
 * finger positions and flags; update, called each frame with the elapsed time, turns them into
 * velocity and position. While dragging, the velocity follows the finger, with resistance inside
 * the overscroll zone. After release it starts from the mean of recent samples and releasedMotion
 * decays it, springs back from beyond the limits, stops on magnet points or runs constant motion.
 * scrollBy plays a scripted drag through the same path.
 */
#include "Flash/bindings/KineticScroller.h"

#include <algorithm>
#include <cmath>

#include "Utils/Easing.h"

// All three positions start at p, so the first update sees no movement.
void KineticScroller::touchDown(float p) {
    _touchStart = p;
    _touchPosition = p;
    _previousTouchPosition = p;
    _pressed = true;
    _hold = false;
}

void KineticScroller::touchMoveTo(float p) {
    _touchPosition = p;
    _hold = false;
}

// Only flags the release; the next update computes the release velocity and then clears pressed,
// released and dragging at its end.
void KineticScroller::touchUp(float p) {
    _touchPosition = p;
    _released = true;
}

void KineticScroller::setOverscroll(int distance) {
    _overscrollLow = static_cast<float>(distance);
    _overscrollHigh = static_cast<float>(distance);
}

// releasedMotion then changes the velocity by step each frame towards target, and it skips the
// spring-back at the limits while this is on.
void KineticScroller::startConstantMotion(float target, float step) {
    _constantTarget = target;
    _constantStep = step;
    _constantMotion = true;
    _settled = false;
}

// A simulated press at the current position: update moves the touch point along an InSine curve by
// distance, with progress growing by speed*dt, so a speed of 2 ends after about half a second. A
// threshold of 0 makes the press a drag at once; 30 is set back when the animation ends.
void KineticScroller::scrollBy(float distance, float speed) {
    _animationStart = _position;
    _animationDistance = distance;
    _animationSpeed = speed;
    _animating = true;
    dragThreshold = 0.0f;
    _touchStart = _position;
    _touchPosition = _position;
    _previousTouchPosition = _position;
    _pressed = true;
    _hold = false;
}

// front() needs at least one magnet point; the caller checks this. On a tie the earlier point
// wins.
float KineticScroller::nearestMagnet() const {
    float best = _magnetPoints.front();
    for (float p : _magnetPoints) {
        if (std::fabs(p - _position) < std::fabs(best - _position)) {
            best = p;
        }
    }
    return best;
}

// Picks the nearest point in the direction of travel; with zero velocity or no point ahead it
// returns 0.
float KineticScroller::nextMagnetAhead() const {
    bool found = false;
    float best = 0.0f;
    for (float p : _magnetPoints) {
        const bool ahead =
            (_velocity > 0.0f && _position <= p) || (_velocity < 0.0f && _position >= p);
        if (ahead && (!found || std::fabs(p - _position) < std::fabs(best - _position))) {
            best = p;
            found = true;
        }
    }
    return best;
}

void KineticScroller::releasedMotion(float dt) {
    float lo = _minimum;
    float hi = _maximum;
    // Below the magnet speed both limits collapse onto the nearest magnet, so the spring-back
    // pulls there. _settled keeps this latched until a new drag clears it.
    if (!_magnetPoints.empty() && (std::fabs(_velocity) < _magnetSpeed || _settled)) {
        _settled = true;
        lo = hi = nearestMagnet();
    }
    if (hi < _position && !_constantMotion) {
        // Past the upper limit: brake, then spring back.
        _settled = true;
        if (_velocity > 0.0f) {
            _velocity -= _overscrollBrake * dt;
        }
        if (_velocity <= 0.0f) {
            _velocity = (hi - _position) * _spring;
            if (std::fabs(_velocity) < _minBounceSpeed) {
                _velocity = -_minBounceSpeed;
            }
            // Snaps to the limit once the next step would land within one unit of it, which ends
            // the approach instead of creeping forever.
            if (_velocity * dt + _position - hi < 1.0f) {
                _position = hi;
                _velocity = 0.0f;
            }
        }
    } else if (lo > _position && !_constantMotion) {
        _settled = true;
        if (_velocity < 0.0f) {
            _velocity += _overscrollBrake * dt;
        }
        if (_velocity >= 0.0f) {
            _velocity = std::fabs(lo - _position) * _spring;
            if (_velocity < _minBounceSpeed) {
                _velocity = _minBounceSpeed;
            }
            if (lo - (_velocity * dt + _position) < 1.0f) {
                _position = lo;
                _velocity = 0.0f;
            }
        }
    } else if (!_settled) {
        if (_constantMotion) {
            const bool beyond =
                _constantTarget >= 0.0f ? _velocity > _constantTarget : _velocity < _constantTarget;
            if (beyond) {
                _velocity = std::fabs(_velocity - _constantTarget) > std::fabs(_constantStep)
                                ? _velocity - _constantStep
                                : _constantTarget;
            } else {
                _velocity += _constantStep;
            }
        } else {
            // Relax towards the cruise speed, harder the further away.
            const float e = std::fabs(_velocity) - _cruiseSpeed;
            // e is how far the speed is above cruise. The deceleration2 term is largest near
            // cruise: with e = 9, deceleration2 = 10, deceleration1 = 1 and dt = 0.1, the
            // allowance is (10/10 + 1) * 0.1 = 0.2.
            const float allowance = (deceleration2 / (std::fabs(e) + 1.0f) + deceleration1) * dt;
            if (std::fabs(e) > allowance) {
                // velocity*e < 0 when the speed is below cruise, so this raises the magnitude when
                // too slow and lowers it when too fast. Within one allowance it snaps to cruise,
                // and a zero velocity goes to -cruise.
                _velocity += _velocity * e < 0.0f ? allowance : -allowance;
            } else {
                _velocity = _velocity <= 0.0f ? -_cruiseSpeed : _cruiseSpeed;
            }
        }
        _velocity = std::max(-_maxVelocity, std::min(_maxVelocity, _velocity));
        if (!_magnetPoints.empty()) {
            const float target = nextMagnetAhead();
            // Stops exactly on the magnet ahead when this frame's step would reach or pass it.
            if (std::fabs(_velocity * dt) >= std::fabs(target - _position)) {
                _position = target;
                _velocity = 0.0f;
            }
        }
    }
}

void KineticScroller::update(float dt) {
    // Zero, negative and NaN dt all return here, which keeps d / dt below from dividing by zero.
    if (!(dt > 0.0f)) {
        return;
    }
    if (_animating) {
        _hold = false;
        if (_animationProgress < 1.0f) {
            _touchPosition =
                _animationStart + _animationDistance * Easing::InSine(_animationProgress);
            _animationProgress += _animationSpeed * dt;
        } else {
            _touchPosition = _animationStart + _animationDistance;
            _animating = false;
            _animationProgress = 0.0f;
            dragThreshold = 30.0f;
            _released = true;
        }
    }
    // A drag starts once the finger is more than dragThreshold from where it went down, or at once
    // when pressed while still moving, which catches a moving list.
    if (_pressed && !_dragging &&
        (std::fabs(_touchStart - _touchPosition) > dragThreshold ||
         (!_released && _velocity != 0.0f))) {
        _dragging = true;
    }
    // Previous minus current: a finger moving from 50 to 40 in 0.02 gives +500, so position grows
    // as the finger moves towards lower coordinates.
    const float d = _previousTouchPosition - _touchPosition;
    if (_pressed) {
        _samples.push_back(d / dt);
        // Keeps at most 7 samples.
        while (_samples.size() >= 8) {
            _samples.erase(_samples.begin());
        }
    }
    if (_dragging) {
        _settled = false;
        if (_released) {
            _dragging = false;
            float sum = 0.0f;
            for (float s : _samples) {
                sum += s;
            }
            const float mean = _samples.empty() ? 0.0f : sum / static_cast<float>(_samples.size());
            _velocity = std::max(-_maxVelocity, std::min(_maxVelocity, mean));
            _samples.clear();
        } else {
            _velocity = d / dt;
            // Inside the overscroll zone the drag speed is scaled by the room left. With maximum
            // 100 and overscrollHigh 50, position 125 gives a factor of 0.5 and position 150 gives
            // 0.
            if (_position > _maximum && _velocity > 0.0f && _overscrollHigh > 0.0f) {
                _velocity *= 1.0f - (_position - _maximum) / _overscrollHigh;
            } else if (_position < _minimum && _velocity < 0.0f && _overscrollLow > 0.0f) {
                _velocity *= 1.0f - (_minimum - _position) / _overscrollLow;
            }
        }
    }
    if (_hold) {
        _velocity = 0.0f;
    } else if (!_dragging) {
        releasedMotion(dt);
    }
    _position += _velocity * dt;
    // Hard bound: the position never leaves [minimum - overscrollLow, maximum + overscrollHigh],
    // and reaching it zeroes the velocity.
    const float low = _minimum - _overscrollLow;
    const float high = _maximum + _overscrollHigh;
    if (_position < low || _position > high) {
        _position = _position < low ? low : high;
        _velocity = 0.0f;
    }
    _previousTouchPosition = _touchPosition;
    // The release has been applied this frame, so all touch flags reset for the next touch.
    if (_released) {
        _pressed = false;
        _released = false;
        _dragging = false;
    }
}
