// SceneGraph::KeyFramedAnimation and SceneGraph::KeyFramedAnimationChannel: an
// animation with a clock measured against a duration in ticks, and the channels
// that turn the clock into a pose of one node from position, rotation, scaling or
// whole-transform keys.
//
// A channel adds the change from the node's rest transform to its pose, times
// the animation's weight, to the node's local transform; the model resets every
// local transform to the rest before its animations run, so one animation at
// weight 1 sets the pose and several add their changes. Copies of a channel share
// its key arrays; the hints (the keys found last) and the owner are the copy's.
// Main thread only. Depends on the animation base, the key search and the maths
// types.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/Animation.h"
#include "Utils/Matrix4.h"
#include "Utils/Quaternion.h"
#include "Utils/Vector3.h"

namespace SceneGraph {

class KeyFramedAnimation;

class KeyFramedAnimationChannel : public AnimationChannel {
public:
    typedef boost::intrusive_ptr<KeyFramedAnimationChannel> HardPtr;

    // Times are in ticks.
    struct VectorKey {
        float time;
        math::Vector3 value;
    };
    struct QuaternionKey {
        float time;
        math::Quaternion value;
    };
    struct TransformKey {
        float time;
        math::Matrix4 value;
    };

    KeyFramedAnimationChannel(const std::string& name, KeyFramedAnimation* owner);
    ~KeyFramedAnimationChannel() override = default;

    // A copy sharing the keys, with this channel's hints and owner.
    AnimationChannel::HardPtr Clone() override;
    // Poses the node at the owner's clock and adds the weighted change from its
    // rest transform to its local transform. Transform keys, when there are any,
    // give the whole pose; otherwise it is composed of the translation, rotation
    // and scale keys, each absent (zero, identity, zero), single or interpolated.
    void Apply(SceneNode* node, float timeStep) override;

    // Append a key; SortKeys puts each array in time order.
    void AddPositionKey(float time, const math::Vector3& position);
    void AddRotationKey(float time, const math::Quaternion& rotation);
    void AddScalingKey(float time, const math::Vector3& scale);
    void AddTransformKey(float time, const math::Matrix4& transform);
    // Sorts every array by ascending time; keys whose time is not a number go
    // after all others and are kept.
    void SortKeys();

    KeyFramedAnimation* GetOwner() const { return _owner; }
    void SetOwner(KeyFramedAnimation* owner) { _owner = owner; }
    const std::vector<VectorKey>& GetPositionKeys() const { return *_positionKeys; }
    const std::vector<QuaternionKey>& GetRotationKeys() const { return *_rotationKeys; }
    const std::vector<VectorKey>& GetScalingKeys() const { return *_scalingKeys; }
    const std::vector<TransformKey>& GetTransformKeys() const { return *_transformKeys; }

protected:
    KeyFramedAnimationChannel(const KeyFramedAnimationChannel& other) = default;

    // The pose at t ticks.
    math::Matrix4 Pose(float t);

    KeyFramedAnimation* _owner;
    std::shared_ptr<std::vector<VectorKey>> _positionKeys;
    std::shared_ptr<std::vector<QuaternionKey>> _rotationKeys;
    std::shared_ptr<std::vector<VectorKey>> _scalingKeys;
    std::shared_ptr<std::vector<TransformKey>> _transformKeys;
    int _transformHint = 0;
    int _positionHint = 0;
    int _rotationHint = 0;
    int _scalingHint = 0;
};

class KeyFramedAnimation : public Animation {
public:
    typedef boost::intrusive_ptr<KeyFramedAnimation> HardPtr;

    // A duration in ticks; ticks per second given as 0 take the duration's value,
    // so that the animation lasts one second.
    KeyFramedAnimation(const std::string& name, float duration, float ticksPerSecond);
    ~KeyFramedAnimation() override = default;

    // A copy whose channels are owned by the copy.
    Animation::HardPtr Clone() override;
    // Reversing near the start (clock below 0.05 s) moves the clock to the end.
    void SetReverse(bool reverse) override;
    // The clock goes back to the start, or to the end when reversed.
    void Stop() override;
    // While playing, moves the clock and handles the ends by the loop mode; then,
    // in any state, poses the nodes at the clock unless the weight is 0.
    void Update(float timeStep) override;
    // Puts the clock at the tick; more ticks than the duration wrap modulo the
    // duration rounded to a whole number.
    void SetTicks(int ticks) override;
    // The clock as a part of the length, 0..1.
    float GetProgress() const override;
    float GetClampedTime() const override;
    float GetDuration() const override { return _duration; }
    float GetTicksPerSecond() const override { return _ticksPerSecond; }

    // The length in seconds: duration / ticks per second.
    float GetLength() const { return _duration / _ticksPerSecond; }
    // The clock in seconds.
    float GetTime() const { return _time; }

protected:
    KeyFramedAnimation(const KeyFramedAnimation& other);

    // Brings the clock back into the loop after it passed an end; a length that is
    // not a positive finite number stops the animation instead.
    void WrapClock(bool forwards);

    float _duration;
    float _ticksPerSecond;
    float _time = 0.0f;
};

}  // namespace SceneGraph
