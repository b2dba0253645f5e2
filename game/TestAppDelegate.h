// The game's answers to the engine: a 1024 by 768 window, not fullscreen.
#pragma once

#include "Core/EngineAppDelegate.h"

class TestAppDelegate : public Core::EngineAppDelegate {
public:
    void GetWindowSize(int maxWidth, int maxHeight, int& width, int& height) override;
    void GetWindowed(int& windowed) override;
};
