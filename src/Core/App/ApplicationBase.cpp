// The application object: construction, pause, the main-thread tasks, one frame,
// drawing, the frame limiter, the loading steps, key bindings and shutdown.
#include <cstdint>

#include "Particles/EffectPresets.h"
#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Application.h"
#include "Core/ResourceFactory.h"
#include "Core/ControllerManager.h"
#include "Core/EngineAppDelegate.h"
#include "Core/GUIManager.h"
#include "Core/Log.h"
#include "Core/LuaApi.h"
#include "Core/LuaThread.h"
#include "Core/LogSinks.h"
#include "Core/MessageManager.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Core/Screen.h"
#include "Core/Script.h"
#include "Core/TimeFactor.h"
#include "Core/TimeMachine.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "MM/AudioManager.h"
#include "Render/ImageLoader.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/SpriteBatch.h"
#include "Utils/Math.h"

namespace Core {

// Runs the engine's application object, one frame at a time. The constructor makes this object the
// application instance and the services, seeds the random generator and starts the working queue.
// OnStarted brings up images, audio, scripts, widget types and the Flash renderer once the window
// exists. Each Update runs the posted main-thread tasks, times and scales the frame, steps the
// loaders, updates the effects, delegate, screen and controllers, then draws and delivers posted
// messages. SetPaused stops the queue and audio, and Shutdown releases the script threads and
// collects their garbage before the other subsystems are cleared.
ApplicationBase* appInstance = nullptr;
EngineAppDelegate* appDelegate = nullptr;

// Falls back to a default-built delegate while none is set, so callers never test for null;
// RunApplication sets appDelegate before it builds the application.
EngineAppDelegate& Delegate() {
    static EngineAppDelegate defaults;
    return appDelegate != nullptr ? *appDelegate : defaults;
}

std::string& WindowTitle() {
    static std::string title;
    return title;
}

ApplicationBase::ApplicationBase() : _paused(false), _lastFrameTime(0.0f), _idleTime(0.0f) {
    appInstance = this;
    SetApplicationServices(this);
    Timer::InitFrequency();
    // The seed comes from the current counter value, so runs started at different moments get
    // different random sequences.
    math::SetRandomSeed(static_cast<uint32_t>(Timer::ReadCounter()));
    _resourceFactory.reset(new ResourceFactory());
    resourceFactory = _resourceFactory.get();
    Log::Logger::Instance().AddSink(new Log::DebugOutputLogSink());
    // Completions run on the thread that runs the application.
    AsyncWorkingQueue::Instance().SetMainThread(boost::this_thread::get_id());
    AsyncWorkingQueue::Instance().Start(0);
}

ApplicationBase::~ApplicationBase() {
    // Restores the built-in factory only while the global still points at the one this object
    // owns, so a factory installed later is left in place.
    if (resourceFactory == _resourceFactory.get()) {
        resourceFactory = BuiltInResourceFactory();
    }
    if (GetApplicationServices() == this) {
        SetApplicationServices(nullptr);
    }
    appInstance = nullptr;
}

void ApplicationBase::SetPaused(bool paused) {
    // Setting the state it already has does nothing, so audio is never suspended or resumed twice.
    if (paused == _paused) {
        return;
    }
    _paused = paused;
    AsyncWorkingQueue::Instance().SetPaused(paused);
    if (paused) {
        MM::AudioManager::Instance().Suspend();
    } else {
        // Restarting the timer keeps the paused time out of the next frame; otherwise the first
        // frame after a pause would receive the whole pause as its elapsed time.
        _frameTimer.Restart();
        MM::AudioManager::Instance().Resume();
    }
}

void ApplicationBase::PostToMainThread(std::function<void()> task) {
    _tasks.Post(std::move(task));
}

void ApplicationBase::RunMainThreadTasks() {
    _tasks.Run();
}

const std::string& ApplicationBase::GetKeyScript(int key) const {
    static const std::string unbound;
    // Negative or too large keys get the shared empty string instead of reading outside
    // _keyScripts.
    return key >= 0 && key < kKeyScriptCount ? _keyScripts[key] : unbound;
}

void ApplicationBase::RunKeyScript(int key) {
    Core::RunKeyScript(_keyScripts, key);
}

void ApplicationBase::RegisterLuaApi() {
    lua_State* L = Script::GetMainState();
    // The recursive Lua lock is held for the whole registration, so no other user of the main
    // state runs in the middle of it.
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // No script runs yet: an error of the registration (no memory) is reported and
    // the start goes on.
    Script::CallProtected(L, [](lua_State* L) {
        RegisterMainLuaApi(L);
        BindFlashStageWidget(L);
    });
}

void ApplicationBase::ReadKeyMap() {
    Core::ReadKeyMap(_keyScripts);
}

void ApplicationBase::OnStarted() {
    WriteMessage("Application started!");
    _frameTimer.Restart();
    Render::ImageLoader::ReadGfxFileInfo();
    MM::AudioManager::Instance().Init();
    Script::Init();
    RegisterLuaApi();
    RegisterTypes();
    Delegate().RegisterWidgetTypes();
    CreateFlashRenderer();
    ReadKeyMap();
}

void ApplicationBase::Update() {
    EngineAppDelegate& delegate = Delegate();
    ControllerManager& controllers = ControllerManager::Instance();

    // Tasks posted since the last frame run before the delegate sees the frame start.
    RunMainThreadTasks();
    delegate.OnFrameStart();
    // Called again after the updates and after drawing, so what each phase leaves pending is taken
    // in within the same frame.
    controllers.AddPending();

    Timer::InitFrequency();
    const float measured = _frameTimer.GetElapsed();
    _lastFrameTime = measured;
    // _lastFrameTime keeps the measured time for the frame limiter. Every update receives dt,
    // which _frames.Step derives from that time and the time factor's scale. The timer restarts at
    // once, so the next measurement covers this frame's work.
    const float dt = _frames.Step(measured, TimeFactor::Instance().GetScale());
    _frameTimer.Restart();

    AsyncStep();
    fx::UpdateEffects(dt);
    delegate.Update(dt);
    ScreenImpl::Instance().Update(dt);
    controllers.Update(dt);
    controllers.AddPending();
    Draw();
    _frames.CountFrame();
    controllers.AddPending();
    GlobalMessageManager().ProcessPosted();
}

// MainWindow also calls this on an Exposed event while paused, so a paused window is repainted
// without a full Update.
void ApplicationBase::Draw() {
    EngineAppDelegate& delegate = Delegate();
    Render::RenderDeviceInterface& device = *Render::device;
    device.BeginScene();
    device.SetScreenProjection();
    device.SetBlendMode(BlendMode::Normal);
    delegate.OnBeforeDraw();
    ScreenImpl::Instance().Draw();
    delegate.OnAfterDraw();
    device.EndScene();
    device.Present();
}

void ApplicationBase::AsyncStep() {
    AsyncWorkingQueue::Instance().ExecuteReady(4, 1);
    ResourceLoadManager::Instance().Update();
    Delegate().OnLoadingStep();
}

// Like AsyncStep, but it runs no queued jobs: only the resource loader and the delegate's loading
// hook advance.
void ApplicationBase::LoadingStep() {
    ResourceLoadManager::Instance().Update();
    Delegate().OnLoadingStep();
}

void ApplicationBase::LimitFrameRate() {
    FrameLimiterHooks hooks;
    // Reports work while either of the queue's pending counts is nonzero; the limiter gets
    // AsyncStep as its loading step.
    hooks.hasPendingJob = [] {
        AsyncWorkingQueue& queue = AsyncWorkingQueue::Instance();
        return queue.HasPending(0) != 0 || queue.HasPending(1) != 0;
    };
    hooks.loadingStep = [this] { AsyncStep(); };
    hooks.sleep = Timer::SleepMicroseconds;
    Core::LimitFrameRate(_frameTimer, Delegate().GetFpsDivisor(), _lastFrameTime, _idleTime, hooks);
}

void ApplicationBase::Shutdown() {
    WriteMessage("Application shutdown!");
    // The script threads end first, and the finalizers of what only they held, or
    // what scripts dropped, run now, however many collections it takes to reach
    // them, while every object a finalizer may reach is whole; what they start is
    // cleared below like the rest.
    GlobalLuaThreadManager().ReleaseAll();
    Script::CollectAllGarbage();
    AsyncWorkingQueue::Instance().Stop();
    ControllerManager::Instance().Clear();
    fx::ReleaseAllEffects();
    GlobalTimeMachine().Clear();
    MM::AudioManager::Instance().Shutdown();
    GUIManager::Instance().UnloadAll();
    FlashMarkSweep::shutdown();
    EffectPresets::Instance().Clear();
    Render::SpriteBatch::ReleaseSharedResources();
    // Resources are removed after the layers, effects, presets and sprite batches are cleared.
    ResourceManager::Instance().RemoveAll();
    // No script runs after the shutdown: the global objects are destroyed next.
    Script::EndScripts();
}

}  // namespace Core
