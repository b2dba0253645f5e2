// Key-framed animation.
//
// BM_KeyFramedFramesVsBinarySearch: one animation of 1,000 channels, each with
//   1,000 position keys (one per tick, 30 ticks a second), played forwards at 60
//   frames per second: every frame poses the 1,000 nodes through the channels'
//   hinted key search. Beside it, the same poses with a plain binary search over
//   the key times per lookup (std::upper_bound) and otherwise the same work
//   (interpolation, composition, the change added to the node). Prints both in
//   nanoseconds per channel per frame and their ratio (bench/SideBySide.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "SceneGraph/KeyFramedAnimation.h"
#include "SceneGraph/SceneNode.h"
#include "SideBySide.h"

namespace {

constexpr int kBenchChannels = 1000;
constexpr int kBenchKeys = 1000;
constexpr float kBenchTicksPerSecond = 30.0f;
constexpr float kBenchFrame = 1.0f / 60.0f;

using SceneGraph::KeyFramedAnimation;
using SceneGraph::KeyFramedAnimationChannel;
using SceneGraph::SceneNode;

// The reference: the channel's pose at t ticks found by a binary search.
void PoseByBinarySearch(const KeyFramedAnimationChannel& channel, float t, float duration,
                        SceneNode& node) {
    const auto& keys = channel.GetPositionKeys();
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float time, const KeyFramedAnimationChannel::VectorKey& key) {
                             return time < key.time;
                         });
    const size_t i = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
    const size_t j = (i + 1) % keys.size();
    float gap = keys[j].time - keys[i].time;
    if (gap < 0.0f) {
        gap += duration;
    }
    const math::Vector3 position =
        gap > 0.0f ? keys[i].value.Lerp(keys[j].value, (t - keys[i].time) / gap) : keys[i].value;
    const math::Matrix4 pose =
        math::Matrix4::Compose(math::Vector3(), math::Quaternion(), position);
    node.AddToLocalTransform(pose - node.GetBaseTransform());
}

void BM_KeyFramedFramesVsBinarySearch(benchmark::State& state) {
    const float duration = static_cast<float>(kBenchKeys);
    const KeyFramedAnimation::HardPtr animation(
        new KeyFramedAnimation("bench", duration, kBenchTicksPerSecond));
    std::vector<SceneNode::HardPtr> nodes;
    std::vector<KeyFramedAnimationChannel::HardPtr> channels;
    for (int c = 0; c < kBenchChannels; ++c) {
        nodes.emplace_back(new SceneNode("node" + std::to_string(c), nullptr, 0));
        channels.emplace_back(
            new KeyFramedAnimationChannel(nodes.back()->GetName(), animation.get()));
        for (int k = 0; k < kBenchKeys; ++k) {
            channels.back()->AddPositionKey(static_cast<float>(k),
                                            math::Vector3(static_cast<float>(k + c), 0, 0));
        }
        animation->AddChannel(nodes.back().get(), channels.back());
    }
    animation->Play();

    benchside::SideBySide side(state, kBenchChannels);
    for (auto _ : state) {
        for (const SceneNode::HardPtr& node : nodes) {
            node->SetLocalTransform(node->GetBaseTransform());
        }
        side.Engine([&] { animation->Update(kBenchFrame); });
        const float t = animation->GetClampedTime() * kBenchTicksPerSecond;
        for (const SceneNode::HardPtr& node : nodes) {
            node->SetLocalTransform(node->GetBaseTransform());
        }
        side.Reference([&] {
            for (int c = 0; c < kBenchChannels; ++c) {
                PoseByBinarySearch(*channels[c], t, duration, *nodes[c]);
            }
        });
        benchmark::DoNotOptimize(nodes.back()->GetLocalTransform().m[3][0]);
    }
    side.Report();
}

BENCHMARK(BM_KeyFramedFramesVsBinarySearch)->UseManualTime();

}  // namespace
