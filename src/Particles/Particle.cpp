// Particle birth values, steps, animation frames and direction of motion.
#include "Particles/Particle.h"

#include <cmath>

#include "Particles/ParticleSystem.h"
#include "Utils/Math.h"
#include "Utils/Vector3.h"

namespace {

// Each colour channel is kept in 0..255, so 300 becomes 255 and -5 becomes 0.
float ClampColor(float c) {
    return c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c);
}

}  // namespace

Particle::Particle(const Particle& other) {
    CopyState(other);
}

Particle& Particle::operator=(const Particle& other) {
    if (this != &other) {
        CopyState(other);
    }
    return *this;
}

// All scalar state is copied but no spline is; the existing comment below says how Update then
// treats them.
void Particle::CopyState(const Particle& o) {
    age = o.age;
    life = o.life;
    direction = o.direction;
    emitterOffset = o.emitterOffset;
    basePosition = o.basePosition;
    x = o.x;
    y = o.y;
    size = o.size;
    angle = o.angle;
    v = o.v;
    spin = o.spin;
    ySize = o.ySize;
    red = o.red;
    green = o.green;
    blue = o.blue;
    alpha = o.alpha;
    fps = o.fps;
    previousFps = o.previousFps;
    frameAccumulator = o.frameAccumulator;
    currentFrame = o.currentFrame;
    lastFrame = o.lastFrame;
    alive = o.alive;
    owner = o.owner;
    // The splines start empty, so every one is evaluated until the next Init.
    varying = 0xFFFF;
    for (KeySpline& s : splines) {
        s.Clear();
    }
}

// owner must be set before Init. The mode chooses between the velocity and spin curves and the x
// and y curves; the pair not used is zeroed.
void Particle::Init() {
    const ParticleSystem& sys = *owner;
    const ParticleParam* curves = sys.curves;
    // The order of the curves fixes the sequence of random numbers.
    if (sys.velocityMode) {
        // In velocity mode the particle starts at the origin and is moved only by v along
        // direction + spin.
        x = 0.0f;
        y = 0.0f;
        v = curves[PARAM_V].Instantiate(splines[PARAM_V]);
        spin = curves[PARAM_SPIN].Instantiate(splines[PARAM_SPIN]);
    } else {
        x = curves[PARAM_X].Instantiate(splines[PARAM_X]);
        y = curves[PARAM_Y].Instantiate(splines[PARAM_Y]);
        v = 0.0f;
        spin = 0.0f;
    }
    size = curves[PARAM_SIZE].Instantiate(splines[PARAM_SIZE]);
    angle = curves[PARAM_ANGLE].Instantiate(splines[PARAM_ANGLE]);
    red = ClampColor(curves[PARAM_RED].Instantiate(splines[PARAM_RED]));
    green = ClampColor(curves[PARAM_GREEN].Instantiate(splines[PARAM_GREEN]));
    blue = ClampColor(curves[PARAM_BLUE].Instantiate(splines[PARAM_BLUE]));
    alpha = ClampColor(curves[PARAM_ALPHA].Instantiate(splines[PARAM_ALPHA]));
    ySize = curves[PARAM_YSIZE].Instantiate(splines[PARAM_YSIZE]);
    if (sys.isAnimation) {
        frameAccumulator = 0.0f;
        // The FPS value is taken from the spline at t = 0 instead of from the return value.
        curves[PARAM_FPS].Instantiate(splines[PARAM_FPS]);
        fps = previousFps = splines[PARAM_FPS].GetValue(0.0f);
        currentFrame = 0;
    }
    // Bit i is set for each spline with two or more keys. For example, keys only on size and alpha
    // make Update re-evaluate just those two.
    varying = 0;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (splines[i].KeyCount() >= 2) {
            varying = static_cast<uint16_t>(varying | (1u << i));
        }
    }
}

