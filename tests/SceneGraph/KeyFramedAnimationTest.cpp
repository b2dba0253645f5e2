// Key-framed animation: the poses its channels give a node, weights and several
// channels per node, the clock through the four loop modes in both directions,
// lengths that cannot be looped, ticks, progress and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SceneGraph/KeyFramedAnimation.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraphTestKit.h"

namespace {

using SceneGraph::Animation;
using SceneGraph::KeyFramedAnimation;
using SceneGraph::KeyFramedAnimationChannel;
using SceneGraph::ModelNode;
using SceneGraph::SceneNode;
using scenegraphtest::ExpectMatrixNear;

// The channels here add a scaling key of one because a channel without scaling keys poses a zero
// scale.
const math::Vector3 kUnitScale(1, 1, 1);

// A model with one node "n" and a key-framed animation "a" of 10 ticks at the
// given ticks per second; channels for "n" are added by the tests.
class KeyFramedAnimationTest : public ::testing::Test {
protected:
    // The node is added to the model and the model indexed before any animation exists. Each test
    // then starts with 10 ticks at 1 tick per second, a length of 10 seconds.
    void SetUp() override {
        model_ = new ModelNode("model", nullptr, 0);
        node_ = new SceneNode("n", model_.get(), 0);
        model_->AddChild(node_);
        model_->IndexNodes();
        MakeAnimation(10, 1);
    }

    // Each call makes a new animation, adds it to the model and points animation_ at it. Tests
    // that loop over cases call it once per case, so each case starts on a new object.
    void MakeAnimation(float duration, float ticksPerSecond) {
        animation_ = new KeyFramedAnimation("a", duration, ticksPerSecond);
        model_->AddAnimation(animation_);
    }

    // Every call binds another channel to node_, so two calls give the node two channels whose
    // changes add up.
    KeyFramedAnimationChannel::HardPtr AddChannel() {
        const KeyFramedAnimationChannel::HardPtr channel(
            new KeyFramedAnimationChannel("n", animation_.get()));
        animation_->AddChannel(node_.get(), channel);
        return channel;
    }

    // The node's local transform after a model update with the clock at the tick.
    math::Matrix4 PoseAtTicks(int ticks) {
        animation_->SetTicks(ticks);
        model_->Update(0);
        return node_->GetLocalTransform();
    }

    ModelNode::HardPtr model_;
    SceneNode::HardPtr node_;
    KeyFramedAnimation::HardPtr animation_;
};

// With one key of each kind, the pose equals that composition at every tick: before the rotation
// key at 5 and the scaling key at 7, and past the duration at 14. The node's earlier translation
// of (7,7,7) is replaced.
TEST_F(KeyFramedAnimationTest, OneKeyOfEachKindPosesExactlyThoseValuesAtEveryTime) {
    node_->SetTransform(math::Matrix4::Translation(7, 7, 7));
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    const math::Quaternion turn = math::Quaternion::FromYawPitchRoll(0.7f, 0.2f, -0.4f);
    channel->AddPositionKey(0, math::Vector3(1, 2, 3));
    channel->AddRotationKey(5, turn);
    channel->AddScalingKey(7, math::Vector3(2, 3, 4));
    const math::Matrix4 pose =
        math::Matrix4::Compose(math::Vector3(2, 3, 4), turn, math::Vector3(1, 2, 3));
    for (int ticks : {0, 3, 6, 10, 14}) {
        SCOPED_TRACE(ticks);
        ExpectMatrixNear(PoseAtTicks(ticks), pose);
    }

    // One transform key is the whole pose, over the other keys.
    channel->AddTransformKey(2, math::Matrix4::Scaling(5, 5, 5));
    ExpectMatrixNear(PoseAtTicks(4), math::Matrix4::Scaling(5, 5, 5));
}

// Position and rotation are interpolated. Without scaling keys the 3x3 part is all zero, so only
// the translation row is checked.
TEST_F(KeyFramedAnimationTest, KeysAreInterpolatedAndTheLastRunsTowardsTheFirstOverTheWrap) {
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    channel->AddPositionKey(0, math::Vector3(0, 0, 0));
    channel->AddPositionKey(8, math::Vector3(8, 0, 0));
    channel->AddRotationKey(0, math::Quaternion());
    channel->AddRotationKey(8, math::Quaternion(0, 1, 0, 0));
    // Without scaling keys the scale is zero.
    const math::Matrix4 halfway = PoseAtTicks(4);
    EXPECT_NEAR(halfway.m[3][0], 4, 1e-5f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(halfway.m[r][c], 0.0f) << r << "," << c;
        }
    }
    // At 9 ticks: from the key at 8 towards the key at 0, over a gap of 10 - 8.
    EXPECT_NEAR(PoseAtTicks(9).m[3][0], 4, 1e-5f);
}

