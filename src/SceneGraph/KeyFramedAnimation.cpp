/*
 * Plays key-framed animations. Each channel holds four key lists of position, rotation, scaling
 * and transform, which SortKeys puts in time order. Pose gives a channel's matrix at a tick time,
 * from transform keys if there are any and otherwise from the other three composed. Apply adds the
 * weighted difference between that pose and the node's base transform to the node's local
 * transform. The animation's clock is advanced by Update, which handles the end according to the
 * loop mode and then applies every channel.
 */
#include "SceneGraph/KeyFramedAnimation.h"

#include <algorithm>
#include <cmath>

#include "SceneGraph/KeyFrameSearch.h"
#include "SceneGraph/SceneNode.h"

namespace SceneGraph {

namespace {

// Changes and weights within this of 0 (or of 1) count as none (or as whole).
constexpr float kKeyFramedEpsilon = 0.00001f;

// Key times from files may be not a number: those keys go after all others, so
// that the order stays a strict weak one.
template <class Key>
void SortKeysByTime(std::vector<Key>& keys) {
    // NaN times compare greater than every number and equal to each other.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (std::isnan(a.time)) {
            return false;
        }
        return std::isnan(b.time) || a.time < b.time;
    });
}

math::Vector3 InterpolateKeyValues(const math::Vector3& a, const math::Vector3& b, float f) {
    return a.Lerp(b, f);
}
math::Quaternion InterpolateKeyValues(const math::Quaternion& a, const math::Quaternion& b,
                                      float f) {
    return a.Slerp(b, f);
}
math::Matrix4 InterpolateKeyValues(const math::Matrix4& a, const math::Matrix4& b, float f) {
    return a.Lerp(b, f);
}

// The value of n >= 2 keys at t ticks: from the key found towards the next one,
// the last key running towards the first over the wrap to the duration.
template <class Key>
auto InterpolateKeys(const std::vector<Key>& keys, float t, int& hint, float duration)
    -> decltype(keys[0].value) {
    const int n = static_cast<int>(keys.size());
    const int i = FindKey(keys, t, hint);
    hint = i;
    // The key after the last one is the first, so the last segment runs over the wrap.
    const int j = (i + 1) % n;
    float gap = keys[j].time - keys[i].time;
    if (gap < 0.0f) {
        // Example: keys at 0 and 8 with duration 10 and i at the key at 8 give gap -8 + 10 = 2, so
        // t = 9 gives f = 0.5.
        gap += duration;
    }
    if (gap > 0.0f) {
        const float f = (t - keys[i].time) / gap;
        return InterpolateKeyValues(keys[i].value, keys[j].value, f);
    }
    // A zero or NaN gap, as with two keys at the same time, gives key i unchanged.
    return keys[i].value;
}

template <class Key, class Value>
Value KeyValueAt(const std::vector<Key>& keys, float t, int& hint, float duration,
                 const Value& none) {
    // No keys gives the caller's default; a single key holds its value at every time.
    if (keys.empty()) {
        return none;
    }
    if (keys.size() == 1) {
        return keys[0].value;
    }
    return InterpolateKeys(keys, t, hint, duration);
}

