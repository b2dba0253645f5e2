// The video tests' fixture: the stock-widget kit's world (the device on a pbuffer,
// a scratch folder the virtual file system reads, the message queue) with the video
// widget type registered as start-up registers it, fixture videos written into the
// folder, and the frame a texture shows read back from its pixels. The device's
// vertical sync is restored after each test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Support/WidgetKit.h"
#include "VideoFiles.h"

class MMPlayer;

namespace videofiles {

class VideoKit : public testsupport::WidgetKit {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the video under the name and answers the name.
    std::string AddVideo(const std::string& name, const std::vector<uint8_t>& bytes);
    // The ten frames of TenFrames(), silent or with a tone of the given length.
    std::string AddTenFrames(const std::string& name, float toneSeconds = 0.0f);

    // Begins a scene in which drawing coordinates are the screen's pixels, with the
    // given blend mode; EndScene ends it, and Pixel reads what was drawn.
    void BeginScene(BlendMode blend);
    void EndScene();
    // Draws the texture over the whole screen with blending off and answers the
    // index of the TenFrames() frame it shows (top and bottom colours), or -1.
    int ShownFrame(Render::Texture* texture);
    // The TenFrames() frame the last scene shows over the whole screen, or -1.
    int ScreenFrame();
    // Updates the player by dt until the condition holds (the decoding worker runs
    // meanwhile); false when the deadline passes.
    bool UpdateUntil(MMPlayer& player, float dt, const std::function<bool()>& condition);

private:
    int oldVSync_ = 1;
};

}  // namespace videofiles
