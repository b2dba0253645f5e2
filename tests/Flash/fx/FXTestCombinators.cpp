/*
 * Records every call made to fake fx combinators and effects in one process-wide journal, so tests
 * can compare the exact order of updates, stops, clones, applies and destructions. Timers spend
 * budget from the caller's dt and hand themselves back while time remains; hooks run the test's
 * callbacks and track how deeply their own stops nest.
 */
#include "FXTestCombinators.h"

#include <algorithm>
#include <cstdio>

namespace fxtest {

// A function-local static is built on first use, so any fake can write to it without an init step.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::string Fixed(float t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(t));
    return text;
}

TimerFX::TimerFX(const std::string& name, float duration, bool noteDestruction)
    : _name(name), _remaining(duration), _noteDestruction(noteDestruction) {}

TimerFX::~TimerFX() {
    if (_noteDestruction) {
        Journal().push_back("destroyed " + _name);
    }
}

fx::FXPtr TimerFX::update(float& dt) {
    Journal().push_back("update " + _name + " " + Fixed(dt) + " of " + Fixed(_remaining));
    // Uses at most what remains: dt 0.4 against 0.25 left uses 0.25, leaves dt at 0.15 for the
    // next sibling and ends the timer.
    const float used = dt < _remaining ? dt : _remaining;
    dt -= used;
    _remaining -= used;
    return _remaining > 0.0f ? fx::FXPtr(this) : fx::FXPtr();
}

fx::FXPtr TimerFX::stop() {
    Journal().push_back("stop " + _name);
    return fx::FXPtr();
}

fx::FXPtr TimerFX::clone() {
    Journal().push_back("clone " + _name + " " + Fixed(_remaining));
    return fx::FXPtr(new TimerFX(_name + "+", _remaining, _noteDestruction));
}

fx::FXPtr Timer(const std::string& name, float duration, bool noteDestruction) {
    return fx::FXPtr(new TimerFX(name, duration, noteDestruction));
}

void RecordingEffect::apply(float t) {
    Journal().push_back("apply " + _name + " " + Fixed(t));
}

fx::FXPtr HookFX::update(float& dt) {
    Journal().push_back("update " + _name + " " + Fixed(dt));
    const fx::FXPtr self(this);
    if (onUpdate) {
        onUpdate(dt);
    }
    return self;
}

fx::FXPtr HookFX::stop() {
    Journal().push_back("stop " + _name);
    const fx::FXPtr self(this);
    ++stops;
    ++stopDepth;
    maxStopDepth = std::max(maxStopDepth, stopDepth);
    if (onStop) {
        onStop();
    }
    --stopDepth;
    return fx::FXPtr();
}

}  // namespace fxtest