bool DiffersFromZero(const math::Matrix4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Any element beyond the epsilon counts as a change.
            if (std::fabs(m.m[r][c]) > kKeyFramedEpsilon) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

KeyFramedAnimationChannel::KeyFramedAnimationChannel(const std::string& name,
                                                     KeyFramedAnimation* owner)
    : AnimationChannel(name),
      _owner(owner),
      _positionKeys(std::make_shared<std::vector<VectorKey>>()),
      _rotationKeys(std::make_shared<std::vector<QuaternionKey>>()),
      _scalingKeys(std::make_shared<std::vector<VectorKey>>()),
      _transformKeys(std::make_shared<std::vector<TransformKey>>()) {}

AnimationChannel::HardPtr KeyFramedAnimationChannel::Clone() {
    return AnimationChannel::HardPtr(new KeyFramedAnimationChannel(*this));
}

void KeyFramedAnimationChannel::AddPositionKey(float time, const math::Vector3& position) {
    _positionKeys->push_back({time, position});
}

void KeyFramedAnimationChannel::AddRotationKey(float time, const math::Quaternion& rotation) {
    _rotationKeys->push_back({time, rotation});
}

void KeyFramedAnimationChannel::AddScalingKey(float time, const math::Vector3& scale) {
    _scalingKeys->push_back({time, scale});
}

void KeyFramedAnimationChannel::AddTransformKey(float time, const math::Matrix4& transform) {
    _transformKeys->push_back({time, transform});
}

void KeyFramedAnimationChannel::SortKeys() {
    SortKeysByTime(*_positionKeys);
    SortKeysByTime(*_rotationKeys);
    SortKeysByTime(*_scalingKeys);
    SortKeysByTime(*_transformKeys);
}

math::Matrix4 KeyFramedAnimationChannel::Pose(float t) {
    const float duration = _owner->GetDuration();
    // When transform keys exist, the position, rotation and scaling keys are ignored.
    if (!_transformKeys->empty()) {
        return KeyValueAt(*_transformKeys, t, _transformHint, duration, math::Matrix4::Identity);
    }
    // Without scaling keys the scale is zero, not one.
    const math::Vector3 translation =
        KeyValueAt(*_positionKeys, t, _positionHint, duration, math::Vector3());
    const math::Quaternion rotation =
        KeyValueAt(*_rotationKeys, t, _rotationHint, duration, math::Quaternion());
    const math::Vector3 scale =
        KeyValueAt(*_scalingKeys, t, _scalingHint, duration, math::Vector3());
    return math::Matrix4::Compose(scale, rotation, translation);
}

void KeyFramedAnimationChannel::Apply(SceneNode* node, float) {
    if (!_owner || !node) {
        return;
    }
    // Channels read the animation's clock, clamped to its length and scaled by ticks per second.
    // The time step passed to Apply is not used.
    const float t = _owner->GetClampedTime() * _owner->GetTicksPerSecond();
    // Only the difference from the base transform is added, so several channels or animations
    // acting on one node add up.
    math::Matrix4 change = Pose(t) - node->GetBaseTransform();
    if (!DiffersFromZero(change)) {
        return;
    }
    const float weight = _owner->GetWeight();
    // A weight within the epsilon of 1 is used as 1, which saves the multiplication.
    if (std::fabs(weight - 1.0f) > kKeyFramedEpsilon) {
        change *= weight;
    }
    node->AddToLocalTransform(change);
}

KeyFramedAnimation::KeyFramedAnimation(const std::string& name, float duration,
                                       float ticksPerSecond)
    : Animation(name),
      _duration(duration),
      _ticksPerSecond(ticksPerSecond == 0.0f ? duration : ticksPerSecond) {}

KeyFramedAnimation::KeyFramedAnimation(const KeyFramedAnimation& other)
    : details::RefCounterBase(),
      Animation(other),
      _duration(other._duration),
      _ticksPerSecond(other._ticksPerSecond),
      _time(other._time) {
    // Each key-framed channel in the copy is re-pointed at the copy, so it reads the copy's clock
    // and weight.
    for (auto& entry : _channels) {
        if (auto* channel = dynamic_cast<KeyFramedAnimationChannel*>(entry.second.get())) {
            channel->SetOwner(this);
        }
    }
}

Animation::HardPtr KeyFramedAnimation::Clone() {
    return Animation::HardPtr(new KeyFramedAnimation(*this));
}

void KeyFramedAnimation::SetReverse(bool reverse) {
    _reverse = reverse;
    // Reversing near the start jumps the clock to the end, so playback has something to run back
    // over.
    if (reverse && _time < 0.05f) {
        _time = GetLength();
    }
}

void KeyFramedAnimation::Stop() {
    Animation::Stop();
    // Stopping puts the clock at the start for the current direction: 0 forwards, or the length
    // when reversed.
    _time = _reverse ? GetLength() : 0.0f;
}

void KeyFramedAnimation::WrapClock(bool forwards) {
    const float length = GetLength();
    // A length of zero, a negative length, NaN or infinity cannot be wrapped by, so the animation
    // stops.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        Stop();
        return;
    }
    // The whole number of lengths at once: forwards the clock ends in (0, L],
    // backwards in [0, L), as repeated steps of one length would leave it.
    float wrapped = std::fmod(_time, length);
    if (forwards) {
        if (wrapped <= 0.0f) {
            wrapped += length;
        }
    } else {
        if (wrapped < 0.0f) {
            wrapped += length;
        }
        if (wrapped >= length) {
            wrapped = 0.0f;
        }
    }
    _time = wrapped;
}

void KeyFramedAnimation::Update(float timeStep) {
    // The clock moves only while playing, with a positive duration and a positive step.
    if (_state == kPlaying && _duration > 0.0f && timeStep > 0.0f) {
        const float step = _speed * timeStep;
        NotifyUpdated(step);
        const bool forwards = !_reverse;
        _time += forwards ? step : -step;
        const bool passedEnd = forwards ? _time > GetLength() : _time < 0.0f;
        if (passedEnd) {
            switch (_loopMode) {
                case kLoopRepeat:
                    WrapClock(forwards);
                    break;
                case kLoopStop:
                    Stop();
                    break;
                case kLoopPause:
                    Pause();
                    break;
                case kLoopReverse:
                    // Only the direction flips; the clock stays past the end, and GetClampedTime
                    // holds the pose at the end.
                    _reverse = !_reverse;
                    break;
                default:
                    break;
            }
            // Reports 1 when the end was reached going forwards and 0 when going backwards.
            NotifyEndReached(forwards ? 1 : 0);
        }
    }
    // Channels are applied whenever the weight is non-zero, so a paused or stopped animation still
    // poses its nodes.
    if (_weight != 0.0f) {
        for (const auto& entry : _channels) {
            entry.second->Apply(entry.first, _speed * timeStep);
        }
    }
}

void KeyFramedAnimation::SetTicks(int ticks) {
    if (_duration == 0.0f) {
        _time = 0.0f;
        return;
    }
    long long t = ticks;
    // Example: duration 10 and 25 ticks give 25 % 10 = 5, placing the clock at half the length.
    if (_duration < static_cast<float>(t)) {
        const long long whole = std::llround(_duration);
        // A duration below one half rounds to 0: there is nothing to wrap by.
        if (whole != 0) {
            t %= whole;
        }
    }
    _time = GetLength() * static_cast<float>(t) / _duration;
}

float KeyFramedAnimation::GetProgress() const {
    if (_duration == 0.0f) {
        return 0.0f;
    }
    // The clock in ticks as a fraction of the duration, clamped to the range 0 to 1.
    const float progress = _time * _ticksPerSecond / _duration;
    return std::min(1.0f, std::max(0.0f, progress));
}

float KeyFramedAnimation::GetClampedTime() const {
    const float length = GetLength();
    // Keeps the clock within 0 and the length, which a reversed loop or an overshoot can leave.
    if (_time > length) {
        return length;
    }
    if (_time < 0.0f) {
        return 0.0f;
    }
    return _time;
}

}  // namespace SceneGraph
