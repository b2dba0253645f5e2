/*
 * Runs named, node-keyed animation channels under a playing, paused or stopped state and reports
 * changes to four listener lists. Play, Pause and Stop notify their listeners before storing the
 * new state, so callbacks still see the old one; Update scales the step by the speed and applies
 * each channel. Bind re-keys the channels to the nodes of a model, matched by channel name, and
 * drops channels whose node is not found. Copying clones every channel but takes neither the
 * listeners nor the bound model. The memory counts add the object size, the name's capacity and
 * the channels.
 */
#include "SceneGraph/Animation.h"

#include <utility>

#include "SceneGraph/ModelNode.h"

namespace SceneGraph {

namespace {

// Calls every listener of the list with the event. Each one is called through a
// copy, so that a listener may add listeners while it runs.
template <class Event>
void NotifyAnimationListeners(const std::vector<Animation::Callback<Event>>& listeners,
                              Animation& animation, const Event& event) {
    // The size is re-read on each pass, so listeners added during the loop are called in the same
    // pass.
    for (size_t i = 0; i < listeners.size(); ++i) {
        // The copy keeps the running listener valid if adding listeners reallocates the vector.
        const Animation::Callback<Event> listener = listeners[i];
        if (listener) {
            listener(animation, event);
        }
    }
}

}  // namespace

int AnimationChannel::GetMemoryInUse() const {
    // The string's heap use is counted by its capacity.
    return static_cast<int>(sizeof(AnimationChannel) + _name.capacity());
}

Animation::Animation(const std::string& name) : _name(name) {}

// The channel keys still point at the nodes of other's model until Bind re-keys them. The listener
// lists and the model are not copied.
Animation::Animation(const Animation& other)
    : details::RefCounterBase(),
      RefCounter(other),
      _name(other._name),
      _state(other._state),
      _loopMode(other._loopMode),
      _speed(other._speed),
      _weight(other._weight),
      _reverse(other._reverse) {
    for (const auto& entry : other._channels) {
        // Each channel is cloned, so the copy and the original never share a channel object.
        _channels.emplace(entry.first, entry.second->Clone());
    }
}

Animation::HardPtr Animation::Clone() {
    return HardPtr(new Animation(*this));
}

int Animation::GetMemoryInUse() const {
    int bytes = static_cast<int>(sizeof(Animation) + _name.capacity());
    for (const auto& entry : _channels) {
        // Each map entry adds a fixed 8 bytes on top of its channel's own count.
        bytes += 8 + entry.second->GetMemoryInUse();
    }
    return bytes;
}

void Animation::SetReverse(bool reverse) {
    _reverse = reverse;
}

void Animation::Play() {
    if (_state == kPlaying) {
        return;
    }
    const int old = _state;
    NotifyStateChanged(old, kPlaying);
    // Only a start from stopped fires the started listeners; resuming from paused fires just the
    // state change.
    if (old == kStopped) {
        NotifyStarted();
    }
    _state = kPlaying;
}

void Animation::Pause() {
    // Only a playing animation can pause.
    if (_state != kPlaying) {
        return;
    }
    NotifyStateChanged(kPlaying, kPaused);
    _state = kPaused;
}

void Animation::Stop() {
    if (_state == kStopped) {
        return;
    }
    NotifyStateChanged(_state, kStopped);
    _state = kStopped;
}

void Animation::Update(float timeStep) {
    // A zero step or a state other than playing leaves the channels untouched.
    if (timeStep == 0.0f || _state != kPlaying) {
        return;
    }
    // A speed of 2 and a step of 0.016 give 0.032 to every channel and to the update listeners.
    const float scaled = _speed * timeStep;
    for (const auto& entry : _channels) {
        entry.second->Apply(entry.first, scaled);
    }
    NotifyUpdated(scaled);
}

void Animation::SetTicks(int) {}

float Animation::GetProgress() const {
    return 0.0f;
}

void Animation::Bind(ModelNode* model) {
    _model = model;
    // A null model clears the binding but keeps the channels under their old keys.
    if (!model) {
        return;
    }
    // A channel's name is its node's name; the old keys may belong to a model that
    // is gone, so they are not read.
    Channels bound;
    for (auto& entry : _channels) {
        const SceneNode::HardPtr node = model->FindNode(entry.second->GetName());
        if (node) {
            // With channels named "arm" and "leg" and a model holding only "arm", one channel
            // remains. "leg" goes with the old map at the swap.
            bound.emplace(node.get(), std::move(entry.second));
        }
    }
    _channels.swap(bound);
}

float Animation::GetClampedTime() const {
    return 0.0f;
}

float Animation::GetDuration() const {
    return 0.0f;
}

float Animation::GetTicksPerSecond() const {
    return 0.0f;
}

void Animation::AddChannel(SceneNode* node, const AnimationChannel::HardPtr& channel) {
    _channels.emplace(node, channel);
}

bool Animation::RemoveChannels(SceneNode* node) {
    // A null node removes every channel and reports whether there were any.
    if (!node) {
        const bool any = !_channels.empty();
        _channels.clear();
        return any;
    }
    return _channels.erase(node) > 0;
}

void Animation::AddStartedCallback(Callback<AnimationStartedEvent> callback) {
    _onStarted.push_back(std::move(callback));
}

void Animation::AddStateChangedCallback(Callback<AnimationStateChangedEvent> callback) {
    _onStateChanged.push_back(std::move(callback));
}

void Animation::AddEndReachedCallback(Callback<AnimationEndReachedEvent> callback) {
    _onEndReached.push_back(std::move(callback));
}

void Animation::AddUpdatedCallback(Callback<AnimationUpdatedEvent> callback) {
    _onUpdated.push_back(std::move(callback));
}

void Animation::NotifyStarted() {
    NotifyAnimationListeners(_onStarted, *this, AnimationStartedEvent());
}

void Animation::NotifyStateChanged(int oldState, int newState) {
    AnimationStateChangedEvent event;
    event.oldState = oldState;
    event.newState = newState;
    NotifyAnimationListeners(_onStateChanged, *this, event);
}

void Animation::NotifyEndReached(int end) {
    AnimationEndReachedEvent event;
    event.end = end;
    // End-reached listeners also receive the current loop mode.
    event.loopMode = _loopMode;
    NotifyAnimationListeners(_onEndReached, *this, event);
}

void Animation::NotifyUpdated(float timeStep) {
    AnimationUpdatedEvent event;
    event.timeStep = timeStep;
    NotifyAnimationListeners(_onUpdated, *this, event);
}

}  // namespace SceneGraph
