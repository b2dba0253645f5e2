// The control combinators over fake timers and effects: hand-over, leftovers,
// time limits, repetition, timed effects, the zero and one combinators, empty
// children, stopping and cloning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FXTestCombinators.h"
#include "Support/ReportRecorder.h"

namespace fxtest {
namespace {

using fx::FXPtr;

// One call made on the combinator the case currently holds, with what that call must return. For
// Stop and Clone steps, dt is 0 and the leftover is never read.
struct Step {
    enum Kind { Update, Stop, Clone };
    Kind kind;
    // The time budget handed to update. The loop passes a local copy, and the cases expect update
    // to leave the unused part of the budget in it.
    float dt;
    // What the call returns: "" empty, "self" the combinator called, a timer's name,
    // or "other".
    std::string result;
    // The leftover, read when an update returned empty.
    float leftover;
};

// Builds an update step. The leftover defaults to 0 and is only checked when the expected result
// is "", that is, when the tree ended within this budget.
Step U(float dt, const std::string& result, float leftover = 0.0f) {
    return Step{Step::Update, dt, result, leftover};
}
// A stop spends no time. Its result is compared through Describe in the same way as an update's.
Step StopStep(const std::string& result) {
    return Step{Step::Stop, 0.0f, result, 0.0f};
}
// Every clone in the cases is taken of a combinator, never of a bare timer, so the copy is neither
// the called object nor a TimerFX and Describe reads it as "other".
Step CloneStep() {
    return Step{Step::Clone, 0.0f, "other", 0.0f};
}

// One scenario. build makes a fresh tree, and steps run in order, each on whatever the step before
// it returned. The journal holds every line the timers and effects wrote during the case,
// including lines written when the tree is released at the end.
struct Case {
    std::string name;
    std::function<FXPtr()> build;
    std::vector<Step> steps;
    std::vector<std::string> journal;
    // Failed checks "Non-decreasing combinator under fixpoint".
    size_t fixpointReports = 0;
};

// The checks run in this order, so a call that returns its own object reads "self" even when that
// object is a timer. A different timer reads as its name. For example, a sequence of a (0.5 s)
// then b, updated by 0.7, returns b and reads "b".
std::string Describe(const FXPtr& result, const FXPtr& called) {
    if (!result) {
        return "";
    }
    if (result == called) {
        return "self";
    }
    if (const TimerFX* timer = dynamic_cast<const TimerFX*>(result.get())) {
        return timer->name();
    }
    return "other";
}

// The RecordingEffect inside writes lines such as "apply e 0.250", giving the progress it was
// applied at.
fx::FXEffectPtr Effect(const std::string& name) {
    return fx::FXEffectPtr(new RecordingEffect(name));
}

// Each case drives one tree directly through update, stop and clone, without the registry.
TEST(FXCombinators, StepByStep) {
    using namespace fx;
    // Worked case: timer a of 0.5 gets 0.7, ends with 0.2 left, and b receives that 0.2 in the
    // same frame. The sequence then returns b. b, now 0.8 from its end, is given 1.0 and ends with
    // 0.2 left. In the repetition case, three runs of 0.3 use 0.9 of the 1.0, and the fourth clone
    // gets 0.1 and keeps 0.2 to go.
    const std::vector<Case> cases = {
        {"a sequence hands over in the same frame with the leftover and drops out",
         [] { return P(new FlashFXSeq(Timer("a", 0.5f), Timer("b", 1.0f))); },
         {U(0.7f, "b"), U(1.0f, "", 0.2f)},
         {"update a 0.700 of 0.500", "update b 0.200 of 1.000", "update b 1.000 of 0.800"}},
        {"a parallel pair leaves the branch still running",
         [] { return P(new FlashFXPar(Timer("a", 1.0f), Timer("b", 2.0f))); },
         {U(1.5f, "b"), U(1.0f, "", 0.5f)},
         {"update a 1.500 of 1.000", "update b 1.500 of 2.000", "update b 1.000 of 0.500"}},
        {"a parallel pair ending at once leaves the smaller leftover",
         [] { return P(new FlashFXPar(Timer("a", 1.0f), Timer("b", 0.5f))); },
         {U(2.0f, "", 1.0f)},
         {"update a 2.000 of 1.000", "update b 2.000 of 0.500"}},
        {"atmost 2 s over 1 s ends with its inner",
         [] { return P(new FlashFXTimed(Timer("a", 1.0f), 2.0f, false)); },
         {U(1.5f, "", 0.5f)},
         {"update a 1.500 of 1.000"}},
        {"atmost 2 s over 3 s cuts the inner off without stopping it",
         [] { return P(new FlashFXTimed(Timer("a", 3.0f, true), 2.0f, false)); },
         {U(1.5f, "self"), U(1.0f, "", 0.5f)},
         {"update a 1.500 of 3.000", "update a 0.500 of 1.500", "destroyed a"}},
        {"wait 2 s over 1 s lasts exactly 2 s",
         [] { return P(new FlashFXTimed(Timer("a", 1.0f), 2.0f, true)); },
         {U(1.5f, "self"), U(1.0f, "", 0.5f)},
         {"update a 1.500 of 1.000"}},
        {"wait 2 s over 3 s cuts the inner off without stopping it",
         [] { return P(new FlashFXTimed(Timer("a", 3.0f, true), 2.0f, true)); },
         {U(1.5f, "self"), U(1.0f, "", 0.5f)},
         {"update a 1.500 of 3.000", "update a 0.500 of 1.500", "destroyed a"}},
        {"sleep waits its time over the one combinator",
         [] { return P(new FlashFXTimed(GlobalFXOne(), 0.5f, true)); },
         {U(0.3f, "self"), U(0.3f, "", 0.1f)},
         {}},
        {"a repetition of 0.3 s under 1 s runs three times and is 0.1 s into the fourth",
         [] { return P(new FlashFXFixpoint(Timer("a", 0.3f))); },
         {U(1.0f, "self"), U(0.15f, "self")},
         {"clone a 0.300", "update a 1.000 of 0.300", "clone a+ 0.300", "update a+ 0.700 of 0.300",
          "clone a++ 0.300", "update a++ 0.400 of 0.300", "clone a+++ 0.300",
          "update a+++ 0.100 of 0.300", "update a+++ 0.150 of 0.200"}},
        {"a repetition whose run takes no time reports once and ends",
         [] { return P(new FlashFXFixpoint(Timer("a", 0.0f))); },
         {U(1.0f, "", 1.0f)},
         {"clone a 0.000", "update a 1.000 of 0.000"},
         1},
        {"a timed effect of duration 0 applies progress 1 once and leaves the budget",
         [] { return P(new FlashFXEffectorLocal(Effect("e"), 0.0f)); },
         {U(0.5f, "", 0.5f)},
         {"apply e 1.000"}},
        {"a timed effect applies its progress at every update and 1 at its end",
         [] { return P(new FlashFXEffectorLocal(Effect("e"), 1.0f)); },
         {U(0.0f, "self"), U(0.25f, "self"), U(1.0f, "", 0.25f)},
         {"apply e 0.000", "apply e 0.250", "apply e 1.000"}},
        {"the one combinator never ends", [] { return GlobalFXOne(); }, {U(5.0f, "self")}, {}},
        {"the zero combinator ends at once",
         [] { return GlobalFXZero(); },
         {U(5.0f, "", 5.0f)},
         {}},
        {"a sequence without its first part goes on with its second",
         [] { return P(new FlashFXSeq(FXPtr(), Timer("b", 1.0f))); },
         {U(0.5f, "b")},
         {"update b 0.500 of 1.000"}},
        {"a sequence without its second part ends with its first",
         [] { return P(new FlashFXSeq(Timer("a", 0.5f), FXPtr())); },
         {U(1.0f, "", 0.5f)},
         {"update a 1.000 of 0.500"}},
        {"a parallel pair with one empty branch goes on with the other",
         [] { return P(new FlashFXPar(FXPtr(), Timer("b", 1.0f))); },
         {U(0.5f, "b")},
         {"update b 0.500 of 1.000"}},
        {"an empty parallel pair ends at once",
         [] { return P(new FlashFXPar(FXPtr(), FXPtr())); },
         {U(1.0f, "", 1.0f)},
         {}},
        {"an empty repetition ends at once without a report",
         [] { return P(new FlashFXFixpoint(FXPtr())); },
         {U(1.0f, "", 1.0f)},
         {}},
        {"a negative time limit gives no time back",
         [] { return P(new FlashFXTimed(Timer("a", 1.0f), -1.0f, false)); },
         {U(1.0f, "", 1.0f)},
         {"update a 0.000 of 1.000"}},
        {"a negative duration applies the end at once",
         [] { return P(new FlashFXEffectorLocal(Effect("e"), -1.0f)); },
         {U(1.0f, "", 1.0f)},
         {"apply e 1.000"}},
        {"stopping a sequence stops both parts",
         [] { return P(new FlashFXSeq(Timer("a", 1.0f), Timer("b", 1.0f))); },
         {StopStep("")},
         {"stop a", "stop b"}},
        {"stopping a parallel pair stops both branches",
         [] { return P(new FlashFXPar(Timer("a", 1.0f), Timer("b", 1.0f))); },
         {StopStep("")},
         {"stop a", "stop b"}},
        {"stopping a time limit, a repetition or a timed effect ends it",
         [] {
             // The expected journal for this nested tree has one clone of b and stop lines for a
             // and b only. The stopped timed effect writes no apply line.
             return P(
                 new FlashFXSeq(P(new FlashFXTimed(Timer("a", 1.0f), 2.0f, true)),
                                P(new FlashFXPar(P(new FlashFXFixpoint(Timer("b", 1.0f))),
                                                 P(new FlashFXEffectorLocal(Effect("e"), 1.0f))))));
         },
         {StopStep("")},
         {"clone b 1.000", "stop a", "stop b"}},
        {"a cloned time limit keeps its remaining time and clones its inner",
         [] { return P(new FlashFXTimed(Timer("a", 1.0f), 2.0f, false)); },
         {U(0.5f, "self"), CloneStep(), U(1.0f, "", 0.5f)},
         {"update a 0.500 of 1.000", "clone a 0.500", "update a+ 1.000 of 0.500"}},
        {"a cloned sequence clones both parts",
         [] { return P(new FlashFXSeq(Timer("a", 1.0f), Timer("b", 1.0f))); },
         {CloneStep(), U(1.5f, "b+")},
         {"clone a 1.000", "clone b 1.000", "update a+ 1.500 of 1.000",
          "update b+ 0.500 of 1.000"}},
        {"a cloned timed effect shares its effect and keeps its progress",
         [] { return P(new FlashFXEffectorLocal(Effect("e"), 1.0f)); },
         {U(0.5f, "self"), CloneStep(), U(0.25f, "self")},
         {"apply e 0.500", "apply e 0.750"}},
    };
    // The journal is cleared and a new report recorder is made per case, so neither lines nor
    // reports carry over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        testsupport::ReportRecorder reports;
        // current follows the returned object, so later steps act on the child a combinator handed
        // over, such as b after its sequence ended a.
        FXPtr current = c.build();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            // The copy lets update write the leftover without touching the case table.
            float dt = step.dt;
            FXPtr result;
            switch (step.kind) {
                case Step::Update:
                    result = current->update(dt);
                    break;
                case Step::Stop:
                    result = current->stop();
                    break;
                case Step::Clone:
                    result = current->clone();
                    break;
            }
            EXPECT_EQ(Describe(result, current), step.result);
            // The tolerance absorbs float rounding in subtractions such as 0.7 - 0.5, whose exact
            // result would not compare equal to 0.2.
            if (step.kind == Step::Update && !result) {
                EXPECT_NEAR(dt, step.leftover, 1e-5f);
            }
            // Replacing current releases whatever it held when the result differs. In the atmost
            // case, the time limit returns empty after 2 s, and dropping it destroys timer a,
            // which writes "destroyed a".
            current = result;
        }
        // Releasing the last tree here puts any destruction lines into the journal before it is
        // compared.
        current.reset();
        EXPECT_EQ(Journal(), c.journal);
        // Only the repetition whose run takes no time expects a report. It must carry that title
        // and the message "dtFix > dt", and the repetition ends with the whole budget of 1.0
        // returned.
        EXPECT_EQ(reports.Count(), c.fixpointReports);
        if (c.fixpointReports > 0) {
            EXPECT_TRUE(reports.HasTitle("Non-decreasing combinator under fixpoint"));
            EXPECT_TRUE(reports.HasMessage("dtFix > dt"));
        }
    }
}

// The single zero and one combinators stay the same objects, and clone to
// themselves.
TEST(FXCombinators, ZeroAndOneAreSingleInstances) {
    // Each call returns the same pointer. Cloning either combinator returns it unchanged, stopping
    // the one combinator returns empty, and the casts confirm each object's concrete type.
    EXPECT_EQ(fx::GlobalFXZero(), fx::GlobalFXZero());
    EXPECT_EQ(fx::GlobalFXOne()->clone(), fx::GlobalFXOne());
    EXPECT_EQ(fx::GlobalFXZero()->clone(), fx::GlobalFXZero());
    EXPECT_FALSE(fx::GlobalFXOne()->stop());
    EXPECT_NE(dynamic_cast<fx::FlashFXZero*>(fx::GlobalFXZero().get()), nullptr);
    EXPECT_NE(dynamic_cast<fx::FlashFXOne*>(fx::GlobalFXOne().get()), nullptr);
}

}  // namespace
}  // namespace fxtest
