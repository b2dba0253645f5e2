// The animation base: state changes and what listeners are told, the base update,
// channels by node, and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/Animation.h"
#include "SceneGraph/SceneNode.h"
#include "SceneGraphTestKit.h"

namespace {

using SceneGraph::Animation;
using SceneGraph::SceneNode;
using scenegraphtest::ChannelApplication;
using scenegraphtest::RecordingChannel;

// Every event an animation tells, as text: "started 0", "state 0 0 1", ...
std::vector<std::string> ListenTo(Animation& animation, std::vector<std::string>& events) {
    // Each callback appends to the caller's vector by reference. The first number in every event's
    // text is the event's reserved field.
    animation.AddStartedCallback([&events](Animation&, const SceneGraph::AnimationStartedEvent& e) {
        events.push_back("started " + std::to_string(e.reserved));
    });
    animation.AddStateChangedCallback(
        [&events](Animation& a, const SceneGraph::AnimationStateChangedEvent& e) {
            // Listeners see the state before the change.
            EXPECT_EQ(a.GetState(), e.oldState);
            // The text is "state reserved old new", with the states as numbers.
            events.push_back("state " + std::to_string(e.reserved) + " " +
                             std::to_string(e.oldState) + " " + std::to_string(e.newState));
        });
    animation.AddUpdatedCallback([&events](Animation&, const SceneGraph::AnimationUpdatedEvent& e) {
        events.push_back("updated " + std::to_string(e.reserved) + " " +
                         std::to_string(e.timeStep));
    });
    return events;
}

// From the table, state 0 is stopped, 1 playing and 2 paused. Play from stopped tells the state
// change and then "started"; play from paused tells only the state change. A call that leaves the
// state unchanged tells nothing, and pause while stopped stays stopped.
TEST(AnimationTest, StateChangesTellTheirListenersAndCallsThatChangeNothingTellNothing) {
    Animation animation("run");
    EXPECT_EQ(animation.GetState(), Animation::kStopped);
    EXPECT_EQ(animation.GetLoopMode(), Animation::kLoopRepeat);
    EXPECT_FLOAT_EQ(animation.GetSpeed(), 1);
    EXPECT_FLOAT_EQ(animation.GetWeight(), 1);
    EXPECT_FALSE(animation.IsReverse());
    std::vector<std::string> events;
    ListenTo(animation, events);

    struct Step {
        const char* call;
        int state;
        std::vector<std::string> events;
    };
    const Step steps[] = {
        {"pause", Animation::kStopped, {}},
        {"stop", Animation::kStopped, {}},
        {"play", Animation::kPlaying, {"state 0 0 1", "started 0"}},
        {"play", Animation::kPlaying, {}},
        {"pause", Animation::kPaused, {"state 0 1 2"}},
        {"pause", Animation::kPaused, {}},
        {"play", Animation::kPlaying, {"state 0 2 1"}},
        {"pause", Animation::kPaused, {"state 0 1 2"}},
        {"stop", Animation::kStopped, {"state 0 2 0"}},
        {"play", Animation::kPlaying, {"state 0 0 1", "started 0"}},
        {"stop", Animation::kStopped, {"state 0 1 0"}},
    };
    // The steps run in order on one animation, each starting from the state the previous step
    // left. The events are cleared first, so each expectation covers only its own call.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.call) + " to " + std::to_string(step.state));
        events.clear();
        const std::string call = step.call;
        if (call == "play")
            animation.Play();
        else if (call == "pause")
            animation.Pause();
        else
            animation.Stop();
        EXPECT_EQ(animation.GetState(), step.state);
        EXPECT_EQ(events, step.events);
    }
}