// Halfway between Translation(2,0,0) and Scaling(3,3,3), each element is averaged: the diagonal
// becomes (1+3)/2 = 2 and x becomes (2+0)/2 = 1. The position key at x = 50 has no effect once
// transform keys exist.
TEST_F(KeyFramedAnimationTest, TransformKeysInterpolateElementByElement) {
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    channel->AddTransformKey(0, math::Matrix4::Translation(2, 0, 0));
    channel->AddTransformKey(8, math::Matrix4::Scaling(3, 3, 3));
    channel->AddPositionKey(0, math::Vector3(50, 0, 0));
    ExpectMatrixNear(PoseAtTicks(4), math::Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1));
}

// Each channel's translation is added times the weight. At 0.5, (4,0,0) and (0,2,0) sum to
// (2,1,0); at weight 0 the node is left at the identity.
TEST_F(KeyFramedAnimationTest, ChannelsOfOneNodeAddTheirChangesTimesTheWeight) {
    const KeyFramedAnimationChannel::HardPtr right = AddChannel();
    right->AddPositionKey(0, math::Vector3(4, 0, 0));
    right->AddScalingKey(0, kUnitScale);
    const KeyFramedAnimationChannel::HardPtr up = AddChannel();
    up->AddPositionKey(0, math::Vector3(0, 2, 0));
    up->AddScalingKey(0, kUnitScale);
    struct Case {
        float weight;
        float x, y;
    };
    for (const Case& c : {Case{1, 4, 2}, Case{0.5f, 2, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.weight);
        animation_->SetWeight(c.weight);
        ExpectMatrixNear(PoseAtTicks(3), math::Matrix4::Translation(c.x, c.y, 0));
    }
}

// A stopped animation still poses the node on Update, overriding the translation of -3. Setting
// reverse while stopped moves the clock to the end, 10.
TEST_F(KeyFramedAnimationTest, AStoppedAnimationPosesItsClockAtTheStartOrWhenReversedTheEnd) {
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    channel->AddPositionKey(0, math::Vector3(0, 0, 0));
    channel->AddPositionKey(10, math::Vector3(10, 0, 0));
    channel->AddScalingKey(0, kUnitScale);
    node_->SetTransform(math::Matrix4::Translation(-3, 0, 0));

    model_->Update(0.5f);
    EXPECT_NEAR(node_->GetLocalTransform().m[3][0], 0, 1e-5f);
    animation_->SetReverse(true);
    EXPECT_FLOAT_EQ(animation_->GetTime(), 10);
    model_->Update(0.5f);
    EXPECT_NEAR(node_->GetLocalTransform().m[3][0], 10, 1e-5f);

    // Playing backwards for one second brings the clock from 10 to 9. Progress is 9 / 10 = 0.9,
    // measured from the start and not from the direction of travel.
    animation_->Play();
    model_->Update(1.0f);
    EXPECT_NEAR(node_->GetLocalTransform().m[3][0], 9, 1e-5f);
    EXPECT_NEAR(animation_->GetProgress(), 0.9f, 1e-6f);
    // Stop puts the clock at the end while reversed and at 0 otherwise.
    animation_->Stop();
    EXPECT_FLOAT_EQ(animation_->GetTime(), 10);
    animation_->SetReverse(false);
    animation_->Stop();
    EXPECT_FLOAT_EQ(animation_->GetTime(), 0);
}

// After sorting, the five numeric times come first in order and both NaN times go last. All 7 keys
// are kept, and the scaling keys are sorted the same way.
TEST_F(KeyFramedAnimationTest, KeysAddedOutOfOrderSortAndATimeThatIsNoNumberGoesLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    for (float t : {5.0f, nan, 1.0f, 3.0f, nan, 0.0f, 9.0f}) {
        channel->AddPositionKey(t, math::Vector3(t, 0, 0));
        channel->AddRotationKey(t, math::Quaternion());
        channel->AddScalingKey(t, kUnitScale);
    }
    channel->SortKeys();
    const auto& keys = channel->GetPositionKeys();
    ASSERT_EQ(keys.size(), 7u);
    const float sorted[] = {0, 1, 3, 5, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(keys[i].time, sorted[i]);
        EXPECT_EQ(channel->GetScalingKeys()[i].time, sorted[i]);
    }
    EXPECT_TRUE(std::isnan(keys[5].time));
    EXPECT_TRUE(std::isnan(keys[6].time));
    // Tick 2 lies halfway between the keys at 1 and 3, so x = 2.
    EXPECT_NEAR(PoseAtTicks(2).m[3][0], 2, 1e-5f);
    // These poses are only required to run with the NaN keys still in the arrays; no value is
    // checked.
    for (int ticks : {0, 4, 9, 10}) {
        PoseAtTicks(ticks);
    }
}

// At 10 ticks per second the length is 1 second. Forwards the clock passes 1.0 and reaches 1.25,
// and backwards it goes from 1.0 to -0.25. Repeat wraps these to 0.25 and 0.75, pause keeps them,
// stop puts the clock at the starting end, and reverse keeps the time and flips the direction.
TEST_F(KeyFramedAnimationTest, EachLoopModeHandlesBothEndsAndTellsIt) {
    struct Case {
        int mode;
        bool reverse;
        int state;
        float time;
        bool reverseAfter;
    };
    const Case cases[] = {
        {Animation::kLoopStop, false, Animation::kStopped, 0.0f, false},
        {Animation::kLoopPause, false, Animation::kPaused, 1.25f, false},
        {Animation::kLoopRepeat, false, Animation::kPlaying, 0.25f, false},
        {Animation::kLoopReverse, false, Animation::kPlaying, 1.25f, true},
        {Animation::kLoopStop, true, Animation::kStopped, 1.0f, true},
        {Animation::kLoopPause, true, Animation::kPaused, -0.25f, true},
        {Animation::kLoopRepeat, true, Animation::kPlaying, 0.75f, true},
        {Animation::kLoopReverse, true, Animation::kPlaying, -0.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.reverse ? " backwards" : " forwards"));
        MakeAnimation(10, 10);
        std::vector<std::vector<int>> ends;
        // Each end event is recorded as {reserved, end, loopMode}. End is 1 for the forward end
        // and 0 for the backward one.
        animation_->AddEndReachedCallback(
            [&ends](Animation&, const SceneGraph::AnimationEndReachedEvent& e) {
                ends.push_back({e.reserved, e.end, e.loopMode});
            });
        animation_->SetLoopMode(c.mode);
        animation_->SetReverse(c.reverse);
        animation_->Play();
        // Four steps of 0.25 reach the length of 1 second exactly without an event; only the fifth
        // step passes the end and fires once.
        for (int frame = 0; frame < 4; ++frame) {
            model_->Update(0.25f);
        }
        EXPECT_TRUE(ends.empty());
        model_->Update(0.25f);
        EXPECT_EQ(ends, (std::vector<std::vector<int>>{{0, c.reverse ? 0 : 1, c.mode}}));
        EXPECT_EQ(animation_->GetState(), c.state);
        EXPECT_FLOAT_EQ(animation_->GetTime(), c.time);
        EXPECT_EQ(animation_->IsReverse(), c.reverseAfter);
    }
}

