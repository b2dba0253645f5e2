// The clock a video clip shows its frames by: a frame is due once the timer's time
// has reached the frame's display time.
//
// A clip runs on a timer of its own until another one is set; the video manager
// advances the timer of every clip that is not paused by the time step of each
// update. Users derive from it to drive a clip by another clock (a sound track). All
// operations run on the thread that updates the video manager. Depends on nothing.
#pragma once

class TheoraTimer {
public:
    TheoraTimer() = default;
    virtual ~TheoraTimer() = default;

    // Seconds since the start of the clip.
    virtual float getTime();
    // Advances the time by timeStep * speed unless paused.
    virtual void update(float timeStep);
    virtual void pause();
    virtual void play();
    virtual bool isPaused();
    // Pauses and goes back to the start.
    virtual void stop();
    virtual void setSpeed(float speed);
    virtual float getSpeed();
    // Sets the time.
    virtual void seek(float time);

protected:
    float _time = 0.0f;
    float _speed = 1.0f;
    bool _paused = false;
};
