// Lazy animations and the model's pool: channels read at Play through the reader
// hook, the least recently played animation losing its channels when the pool is
// full, models without a pool, copies and a model destroyed with a full pool.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SceneGraph/LazyKeyFramedAnimation.h"
#include "SceneGraph/LazyKeyFramedAnimationPool.h"
#include "SceneGraph/ModelNode.h"
#include "Support/LogRecorder.h"

namespace {

using SceneGraph::Animation;
using SceneGraph::KeyFramedAnimationChannel;
using SceneGraph::LazyKeyFramedAnimation;
using SceneGraph::ModelNode;
using SceneGraph::SceneNode;

// Models of one node "bone"; the reader gives every animation one channel for it
// and counts the reads by animation name.
class LazyKeyFramedAnimationTest : public ::testing::Test {
protected:
    // Swaps in a reader that stands in for the file: each call counts a read under the animation's
    // name, checks the file the animation was built with, and gives it one channel for "bone"
    // whose single key moves it by one unit along x.
    void SetUp() override {
        // SetChannelReader returns the hook it replaces. Keeping that hook lets TearDown restore
        // it, so neither this reader nor a null reader set by a test outlives the test.
        previousReader_ =
            LazyKeyFramedAnimation::SetChannelReader([this](LazyKeyFramedAnimation& animation) {
                ++reads_[animation.GetName()];
                EXPECT_EQ(animation.GetFilename(), "model.bin");
                const SceneNode::HardPtr bone = animation.GetModel()->FindNode("bone");
                const KeyFramedAnimationChannel::HardPtr channel(
                    new KeyFramedAnimationChannel("bone", &animation));
                channel->AddPositionKey(0, math::Vector3(1, 0, 0));
                animation.AddChannel(bone.get(), channel);
                return true;
            });
    }
    void TearDown() override { LazyKeyFramedAnimation::SetChannelReader(previousReader_); }

    // Sets the capacity before the bone or any animation is added. The tests expect a capacity
    // below two to leave the model with no pool at all.
    static ModelNode::HardPtr MakeModel(int poolCapacity) {
        const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
        model->SetAnimationPoolCapacity(poolCapacity);
        model->AddChild(new SceneNode("bone", model.get(), 0));
        // Indexes the nodes after the bone is attached, so FindNode("bone") finds it in the reader
        // and in the tests.
        model->IndexNodes();
        return model;
    }

    static LazyKeyFramedAnimation::HardPtr AddLazy(ModelNode& model, const std::string& name) {
        const LazyKeyFramedAnimation::HardPtr animation(
            new LazyKeyFramedAnimation(name, 10, 1, "model.bin", 64));
        model.AddAnimation(animation);
        return animation;
    }

    // Reads per animation name, kept in a map so that the whole tally can be compared in one
    // expectation.
    std::map<std::string, int> reads_;
    LazyKeyFramedAnimation::ChannelReader previousReader_;
};

// Relies on the default capacity holding five animations: five plays fill the pool and the sixth
// must evict one.
TEST_F(LazyKeyFramedAnimationTest, ASixthAnimationPlayedTakesTheChannelsOfTheLeastRecent) {
    const ModelNode::HardPtr model = MakeModel(ModelNode::kDefaultAnimationPoolCapacity);
    std::vector<LazyKeyFramedAnimation::HardPtr> animations;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        animations.push_back(AddLazy(*model, name));
        EXPECT_TRUE(animations.back()->GetChannels().empty());
        EXPECT_EQ(animations.back()->GetPool(), model->GetAnimationPool().get());
    }
    for (int i = 0; i < 5; ++i) {
        animations[i]->Play();
    }
    // Played again: to the front, nothing read.
    animations[0]->Play();
    animations[0]->Stop();
    // Stopping keeps a in the pool with its channels, so the count stays at the five played.
    EXPECT_EQ(model->GetAnimationPool()->GetCount(), 5);

    // Trace: after a's replay the order from most recent is a, e, d, c, b. So f's play takes b's
    // channels, b stays in the playing state with none, and the pool still lists five.
    animations[5]->Play();
    EXPECT_TRUE(animations[1]->GetChannels().empty());
    EXPECT_EQ(animations[1]->GetState(), Animation::kPlaying);
    for (int i : {0, 2, 3, 4, 5}) {
        EXPECT_EQ(animations[i]->GetChannels().size(), 1u) << i;
    }
    EXPECT_EQ(model->GetAnimationPool()->GetCount(), 5);
    EXPECT_EQ(model->GetAnimationPool()->GetAnimations().size(), 5u);