// Speed 2 doubles each update step, so Update(0.25f) reaches every channel with 0.5. Updates while
// stopped or paused, and a zero step while playing, apply no channel and tell no listener.
TEST(AnimationTest, TheBaseUpdateAppliesEveryChannelWithTheScaledStepOnlyWhilePlaying) {
    SceneNode head("head", nullptr, 0);
    SceneNode tail("tail", nullptr, 0);
    const auto applications = std::make_shared<std::vector<ChannelApplication>>();
    Animation animation("wag");
    animation.AddChannel(&head, new RecordingChannel("head", applications));
    animation.AddChannel(&tail, new RecordingChannel("tail", applications));
    // A second channel on the same node: both tail channels are applied on each update.
    animation.AddChannel(&tail, new RecordingChannel("tail", applications));
    animation.SetSpeed(2);
    std::vector<std::string> events;
    ListenTo(animation, events);

    animation.Update(0.25f);  // stopped
    animation.Play();
    events.clear();
    animation.Update(0.0f);
    EXPECT_TRUE(applications->empty());
    EXPECT_TRUE(events.empty());

    animation.Update(0.25f);
    ASSERT_EQ(applications->size(), 3u);
    for (const ChannelApplication& application : *applications) {
        EXPECT_EQ(application.node->GetName(), application.channel);
        EXPECT_FLOAT_EQ(application.timeStep, 0.5f);
    }
    // std::to_string(0.5f) gives the same "0.500000" text that ListenTo writes.
    EXPECT_EQ(events, (std::vector<std::string>{"updated 0 " + std::to_string(0.5f)}));

    animation.Pause();
    applications->clear();
    animation.Update(0.25f);
    EXPECT_TRUE(applications->empty());

    // Removing by node drops both tail channels in one call and returns true; a call that removes
    // nothing returns false.
    EXPECT_TRUE(animation.RemoveChannels(&tail));
    EXPECT_FALSE(animation.RemoveChannels(&tail));
    EXPECT_EQ(animation.GetChannels().size(), 1u);
    // Called without a node, it removes every channel.
    EXPECT_TRUE(animation.RemoveChannels());
    EXPECT_FALSE(animation.RemoveChannels());
}

// Clone copies the name, state, loop mode, speed, weight and direction. It gives the copy fresh
// clones of the channels on the same nodes, and the copy has no model and no listeners.
TEST(AnimationTest, ACopyKeepsTheSettingsWithCopiedChannelsAndNoListeners) {
    SceneNode head("head", nullptr, 0);
    const auto applications = std::make_shared<std::vector<ChannelApplication>>();
    const Animation::HardPtr animation(new Animation("turn"));
    animation->AddChannel(&head, new RecordingChannel("head", applications));
    animation->SetLoopMode(Animation::kLoopReverse);
    animation->SetSpeed(0.5f);
    animation->SetWeight(0.25f);
    animation->SetReverse(true);
    animation->Play();
    std::vector<std::string> events;
    ListenTo(*animation, events);

    const Animation::HardPtr copy = animation->Clone();
    EXPECT_EQ(copy->GetName(), "turn");
    EXPECT_EQ(copy->GetState(), Animation::kPlaying);
    EXPECT_EQ(copy->GetLoopMode(), Animation::kLoopReverse);
    EXPECT_FLOAT_EQ(copy->GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetWeight(), 0.25f);
    EXPECT_TRUE(copy->IsReverse());
    EXPECT_EQ(copy->GetModel(), nullptr);
    ASSERT_EQ(copy->GetChannels().size(), 1u);
    EXPECT_EQ(copy->GetChannels().begin()->first, &head);
    EXPECT_NE(copy->GetChannels().begin()->second, animation->GetChannels().begin()->second);

    // The copy has no listeners, so updating and stopping it tells nothing. Its cloned channel
    // still records into the shared vector, and the original stays playing.
    events.clear();
    copy->Update(1.0f);
    copy->Stop();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(applications->size(), 1u);
    EXPECT_EQ(animation->GetState(), Animation::kPlaying);

    // Object, name, and per channel 8 bytes and the channel's own estimate.
    EXPECT_EQ(copy->GetMemoryInUse(), animation->GetMemoryInUse() -
                                          static_cast<int>(animation->GetName().capacity()) +
                                          static_cast<int>(copy->GetName().capacity()));
}

}  // namespace