// A rate of 0 is replaced by the duration, 50, so the length is 1 second. Two half-second steps
// reach progress 1 and the animation still plays; only the further 0.01 passes the end and stops
// it.
TEST_F(KeyFramedAnimationTest, TicksPerSecondOfZeroMakeTheAnimationLastOneSecond) {
    MakeAnimation(50, 0);
    EXPECT_FLOAT_EQ(animation_->GetTicksPerSecond(), 50);
    animation_->SetLoopMode(Animation::kLoopStop);
    animation_->Play();
    model_->Update(0.5f);
    model_->Update(0.5f);
    EXPECT_EQ(animation_->GetState(), Animation::kPlaying);
    EXPECT_FLOAT_EQ(animation_->GetProgress(), 1);
    model_->Update(0.01f);
    EXPECT_EQ(animation_->GetState(), Animation::kStopped);
}

// At 2 ticks per second, 23 ticks wrap to 3 and give 1.5 seconds when the duration is 10 or 10.4,
// and wrap to 1 (0.5 seconds) at 10.5, which rounds to 11. Ticks equal to the duration stay at 5
// seconds, and negative ticks are not wrapped.
TEST_F(KeyFramedAnimationTest, SetTicksWrapsModuloTheRoundedDuration) {
    struct Case {
        float duration;
        int ticks;
        float seconds;
    };
    // At 2 ticks per second.
    const Case cases[] = {
        {10, 4, 2},  {10, 23, 1.5f}, {10.4f, 23, 1.5f}, {10.5f, 23, 0.5f},
        {10, 10, 5}, {0.3f, 2, 1},   {0, 7, 0},         {10, -4, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " " + std::to_string(c.ticks));
        MakeAnimation(c.duration, 2);
        animation_->SetTicks(c.ticks);
        EXPECT_NEAR(animation_->GetTime(), c.seconds, 1e-5f);
    }
    // Progress is 3 of 10 ticks, 0.3, and is clamped to 0 for a negative time.
    MakeAnimation(10, 2);
    animation_->SetTicks(3);
    EXPECT_NEAR(animation_->GetProgress(), 0.3f, 1e-6f);
    animation_->SetTicks(-3);
    EXPECT_FLOAT_EQ(animation_->GetProgress(), 0);
}

