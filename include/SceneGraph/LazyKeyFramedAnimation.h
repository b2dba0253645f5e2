// SceneGraph::LazyKeyFramedAnimation: a key-framed animation of a binary model
// file that reads its channels from the file only when played. The model's pool
// (SceneGraph::LazyKeyFramedAnimationPool) bounds how many of its lazy
// animations keep their channels; without a pool an animation drops them when it
// stops. The binary model reader installs the channel reader.
// Lazy animations live on the heap, held by counted references (the pool takes
// one). Main thread only. Depends on the key-framed animation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "SceneGraph/KeyFramedAnimation.h"

namespace SceneGraph {

class LazyKeyFramedAnimationPool;

class LazyKeyFramedAnimation : public KeyFramedAnimation {
public:
    typedef boost::intrusive_ptr<LazyKeyFramedAnimation> HardPtr;

    // Adds the channels of the animation's block (its file name and offset) for the
    // nodes of its model; answers false after reporting a failure itself.
    using ChannelReader = std::function<bool(LazyKeyFramedAnimation& animation)>;
    // Returns the previous reader.
    static ChannelReader SetChannelReader(ChannelReader reader);

    LazyKeyFramedAnimation(const std::string& name, float duration, float ticksPerSecond,
                           const std::string& filename, uint32_t offset);
    ~LazyKeyFramedAnimation() override = default;

    Animation::HardPtr Clone() override;
    // Reads the channels first when it has none, and touches the pool.
    void Play() override;
    // Without a pool the channels are dropped.
    void Stop() override;
    // Also takes the model's pool.
    void Bind(ModelNode* model) override;

    const std::string& GetFilename() const { return _filename; }
    uint32_t GetOffset() const { return _offset; }
    LazyKeyFramedAnimationPool* GetPool() const { return _pool; }

protected:
    LazyKeyFramedAnimation(const LazyKeyFramedAnimation& other);

    std::string _filename;
    uint32_t _offset;
    LazyKeyFramedAnimationPool* _pool = nullptr;
};

}  // namespace SceneGraph
