// The game's answers to the engine: a 1024 by 768 window, not fullscreen, the game
// widget's type "FizzorsWidget", and the start script "start.lua" once the engine
// has started, and the frame-rate and memory overlay in the style "arial".
#pragma once

#include "Core/EngineAppDelegate.h"

class TestAppDelegate : public Core::EngineAppDelegate {
public:
    void GetWindowSize(int maxWidth, int maxHeight, int& width, int& height) override;
    void GetWindowed(int& windowed) override;
    // Runs "start.lua" to its end: it loads the game's content and shows its layer.
    void OnAfterStart() override;
    // The overlay in the top right corner, once the style "arial" is loaded.
    void OnAfterDraw() override;
    // Files the game widget's creator under "FizzorsWidget"; a creator already filed
    // under that name stays.
    void RegisterWidgetTypes() override;
};