// Negative, huge or infinite rates give lengths that may be zero, negative, infinite or NaN. Only
// a positive finite length may keep playing, and then the clock must stay within [0, length]; any
// other length must stop.
TEST_F(KeyFramedAnimationTest, LoopingALengthThatIsNotAPositiveNumberStopsOrEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float ticksPerSecond : {-1.0f, 1e30f, inf}) {
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(std::to_string(ticksPerSecond) + (reverse ? " backwards" : ""));
            MakeAnimation(50, ticksPerSecond);
            // Posed at key times that are not a number (0 x infinity) or huge.
            const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
            for (float t : {0.0f, 20.0f, 40.0f}) {
                channel->AddPositionKey(t, math::Vector3(t, 0, 0));
            }
            animation_->SetReverse(reverse);
            animation_->Play();
            for (int frame = 0; frame < 3; ++frame) {
                model_->Update(0.1f);
            }
            const float length = animation_->GetLength();
            if (length > 0 && std::isfinite(length)) {
                EXPECT_EQ(animation_->GetState(), Animation::kPlaying);
                EXPECT_GE(animation_->GetTime(), 0);
                EXPECT_LE(animation_->GetTime(), length);
            } else {
                EXPECT_EQ(animation_->GetState(), Animation::kStopped);
            }
        }
    }
}

// The clone keeps the duration, the rate and the clock at 4, and holds its own channel owned by
// the copy. Its position key array is the very same object as the original's, compared by address.
TEST_F(KeyFramedAnimationTest, ACopyOwnsCopiedChannelsThatShareTheKeys) {
    const KeyFramedAnimationChannel::HardPtr channel = AddChannel();
    channel->AddPositionKey(0, math::Vector3(1, 0, 0));
    animation_->SetTicks(4);
    const KeyFramedAnimation::HardPtr copy(
        dynamic_cast<KeyFramedAnimation*>(animation_->Clone().get()));
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->GetDuration(), 10);
    EXPECT_FLOAT_EQ(copy->GetTicksPerSecond(), 1);
    EXPECT_FLOAT_EQ(copy->GetTime(), 4);
    ASSERT_EQ(copy->GetChannels().size(), 1u);
    const auto* copied =
        dynamic_cast<KeyFramedAnimationChannel*>(copy->GetChannels().begin()->second.get());
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, channel.get());
    EXPECT_EQ(copied->GetOwner(), copy.get());
    EXPECT_EQ(channel->GetOwner(), animation_.get());
    EXPECT_EQ(&copied->GetPositionKeys(), &channel->GetPositionKeys());
}

}  // namespace
