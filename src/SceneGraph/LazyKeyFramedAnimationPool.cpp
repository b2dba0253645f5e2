/*
 * Keeps a most-recently-played list of lazily read animations, capped at _capacity. Touch moves a
 * listed animation to the front or adds it. When the list is full, the back animation loses its
 * channels.
 */
#include "SceneGraph/LazyKeyFramedAnimationPool.h"

#include <algorithm>

namespace SceneGraph {

void LazyKeyFramedAnimationPool::Touch(LazyKeyFramedAnimation* animation) {
    const auto listed = std::find(_animations.begin(), _animations.end(), animation);
    if (listed != _animations.end()) {
        _animations.splice(_animations.begin(), _animations, listed);
        return;
    }
    if (_count < _capacity) {
        _animations.emplace_front(animation);
        ++_count;
        return;
    }
    if (!_animations.empty()) {
        // The hard pointer keeps the evicted animation alive across RemoveChannels and pop_back.
        // _count stays at capacity because one entry leaves and one enters.
        const LazyKeyFramedAnimation::HardPtr last = _animations.back();
        last->RemoveChannels();
        _animations.pop_back();
    }
    _animations.emplace_front(animation);
}

}  // namespace SceneGraph
