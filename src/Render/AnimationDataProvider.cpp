// Frame placement shared by the streaming-animation data providers: the inner
// offset common to all frames and the texture size that holds any of them.
#include "Render/AnimationDataProvider.h"

#include <algorithm>
#include <stdexcept>

#include "Utils/Math.h"

namespace Render {
namespace Detail {

AnimationDataProvider::AnimationDataProvider(const std::string& path) : _path(path) {}

AnimationDataProvider::~AnimationDataProvider() = default;

void AnimationDataProvider::AddUser() {
    std::lock_guard<std::mutex> guard(_usersLock);
    if (++_users == 1) {
        Open();
    }
}

void AnimationDataProvider::RemoveUser() {
    std::lock_guard<std::mutex> guard(_usersLock);
    if (_users > 0 && --_users == 0) {
        Close();
    }
}

int AnimationDataProvider::GetUserCount() const {
    std::lock_guard<std::mutex> guard(_usersLock);
    return _users;
}

int AnimationDataProvider::TurnInnerY(int height, int innerY) const {
    const int64_t turned = int64_t(_frameHeight) - height - innerY;
    if (turned < INT32_MIN || turned > INT32_MAX) {
        throw std::runtime_error("Frame placement out of range in '" + _path + "'");
    }
    return int(turned);
}

void AnimationDataProvider::ArrangeFrames(std::vector<FrameBox>& boxes, int minStart) {
    if (boxes.empty()) {
        // Nothing to place: no frame texture is needed.
        _boxes.clear();
        _frameCount = 0;
        _innerOffset = IPoint(0, 0);
        _textureWidth = 0;
        _textureHeight = 0;
        return;
    }
    // 64-bit sums: the values come from files and may be anything.
    int64_t minX = minStart;
    int64_t minY = minStart;
    int64_t maxX = 0;
    int64_t maxY = 0;
    int64_t maxWidth = 0;
    int64_t maxHeight = 0;
    for (const FrameBox& box : boxes) {
        if (box.width < 0 || box.height < 0) {
            throw std::runtime_error("Negative frame size in '" + _path + "'");
        }
        minX = std::min<int64_t>(minX, box.innerX);
        minY = std::min<int64_t>(minY, box.innerY);
        maxX = std::max<int64_t>(maxX, box.innerX);
        maxY = std::max<int64_t>(maxY, box.innerY);
        maxWidth = std::max<int64_t>(maxWidth, box.width);
        maxHeight = std::max<int64_t>(maxHeight, box.height);
    }
    const int64_t width = maxWidth + maxX - minX;
    const int64_t height = maxHeight + maxY - minY;
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        throw std::runtime_error("Frames of '" + _path + "' need a frame texture of " +
                                 std::to_string(width) + "x" + std::to_string(height) +
                                 " pixels; at most " + std::to_string(kMaxTextureSide) +
                                 " a side are allowed");
    }
    // Every inner coordinate lies within the span checked above, so the moved values
    // fit an int.
    for (FrameBox& box : boxes) {
        box.innerX = int(box.innerX - minX);
        box.innerY = int(box.innerY - minY);
    }
    _innerOffset = IPoint(int(minX), int(minY));
    _textureWidth = math::CeilPowerOfTwo(int(width));
    _textureHeight = math::CeilPowerOfTwo(int(height));
    _frameCount = int(boxes.size());
    _boxes.swap(boxes);
}

}  // namespace Detail
}  // namespace Render