void Particle::Update(float step) {
    const ParticleSystem& sys = *owner;
    const float t = age / life;
    const uint16_t vary = varying;
    // A spline of no key or one key has the same value all life long: the value
    // Init set.
    auto at = [this, vary, t](int i, float& value) {
        if (vary & (1u << i)) {
            value = splines[i].GetValue(t);
        }
    };
    auto colorAt = [this, vary, t](int i, float& value) {
        if (vary & (1u << i)) {
            value = ClampColor(splines[i].GetValue(t));
        }
    };
    // A vector of length v is rotated by direction + spin and scaled by step. v and spin are
    // refreshed after the move, so each step moves with the previous step's values.
    if (sys.velocityMode) {
        math::Vector3 motion(v, 0.0f, 0.0f);
        math::RotateZ(motion, direction + spin);
        x += motion.x * step;
        y += motion.y * step;
        at(PARAM_V, v);
        at(PARAM_SPIN, spin);
    } else {
        at(PARAM_X, x);
        at(PARAM_Y, y);
    }
    at(PARAM_SIZE, size);
    at(PARAM_ANGLE, angle);
    colorAt(PARAM_RED, red);
    colorAt(PARAM_GREEN, green);
    colorAt(PARAM_BLUE, blue);
    colorAt(PARAM_ALPHA, alpha);
    at(PARAM_YSIZE, ySize);
    if (sys.isAnimation) {
        AdvanceFrame(step, t);
    }
}

void Particle::AdvanceFrame(float step, float t) {
    // A single frame has nothing to advance.
    if (lastFrame == 0) {
        return;
    }
    const float f = splines[PARAM_FPS].GetValue(t);
    // The frames advanced are the mean of the previous and current fps times the step. For
    // example, fps 10 then 20 with step 0.1 gives 1.5 frames.
    const float s = (previousFps + f) * step * 0.5f;
    fps = previousFps = f;
    frameAccumulator += s;
    // Whole frames are taken at once, modulo the frame count: stepping them one by
    // one would never end for a huge (or infinite) accumulator.
    const double frames = double(lastFrame) + 1.0;
    double whole = 0.0;
    // Forward play takes frames once the accumulator reaches 1; backward play (s <= 0) takes them
    // once it drops below 0.
    if (s > 0.0f && frameAccumulator >= 1.0f) {
        whole = std::floor(double(frameAccumulator));
    } else if (s <= 0.0f && frameAccumulator < 0.0f) {
        whole = std::floor(double(frameAccumulator));
    } else {
        return;
    }
    if (!std::isfinite(whole)) {
        frameAccumulator = 0.0f;
        return;
    }
    frameAccumulator = static_cast<float>(double(frameAccumulator) - whole);
    if (frameAccumulator >= 1.0f || frameAccumulator < 0.0f) {
        frameAccumulator = 0.0f;  // rounding of a huge value
    }
    // With lastFrame 7 there are 8 frames. An accumulator of 9.5 gives whole 9, leaves 0.5 and
    // moves 1 frame. An accumulator of -2.5 gives whole -3, leaves 0.5, and -3 becomes 5, which is
    // 3 frames back.
    double moved = std::fmod(whole, frames);
    if (moved < 0.0) {
        moved += frames;
    }
    currentFrame = static_cast<uint16_t>(std::fmod(double(currentFrame) + moved, frames));
}

// In velocity mode the orientation is the heading. Otherwise it is the tangent of the x and y
// splines at t, with dy negated, measured against the x axis.
float Particle::GetOrientation() const {
    if (owner->velocityMode) {
        return direction + spin;
    }
    const float t = age / life;
    const float dx = splines[PARAM_X].GetDerivative(t);
    const float dy = splines[PARAM_Y].GetDerivative(t);
    return math::GetAngle(math::Vector3(dx, -dy, 0.0f), math::Vector3(1.0f, 0.0f, 0.0f));
}

// The size is the struct plus the memory each spline reports.
size_t Particle::GetMemoryInUse() const {
    size_t bytes = sizeof(*this);
    for (const KeySpline& s : splines) {
        bytes += s.MemorySize();
    }
    return bytes;
}
