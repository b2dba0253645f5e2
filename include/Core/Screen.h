// The screen: the ordered stack of layers the application shows (bottom drawn
// first, top offered input first), a debug layer drawn and updated after all
// others, the running transitions that bring layers on or take them off with a
// fade, zoom, turn or slide, a saved copy of the stack, a lock counter and the
// inactivity time.
//
// The lists hold plain pointers: the GUI manager owns the layers, and a layer that
// is destroyed takes itself out of every list here (ForgetLayer), so no list keeps
// a dead layer. All operations run on the main thread under the global Lua lock and
// the screen's recursive lock, taken in that order (OperationLock): Lua code calls
// the screen holding the Lua lock, and the screen runs Lua (handlers, completion
// scripts), so one order for both keeps the pair from ever being taken both ways.
// Depends on Layer, the GUI manager (names to layers), the render device and the
// colour stack, the easing curves, the application services (the pause flag) and
// Script.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "Core/InputState.h"

class Layer;
class Message;

namespace Core {

class ScreenImpl : public InputReceiver {
public:
    // Effect bits of a transition's flags.
    static constexpr int ROTATE = 0x04;
    static constexpr int SLIDE = 0x20;
    static constexpr int ZOOM = 0x40;
    static constexpr int FADE = 0x80;
    static constexpr int ONE_SECOND = 0x100;
    static constexpr int EASE_BOUNCE = 0x200;
    static constexpr int EASE_QUAD = 0x400;
    static constexpr int EASE_ELASTIC = 0x600;
    static constexpr int EASE_MASK = 0xE00;

    // What a transition does when it completes.
    enum Kind { REPLACE = 0, APPEND = 1, REMOVE = 2 };

    struct Transition {
        // 0 when started; the transition completes at 1 or more.
        float progress;
        int flags;
        // Lua code run at completion; empty: nothing runs.
        std::string script;
        int kind;
        // The layers it shows, in drawing order.
        std::vector<Layer*> layers;
    };

    // How a transition's layers are drawn at one progress.
    struct TransitionLook {
        // The colour multiplier of FADE (before easing); 1 without FADE.
        float alpha;
        float zoom;
        // Extra turn in degrees.
        float angle;
        // Offset of SLIDE in logical pixels.
        float offsetX;
        float offsetY;
    };

    // The look of a transition of that kind and flags at that progress, on a
    // logical screen of that size. A remove transition plays backwards.
    static TransitionLook ComputeLook(int kind, int flags, float progress, float width,
                                      float height);

    ScreenImpl();
    ~ScreenImpl() override;
    ScreenImpl(const ScreenImpl&) = delete;
    ScreenImpl& operator=(const ScreenImpl&) = delete;

    // The engine's screen.
    static ScreenImpl& Instance();
    // The screen while it exists: null once it has been destroyed at exit.
    static ScreenImpl* Existing();

    // Queries.
    int getLayersCount();
    // Counted from the bottom; an index outside the stack is a failed check (null).
    Layer* getLayer(int index);
    Layer* GetTopLayer();
    Layer* GetSecondLayer();
    // The layer just below the lowest layer of that name; halts and gives null
    // when there is none.
    Layer* GetLayerNextTo(const std::string& name);
    std::string GetLayerNameNextTo(const std::string& name);
    // The top layer's name, or empty.
    std::string getMainLayerName();
    bool isLayerOnScreen(const std::string& name);
    // True while a transition runs or the lock counter is above 0.
    bool isLocked();

    // Immediate stack operations. A layer that comes from off the stack is
    // initialised; one taken off is deinitialised when it allows it.
    void pushLayer(Layer* layer);
    void pushLayer(const std::string& name);
    void pushLayerBefore(const std::string& name, const std::string& referenceName);
    void pushLayerAfter(const std::string& name, const std::string& referenceName);
    void popLayer();
    void RemoveLayer(const std::string& name);
    void popBackgroundUntilLayer(Layer* layer);
    void popBackgroundUntilLayer(const std::string& name);
    void Clear();
    void StoreSnapShot();
    void LoadSnapShot();
    // Takes no lock and does not initialise the layer; null clears the slot.
    void setDebugLayer(Layer* layer);
    void setDebugLayer(const std::string& name);
    Layer* GetDebugLayer() const { return _debugLayer; }
    void Lock();
    void Unlock();

