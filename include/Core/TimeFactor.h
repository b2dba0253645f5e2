// The game-speed table: the scale by which every frame's time step is multiplied.
// Read by the frame and by the audio thread; never written after construction.
#pragma once

#include <vector>

class TimeFactor {
public:
    TimeFactor();

    // The engine's table.
    static TimeFactor& Instance();

    float GetScale() const;

private:
    int _defaultScaleIndex;
    int _currentScaleIndex;
    std::vector<float> _scales;
};
