// The game-speed table; entry 6 (1.0) is in use.
#include "Core/TimeFactor.h"

#include "Utils/Checks.h"

// Index 6 holds 1.0, so the default and starting scale is normal speed. Editing the table means
// moving this index along with it.
TimeFactor::TimeFactor()
    : _defaultScaleIndex(6), _currentScaleIndex(_defaultScaleIndex), _scales{0.01f, 0.05f, 0.1f,
                                                                             0.2f,  0.3f,  0.5f,
                                                                             1.0f,  3.0f,  10.0f,
                                                                             30.0f, 100.0f} {
    Assert(_scales.size() > 0);
    Assert(_scales[_currentScaleIndex] == 1.0f);
    // The scales must rise strictly, for example 0.5 before 1.0 before 3.0, so a higher index
    // always means a faster game.
    for (size_t i = 0; i + 1 < _scales.size(); ++i) {
        Assert(_scales[i] < _scales[i + 1]);
    }
}

TimeFactor& TimeFactor::Instance() {
    static TimeFactor timeFactor;
    return timeFactor;
}

// An index outside the table fails the check and still gives 1.0 instead of reading past the
// array.
float TimeFactor::GetScale() const {
    const bool valid =
        0 <= _currentScaleIndex && static_cast<size_t>(_currentScaleIndex) < _scales.size();
    Assert(0 <= _currentScaleIndex && _currentScaleIndex < static_cast<int>(_scales.size()));
    return valid ? _scales[_currentScaleIndex] : 1.0f;
}
