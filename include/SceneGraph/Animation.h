// SceneGraph::Animation and SceneGraph::AnimationChannel: a named animation of a
// model and the channels through which it moves the model's nodes.
//
// An animation keeps its channels by target node (a node may have several), a
// play state, a loop mode, a speed that scales every time step, a weight that
// scales what its channels add to the nodes, and a direction. It is bound to one
// model at a time: binding finds each channel's node by name in that model.
// Listeners are told when it starts, changes state, reaches an end and updates.
// The model owns its animations (SceneGraph::ModelNode::AddAnimation); an
// animation keeps only a plain pointer to its model and nodes.
// Main thread only. Depends on RefCounter; the node classes are only declared.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RefCounter.h"

namespace SceneGraph {

class Animation;
class ModelNode;
class SceneNode;

// Moves one node. Copies of a channel share what they were read from.
class AnimationChannel : public RefCounter {
public:
    typedef boost::intrusive_ptr<AnimationChannel> HardPtr;

    // The name of the node it moves.
    explicit AnimationChannel(const std::string& name) : _name(name) {}
    ~AnimationChannel() override = default;

    virtual HardPtr Clone() = 0;
    // Adds the channel's change to the node's local transform; timeStep is the
    // scaled step of the animation's update.
    virtual void Apply(SceneNode* node, float timeStep) = 0;

    const std::string& GetName() const { return _name; }
    // The channel object and its name; keys are shared and not counted.
    int GetMemoryInUse() const;

protected:
    AnimationChannel(const AnimationChannel& other) = default;

    std::string _name;
};

// What listeners are told. The first field is always 0.
struct AnimationEvent {
    int reserved = 0;
};
using AnimationStartedEvent = AnimationEvent;
struct AnimationStateChangedEvent : AnimationEvent {
    int oldState = 0;
    int newState = 0;
};
struct AnimationEndReachedEvent : AnimationEvent {
    // 1 when the clock passed the end going forwards, 0 when it passed the start
    // going backwards.
    int end = 0;
    int loopMode = 0;
};
struct AnimationUpdatedEvent : AnimationEvent {
    // The time step times the speed.
    float timeStep = 0.0f;
};

class Animation : public RefCounter {
public:
    typedef boost::intrusive_ptr<Animation> HardPtr;
    using Channels = std::multimap<SceneNode*, AnimationChannel::HardPtr>;

    // Play states.
    static constexpr int kStopped = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;
    // What happens when the clock reaches an end.
    static constexpr int kLoopStop = 0;
    static constexpr int kLoopPause = 1;
    static constexpr int kLoopRepeat = 2;
    static constexpr int kLoopReverse = 3;

    template <class Event>
    using Callback = std::function<void(Animation&, const Event&)>;

    explicit Animation(const std::string& name);
    ~Animation() override = default;

    // A copy with the same name, state, loop mode, speed, weight and direction and
    // copies of the channels, still keyed by this animation's nodes; no listeners
    // and no model until bound.
    virtual HardPtr Clone();
    // The object, its name, 8 bytes per channel and each channel's estimate.
    virtual int GetMemoryInUse() const;
    virtual void SetReverse(bool reverse);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    // While playing and for a time step other than 0: applies every channel with
    // the step times the speed, then tells the update listeners.
    virtual void Update(float timeStep);
    // Plain animations have no clock: these do nothing and give 0.
    virtual void SetTicks(int ticks);
    virtual float GetProgress() const;
    // Binds to the model: every channel is kept under the model's node of its name;
    // channels whose node the model lacks are dropped.
    virtual void Bind(ModelNode* model);

    // The clock limited to 0..length, in seconds; 0 for a plain animation.
    virtual float GetClampedTime() const;
    // The length in ticks and the ticks per second; 0 for a plain animation.
    virtual float GetDuration() const;
    virtual float GetTicksPerSecond() const;

    void AddChannel(SceneNode* node, const AnimationChannel::HardPtr& channel);
    // Removes the node's channels, or every channel for a null node; true when
    // any was removed.
    bool RemoveChannels(SceneNode* node = nullptr);
    const Channels& GetChannels() const { return _channels; }

    void AddStartedCallback(Callback<AnimationStartedEvent> callback);
    void AddStateChangedCallback(Callback<AnimationStateChangedEvent> callback);
    void AddEndReachedCallback(Callback<AnimationEndReachedEvent> callback);
    void AddUpdatedCallback(Callback<AnimationUpdatedEvent> callback);

    const std::string& GetName() const { return _name; }
    ModelNode* GetModel() const { return _model; }
    int GetState() const { return _state; }
    bool IsPlaying() const { return _state == kPlaying; }
    int GetLoopMode() const { return _loopMode; }
    void SetLoopMode(int mode) { _loopMode = mode; }
    float GetSpeed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    float GetWeight() const { return _weight; }
    void SetWeight(float weight) { _weight = weight; }
    bool IsReverse() const { return _reverse; }

protected:
    // Copies the name, the play settings and clones of the channels.
    Animation(const Animation& other);

    void NotifyStarted();
    void NotifyStateChanged(int oldState, int newState);
    void NotifyEndReached(int end);
    void NotifyUpdated(float timeStep);

    std::vector<Callback<AnimationStartedEvent>> _onStarted;
    std::vector<Callback<AnimationEndReachedEvent>> _onEndReached;
    std::vector<Callback<AnimationStateChangedEvent>> _onStateChanged;
    std::vector<Callback<AnimationUpdatedEvent>> _onUpdated;
    ModelNode* _model = nullptr;
    std::string _name;
    Channels _channels;
    int _state = kStopped;
    int _loopMode = kLoopRepeat;
    float _speed = 1.0f;
    float _weight = 1.0f;
    bool _reverse = false;
};

}  // namespace SceneGraph