    // Transitions.
    void fadeToLayer(Layer* layer, const std::string& script, int flags);
    void fadeToLayer(const std::string& name, const std::string& script, int flags);
    void appendLayer(Layer* layer, const std::string& script, int flags);
    void appendLayer(const std::string& name, const std::string& script, int flags);
    void eliminateLayer(const std::string& name, const std::string& script, int flags);
    void eliminateLayer(const std::string& script, int flags);
    void eliminateLayers(int n, const std::string& script, int flags);
    // As the plain forms, bracketed by a use and a release request of the layer's
    // resource groups.
    void fadeToLayerAsync(Layer* layer, const std::string& script, int flags);
    void fadeToLayerAsync(const std::string& name, const std::string& script, int flags);
    void appendLayerAsync(Layer* layer, const std::string& script, int flags);
    void appendLayerAsync(const std::string& name, const std::string& script, int flags);
    // A copy of the running transitions, in the order they were started.
    std::list<Transition> GetTransitions();

    // The frame: transitions, then every layer's update; drawing bottom to top.
    void Update(float dt);
    void Draw();

    // Input, in logical coordinates (y up): offered to the stack from the top down
    // while the layers let it through, then to the debug layer. Presses, wheel
    // steps, keys and deactivation reach only the debug layer while the screen is
    // locked; MouseCancel reaches every stack layer.
    void MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void KeyPress(int code) override;
    void MouseCancel() override;
    void Deactivate() override;
    // Whether input can reach the layer now.
    bool isLayerAccessible(Layer* layer);
    bool isLayerAccessible(const std::string& name);

    // Routes a message to its target layer, else to the Lua function named after a
    // "lua:" prefix, else to the top layer; the debug layer always gets it too.
    void ProcessMessage(const Message& message);

    // Seconds since the last input; grows in Update while the application runs.
    float GetInactivityTime() const { return _inactivityTime; }
    void ResetInactivityTime(float seconds) { _inactivityTime = seconds; }

    // Takes a dying layer out of the stack, the transitions, the snapshot and the
    // debug slot, without deinitialising it. Only this exact layer goes: another
    // layer of the same name stays.
    void ForgetLayer(Layer* layer);

private:
    // The lock of every operation: the global Lua lock, then the screen's own.
    struct OperationLock {
        explicit OperationLock(ScreenImpl& screen);
        std::lock_guard<std::recursive_mutex> lua;
        std::lock_guard<std::recursive_mutex> own;
    };

    void DeinitWhenAllowed(Layer* layer);
    // Removes the highest occurrence of exactly this layer from the stack.
    void TakeOffStack(Layer* layer);
    // The highest stack layer of that name, or null.
    Layer* FindHighest(const std::string& name);
    void StartTransition(Layer* layer, const std::string& script, int flags, Kind kind);
    // StartTransition between a use and a release request of the layer's resources.
    void StartTransitionAsync(Layer* layer, const std::string& script, int flags, Kind kind);
    void PushRelative(const std::string& name, const std::string& referenceName, bool above);
    void Complete(Transition& transition);
    void DrawTransition(const Transition& transition);
    // Offers an event to the stack from the top down: a layer that is not
    // input-transparent, or one for which offer answers true, ends the walk.
    template <typename Offer>
    void Walk(Offer offer);

    std::vector<Layer*> _layers;
    Layer* _debugLayer;
    int _lockCounter;
    std::list<Transition> _transitions;
    std::vector<Layer*> _savedLayers;
    float _transitionTime;
    float _inactivityTime;
    std::recursive_mutex _mutex;
};

}  // namespace Core
