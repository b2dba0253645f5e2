/*
 * Sets up the video tests' world and reads videos back from the screen. SetUp registers the video
 * widget type and saves the device's swap interval, and TearDown restores it. AddVideo and
 * AddTenFrames write fixture videos into the test folder. ShownFrame draws a texture over the
 * screen, and ScreenFrame names the TenFrames() frame the pixels show. UpdateUntil steps a player
 * until a condition holds.
 */
#include "VideoKit.h"

#include "Core/WidgetFactory.h"
#include "Render/RenderDeviceGLES2.h"
#include "Support/HeadlessGL.h"
#include "Support/Wait.h"
#include "Utils/FRect.h"
#include "Video/MMPlayer.h"

namespace videofiles {

void VideoKit::SetUp() {
    WidgetKit::SetUp();
    RegisterVideoWidgetType();
    // The interval is read after the base setup, once the device is available.
    oldVSync_ = Render::device->GetVSync();
}

void VideoKit::TearDown() {
    Render::device->SetVSync(oldVSync_);
    WidgetKit::TearDown();
}

std::string VideoKit::AddVideo(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(name, AsText(bytes));
    return name;
}

std::string VideoKit::AddTenFrames(const std::string& name, float toneSeconds) {
    // A zero or negative length gives a silent video.
    if (toneSeconds <= 0.0f) {
        return AddVideo(name, HalvesVideo(TenFrames()));
    }
    const testsupport::SoundTrack tone = Tone(toneSeconds);
    return AddVideo(name, HalvesVideo(TenFrames(), &tone));
}

void VideoKit::BeginScene(BlendMode blend) {
    Render::RenderDeviceGLES2& device = testsupport::GLDevice();
    device.BeginScene();
    device.SetScreenProjection();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.LoadIdentity();
    device.SetBlendMode(blend);
}

void VideoKit::EndScene() {
    testsupport::GLDevice().EndScene();
}

int VideoKit::ShownFrame(Render::Texture* texture) {
    BeginScene(BlendMode::Disable);
    // The texture's whole area is stretched over the full screen.
    texture->DrawRect(FRect(0.0f, kScreenWidth, 0.0f, kScreenHeight),
                      FRect(0.0f, 1.0f, 0.0f, 1.0f));
    EndScene();
    return ScreenFrame();
}

int VideoKit::ScreenFrame() {
    // y up: the top of the picture is at the top of the screen.
    const Color top = Pixel(kScreenWidth / 2, kScreenHeight - 16);
    const Color bottom = Pixel(kScreenWidth / 2, 16);
    const std::vector<Halves> frames = TenFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (Distance(top.red, top.green, top.blue, frames[i].top) <= 12 &&
            Distance(bottom.red, bottom.green, bottom.blue, frames[i].bottom) <= 12) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool VideoKit::UpdateUntil(MMPlayer& player, float dt, const std::function<bool()>& condition) {
    return testsupport::WaitUntil([&] {
        // The player is updated before each check, so every evaluation of the condition sees a
        // fresh update.
        player.Update(dt);
        return condition();
    });
}

}  // namespace videofiles
