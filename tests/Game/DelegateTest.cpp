// The game's delegate and the texts of its overlay.
#include <gtest/gtest.h>

#include "OverlayText.h"
#include "TestAppDelegate.h"

// Maxima of 0, 800 and 4096 are below, between and above the window's sides; each must still give
// 1024 by 768 and windowed 1.
TEST(GameDelegate, WindowIs1024By768WindowedWhateverTheMaxima) {
    TestAppDelegate delegate;
    for (int max : {0, 800, 4096}) {
        int w = -1, h = -1, windowed = 0;
        delegate.GetWindowSize(max, max, w, h);
        delegate.GetWindowed(windowed);
        EXPECT_EQ(1024, w);
        EXPECT_EQ(768, h);
        EXPECT_EQ(1, windowed);
    }
}

// Figures are cut down to whole kibibytes: 1536 gives 1K and 1023 gives 0K.
TEST(GameOverlay, LinesShowWholeKibibytes) {
    OverlayFigures f;
    f.fps = 60;
    f.videoBytes = 1536;
    f.audioBytes = 1023;
    f.streamingAnimationBytes = 600;
    f.frameAnimationBytes = 600;  // each under 1K, 1K together
    // 4294967295 / 1024 is 4194303.99, shown as 4194303K.
    f.textureBytes = 0xFFFFFFFFu;
    f.particleBytes = 2048;
    f.modelBytes = 0;
    const std::vector<std::string> expected = {
        "FPS: 60",       "Video: 1K", "Audio: 0K", "Animations: 1K", "Textures: 4194303K",
        "Particles: 2K", "Models: 0K"};
    EXPECT_EQ(expected, OverlayLines(f));
    // The sum 8589934590 needs more than 32 bits and gives 8388607K; wrapped to 32 bits it would
    // give 4194303K.
    f.streamingAnimationBytes = f.frameAnimationBytes = 0xFFFFFFFFu;  // no wrap before the shift
    EXPECT_EQ("Animations: 8388607K", OverlayLines(f)[3]);
    EXPECT_EQ(0u, Kibibytes(1023));
    EXPECT_EQ(1u, Kibibytes(1024));
}
