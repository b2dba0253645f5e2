/*
 * An animation whose channels are read only when it is played, through one process-wide reader
 * function that SetChannelReader swaps. Play reads the channels if none are held, then plays. If
 * the model that bound the animation has a pool, Play also reports the animation to that pool, and
 * the pool removes channels from the least recently played animations. Without a pool, Stop drops
 * the channels, and the next Play reads them again. Bind must run before Play for the pool to be
 * known.
 */
#include "SceneGraph/LazyKeyFramedAnimation.h"

#include <utility>

#include "Core/Log.h"
#include "SceneGraph/LazyKeyFramedAnimationPool.h"
#include "SceneGraph/ModelNode.h"

namespace SceneGraph {

namespace {

// A function-local static is built on its first use, so the reader exists whatever the order in
// which files' statics are initialized.
LazyKeyFramedAnimation::ChannelReader& LazyAnimationChannelReader() {
    static LazyKeyFramedAnimation::ChannelReader reader;
    return reader;
}

}  // namespace

LazyKeyFramedAnimation::ChannelReader LazyKeyFramedAnimation::SetChannelReader(
    ChannelReader reader) {
    // The old reader is handed back so that a caller can put it back later.
    ChannelReader previous = std::move(LazyAnimationChannelReader());
    LazyAnimationChannelReader() = std::move(reader);
    return previous;
}

LazyKeyFramedAnimation::LazyKeyFramedAnimation(const std::string& name, float duration,
                                               float ticksPerSecond, const std::string& filename,
                                               uint32_t offset)
    : KeyFramedAnimation(name, duration, ticksPerSecond), _filename(filename), _offset(offset) {}

LazyKeyFramedAnimation::LazyKeyFramedAnimation(const LazyKeyFramedAnimation& other)
    : details::RefCounterBase(),
      KeyFramedAnimation(other),
      _filename(other._filename),
      _offset(other._offset) {}

Animation::HardPtr LazyKeyFramedAnimation::Clone() {
    return Animation::HardPtr(new LazyKeyFramedAnimation(*this));
}

void LazyKeyFramedAnimation::Play() {
    // Channels are read only when none are held, so a replay or a pool-kept animation does not
    // read again. With no reader, an error is logged and Play still runs with no channels.
    if (_channels.empty()) {
        const ChannelReader& reader = LazyAnimationChannelReader();
        if (reader) {
            reader(*this);
        } else {
            WriteError("No reader for the channels of animation '" + _name + "' of '" + _filename +
                       "' at " + std::to_string(_offset));
        }
    }
    KeyFramedAnimation::Play();
    // Touch moves this animation to the front of the pool's most-recently-played list, which may
    // evict the list's last entry.
    if (_pool) {
        _pool->Touch(this);
    }
}

void LazyKeyFramedAnimation::Stop() {
    KeyFramedAnimation::Stop();
    // With a pool, the pool decides when the channels go. Without one, every stop frees them.
    if (!_pool) {
        RemoveChannels();
    }
}

void LazyKeyFramedAnimation::Bind(ModelNode* model) {
    KeyFramedAnimation::Bind(model);
    // Unbinding with a null model clears the pool. GetAnimationPool also gives null when the
    // model's pool capacity is 1 or less.
    _pool = model ? model->GetAnimationPool().get() : nullptr;
}

}  // namespace SceneGraph
