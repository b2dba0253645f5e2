// SceneGraph::LazyKeyFramedAnimationPool: the lazy animations of one model that
// keep their channels loaded, most recently played first, at most its capacity of
// them. Playing one more removes the channels of the one played least recently,
// which reads them again at its next Play. The pool holds a counted reference to
// each animation it lists, so that an animation its model replaces or drops is
// never reached through a dangling pointer.
// Main thread only. Depends on the lazy animation.
#pragma once

#include <list>

#include "RefCounter.h"
#include "SceneGraph/LazyKeyFramedAnimation.h"

namespace SceneGraph {

class LazyKeyFramedAnimationPool : public RefCounter {
public:
    typedef boost::intrusive_ptr<LazyKeyFramedAnimationPool> HardPtr;
    using Animations = std::list<LazyKeyFramedAnimation::HardPtr>;

    explicit LazyKeyFramedAnimationPool(int capacity) : _capacity(capacity) {}
    ~LazyKeyFramedAnimationPool() override = default;

    // Moves the animation to the front, adds it while there is room, or else
    // removes the channels of the last one and takes its place.
    void Touch(LazyKeyFramedAnimation* animation);

    const Animations& GetAnimations() const { return _animations; }
    int GetCapacity() const { return _capacity; }
    int GetCount() const { return _count; }

private:
    Animations _animations;
    int _capacity;
    int _count = 0;
};

}  // namespace SceneGraph