    // Playing b again reads it a second time. Because the order is now f, a, e, d, c, this play
    // evicts c, and the tally shows b at 2 and every other name at 1.
    animations[1]->Play();
    EXPECT_EQ(animations[1]->GetChannels().size(), 1u);
    EXPECT_TRUE(animations[2]->GetChannels().empty());
    EXPECT_EQ(reads_, (std::map<std::string, int>{
                          {"a", 1}, {"b", 2}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}}));

    // The channels read drive the model's node: each of the five animations that
    // hold theirs, playing or stopped, adds its move of one unit.
    model->Update(0.1f);
    // The key moves the node by (1, 0, 0), so the x of the node's translation sits at m[3][0].
    // Five animations holding channels give 5.
    EXPECT_NEAR(model->FindNode("bone")->GetLocalTransform().m[3][0], 5, 1e-5f);
}

TEST_F(LazyKeyFramedAnimationTest, WithoutAPoolChannelsAreDroppedAtStopAndReadAgain) {
    // A capacity of one, zero or less leaves the model without a pool. Each Stop then drops the
    // channels and the next Play reads again, which gives two reads per loop.
    for (int capacity : {1, 0, -3}) {
        SCOPED_TRACE(capacity);
        // Cleared for each capacity, so the count of two belongs to this model alone.
        reads_.clear();
        const ModelNode::HardPtr model = MakeModel(capacity);
        EXPECT_FALSE(model->GetAnimationPool());
        EXPECT_FALSE(model->GetAnimationPool());
        const LazyKeyFramedAnimation::HardPtr walk = AddLazy(*model, "walk");
        EXPECT_EQ(walk->GetPool(), nullptr);
        walk->Play();
        EXPECT_EQ(walk->GetChannels().size(), 1u);
        walk->Stop();
        EXPECT_TRUE(walk->GetChannels().empty());
        walk->Play();
        EXPECT_EQ(walk->GetChannels().size(), 1u);
        EXPECT_EQ(reads_["walk"], 2);
    }
}

TEST_F(LazyKeyFramedAnimationTest, ACopyStartsWithAPoolOfItsOwnAndKeepsTheFilePlace) {
    const ModelNode::HardPtr model = MakeModel(3);
    AddLazy(*model, "run")->Play();
    // The clone must still be a ModelNode; otherwise the cast yields null, which the next
    // assertion catches.
    const ModelNode::HardPtr copy(dynamic_cast<ModelNode*>(model->Clone().get()));
    ASSERT_TRUE(copy);
    const auto* run = dynamic_cast<LazyKeyFramedAnimation*>(copy->GetAnimations().at("run").get());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->GetFilename(), "model.bin");
    EXPECT_EQ(run->GetOffset(), 64u);
    ASSERT_TRUE(copy->GetAnimationPool());
    EXPECT_NE(copy->GetAnimationPool(), model->GetAnimationPool());
    EXPECT_EQ(copy->GetAnimationPool()->GetCapacity(), 3);
    // The copy's pool starts empty with the original's capacity, even though run was played in the
    // original before cloning.
    EXPECT_EQ(copy->GetAnimationPool()->GetCount(), 0);
    EXPECT_EQ(run->GetPool(), copy->GetAnimationPool().get());
    // Its channels were copied with the animation and drive the copy's node.
    ASSERT_EQ(run->GetChannels().size(), 1u);
    // The copied channel is keyed by the copy's own bone, not by the original's.
    EXPECT_EQ(run->GetChannels().begin()->first, copy->FindNode("bone").get());
}

// With capacity two, kept and the first "swapped" fill the pool before a second "swapped" replaces
// the first in the model's map.
TEST_F(LazyKeyFramedAnimationTest, AModelDestroyedWithAFullPoolAndReplacedAnimationsIsClean) {
    ModelNode::HardPtr model = MakeModel(2);
    const LazyKeyFramedAnimation::HardPtr kept = AddLazy(*model, "kept");
    kept->Play();
    AddLazy(*model, "swapped")->Play();
    // Replaced while the pool lists it: the pool's reference keeps it alive.
    AddLazy(*model, "swapped");
    model->GetAnimations().at("swapped")->Play();
    // The third play leaves the pool at its capacity of two, so an entry made room for it.
    EXPECT_EQ(model->GetAnimationPool()->GetCount(), 2);
    // Dropping the last reference destroys the model while its pool still lists two animations,
    // one of which is no longer in the model's map.
    model.reset();
    EXPECT_EQ(kept->counter_, 1);
}

TEST_F(LazyKeyFramedAnimationTest, WithoutAReaderPlayReportsAndGoesOnWithoutChannels) {
    // TearDown restores the fixture's reader, so the null reader stays within this test.
    LazyKeyFramedAnimation::SetChannelReader(nullptr);
    const ModelNode::HardPtr model = MakeModel(5);
    const LazyKeyFramedAnimation::HardPtr idle = AddLazy(*model, "idle");
    testsupport::LogRecorder::Instance().Clear();
    idle->Play();
    // Play logs exactly one error naming the animation in quotes, and the animation still counts
    // as playing.
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'idle'"), std::string::npos) << errors[0];
    EXPECT_EQ(idle->GetState(), Animation::kPlaying);
    // Update must run on a playing animation that has no channels.
    model->Update(0.1f);
}

}  // namespace
