// The game's delegate.
#include "TestAppDelegate.h"

#include <typeinfo>

#include "Core/Application.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "Core/WidgetFactory.h"
#include "FizzorsWidget.h"
#include "MM/AudioResource.h"
#include "OverlayText.h"
#include "Particles/ParticleSystem.h"
#include "Render/Animation.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/StreamingAnimation.h"
#include "Render/Texture.h"
#include "SceneGraph/ModelAnimation.h"

void TestAppDelegate::GetWindowSize(int, int, int& width, int& height) {
    // The game is laid out for this size, whatever room the desktop has.
    width = 1024;
    height = 768;
}

// Sets 1, windowed, the same value the setting arrives preset to.
void TestAppDelegate::GetWindowed(int& windowed) {
    windowed = 1;
}

void TestAppDelegate::OnAfterStart() {
    // Runs the script once, right after the first loading step.
    Script::RunScript("start.lua");
}

void TestAppDelegate::RegisterWidgetTypes() {
    RegisterWidgetType("FizzorsWidget", &FizzorsWidget::Create);
}

void TestAppDelegate::OnAfterDraw() {
    // Until the font is loaded nothing is drawn, so the overlay only appears once some script has
    // loaded "arial".
    if (!Render::isFontLoaded("arial")) {
        return;
    }
    Render::BindFont("arial");
    // The font height is the step between overlay lines.
    const int h = static_cast<int>(Render::GetFontHeight());

    const ResourceManager& resources = ResourceManager::Instance();
    // Narrows the manager's byte count for each resource type to 32 bits to fit the overlay's
    // fields.
    auto memory = [&resources](const std::type_info& type) {
        return static_cast<uint32_t>(resources.GetMemoryInUse(type));
    };
    OverlayFigures f;
    // With no application object the rate shows as 0.
    f.fps = Core::appInstance ? Core::appInstance->GetFramesPerSecond() : 0;
    f.videoBytes = Render::device->GetTextureMemory();
    f.audioBytes = memory(typeid(MM::AudioResource));
    f.streamingAnimationBytes = memory(typeid(Render::StreamingAnimation));
    f.frameAnimationBytes = memory(typeid(Render::Animation));
    f.textureBytes = memory(typeid(Render::Texture));
    f.particleBytes = static_cast<uint32_t>(ParticleSystem::GetTotalMemoryInUse());
    f.modelBytes = memory(typeid(Render::ModelAnimation));

    // The lines start 5 pixels in from the right edge and 20 below the height.
    const int x = Render::device->GetWidth() - 5;
    int y = Render::device->GetHeight() - 20;
    for (const std::string& line : OverlayLines(f)) {
        Render::PrintString(x, y, line, 1.0f, 1, 4);
        // Each later line moves one font height, so lines never overlap.
        y -= h;
    }
}
