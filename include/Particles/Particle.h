// One particle of a particle system: its life, spawn place and current parameters,
// and the twelve splines its system's curves became at its birth.
//
// The system owns its particles in one list of fixed length and calls Init at every
// spawn and Update every step. A copy does not take the splines over: copied
// particles are set up again by their system's reset before use.
// Depends on the key spline, the parameter curves and the system (through owner).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Spline/KeySpline.h"
#include "Utils/FPoint.h"

class ParticleSystem;

// The order of a system's curves and of a particle's splines.
enum ParticleParamIndex {
    PARAM_X,
    PARAM_Y,
    PARAM_SIZE,
    PARAM_ANGLE,
    PARAM_V,
    PARAM_SPIN,
    PARAM_RED,
    PARAM_GREEN,
    PARAM_BLUE,
    PARAM_ALPHA,
    PARAM_FPS,
    PARAM_YSIZE,
    PARAM_COUNT
};

class Particle {
public:
    Particle() = default;
    Particle(const Particle& other);
    Particle& operator=(const Particle& other);

    // Birth values from the owner's curves; direction, offset and base position are
    // set before.
    void Init();
    // One step of a living particle.
    void Update(float step);
    // Moves the animation frame by the fps curve over the step (t: normalised age).
    void AdvanceFrame(float step, float t);
    // Direction of motion in radians, for oriented drawing.
    float GetOrientation() const;

    size_t GetMemoryInUse() const;

    float age = 0.0f;        // seconds since birth; negative while waiting to be born
    float life = 0.0f;       // length of this life in seconds
    float direction = 0.0f;  // start direction in radians
    FPoint emitterOffset;    // spawn point relative to the emitter
    FPoint basePosition;     // emitter position at birth (or while following it)
    float x = 0.0f;          // position relative to the spawn point
    float y = 0.0f;
    float size = 0.0f;  // half extent of the quad
    float angle = 0.0f;
    float v = 0.0f;     // speed, velocity mode
    float spin = 0.0f;  // turn of the motion against the start direction, velocity mode
    float ySize = 0.0f;
    float red = 0.0f;  // colour channels 0 to 255
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    float fps = 0.0f;
    float previousFps = 0.0f;
    float frameAccumulator = 0.0f;  // fraction of a frame not yet shown
    uint16_t currentFrame = 0;
    uint16_t lastFrame = 0;
    bool alive = false;
    // Bit i set: spline i has two keys or more, so its value changes over the life;
    // the others hold the value Init gave and are not evaluated again.
    uint16_t varying = 0xFFFF;
    ParticleSystem* owner = nullptr;
    KeySpline splines[PARAM_COUNT];

private:
    void CopyState(const Particle& other);
};
