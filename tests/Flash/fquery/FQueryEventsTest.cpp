// The event operations of a selection, natively: binding by identity on every
// element, removing, sending one event object to every element in order, the
// value events and the queries whose first answer stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Flash/FlashTestObjects.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/FQueryEvents.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

// A stage holding two sprites A and B; the selection holds A and B in that order.
class FQueryEventsTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        stage = NewSprite("stage");
        a = NewSprite("A");
        b = NewSprite("B");
        S(stage)->addChild(D(a));
        S(stage)->addChild(D(b));
        selection.add(D(a));
        selection.add(D(b));
    }
    void TearDown() override {
        selection.clear();
        FlashTest::TearDown();
    }

    // A handler that logs "<current target> <type> <phase>".
    EventManager::Callback Logging(uint32_t identity, const std::string& label = "") {
        Strings* out = &log;
        return EventManager::Callback(
            [out, label](FlashEvent& e) {
                out->push_back(label + e.getCurrentTarget()->getName() + " " + e.getType() + " " +
                               std::to_string(e.getPhase()));
            },
            identity);
    }

    // A behaviour's way of answering a query: only an unanswered one, then nothing
    // else of the object runs.
    template <class T>
    EventManager::Callback Answering(T answer, uint32_t identity) {
        Strings* out = &log;
        return EventManager::Callback(
            [out, answer](FlashEvent& e) {
                auto& query = dynamic_cast<QueryEvent<T>&>(e);
                out->push_back(e.getCurrentTarget()->getName());
                if (!query.isAnswered()) {
                    query.answer(answer);
                    query.stopImmediatePropagation();
                }
            },
            identity);
    }

    LiveSprite* stage = nullptr;
    LiveSprite* a = nullptr;
    LiveSprite* b = nullptr;
    fquery::FQuerySelector selection;
    Strings log;
};

TEST_F(FQueryEventsTest, BindAddsOnEveryElementOncePerIdentity) {
    fquery::bind(selection, "ping", Logging(7));
    fquery::bind(selection, "ping", Logging(7, "again "));
    fquery::send(selection, "ping");
    EXPECT_EQ(log, (Strings{"A ping 1", "B ping 1"}));

    // Another identity is a second handler; capture handlers run on the way down.
    log.clear();
    fquery::FQuerySelector root(D(stage));
    fquery::bind(root, "ping", Logging(8), true);
    fquery::bind(selection, "ping", Logging(9, "second "));
    fquery::send(selection, "ping");
    EXPECT_EQ(log, (Strings{"stage ping 0", "A ping 1", "second A ping 1", "stage ping 0",
                            "B ping 1", "second B ping 1"}));
}

TEST_F(FQueryEventsTest, UnbindRemovesByIdentityAndUnbindAllRemovesEverything) {
    fquery::bind(selection, "ping", Logging(1, "one "));
    fquery::bind(selection, "ping", Logging(2, "two "));
    fquery::bind(selection, "pong", Logging(3));

    // Removing needs only the identity; an identity never bound changes nothing.
    fquery::unbind(selection, "ping", EventManager::Callback(EventManager::Function(), 1));
    fquery::unbind(selection, "ping", EventManager::Callback(EventManager::Function(), 99));
    fquery::send(selection, "ping");
    EXPECT_EQ(log, (Strings{"two A ping 1", "two B ping 1"}));

    fquery::unbindAll(selection);
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(D(a), "ping"));
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(D(b), "pong"));
}

TEST_F(FQueryEventsTest, OneEventObjectReachesEveryElementAndItsParents) {
    std::vector<FlashEvent*> seen;
    std::vector<bool> upward;
    fquery::bind(selection, "ping",
                 EventManager::Callback(
                     [&](FlashEvent& e) {
                         seen.push_back(&e);
                         upward.push_back(e.isUpward());
                         // Stopping on A does not keep the event from B.
                         e.stopPropagation();
                     },
                     1));
    fquery::send(selection, "ping");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(upward, (std::vector<bool>{true, true}));

    // Without the stop, the upward phase reaches the stage once per element.
    log.clear();
    fquery::FQuerySelector root(D(stage));
    fquery::bind(root, "pong", Logging(2));
    fquery::bind(selection, "pong", Logging(3));
    FlashEvent event("pong", true);
    fquery::send(selection, event);
    EXPECT_EQ(log, (Strings{"A pong 1", "stage pong 2", "B pong 1", "stage pong 2"}));
    EXPECT_EQ(event.getTarget(), D(b));
}

TEST_F(FQueryEventsTest, NamedSendsAndValuesCarryTheirTypeAndValue) {
    std::vector<std::string> got;
    const EventManager::Callback record(
        [&](FlashEvent& e) {
            std::string line = e.getType();
            if (auto* flag = dynamic_cast<ValueEvent<bool>*>(&e)) {
                line += flag->getValue() ? " true" : " false";
            } else if (auto* number = dynamic_cast<ValueEvent<double>*>(&e)) {
                line += " " + std::to_string(number->getValue());
            }
            if (e.getCurrentTarget() == D(a)) {
                got.push_back(line);
            }
        },
        1);
    for (const char* type :
         {"check", "uncheck", "enable", "disable", "setBoolValue", "setNumberValue"}) {
        fquery::bind(selection, type, record);
    }
    fquery::check(selection);
    fquery::uncheck(selection);
    fquery::enable(selection);
    fquery::disable(selection);
    fquery::value(selection, true);
    fquery::value(selection, 2.5);
    EXPECT_EQ(got, (Strings{"check", "uncheck", "enable", "disable", "setBoolValue true",
                            "setNumberValue 2.500000"}));
}

TEST_F(FQueryEventsTest, QueriesAnswerTheFirstAnswerOrTheFallback) {
    // Nobody answers.
    EXPECT_TRUE(fquery::queryBool(selection, true));
    EXPECT_FALSE(fquery::queryBool(selection, false));
    EXPECT_EQ(fquery::queryNumber(selection, 5.0), 5.0);
    fquery::FQuerySelector empty;
    EXPECT_EQ(fquery::queryNumber(empty, -1.0), -1.0);

    // Both answer; B still receives the query but the first answer stands.
    fquery::FQuerySelector justA(D(a));
    fquery::FQuerySelector justB(D(b));
    fquery::bind(justA, "queryBoolValue", Answering<bool>(false, 1));
    fquery::bind(justB, "queryBoolValue", Answering<bool>(true, 1));
    fquery::bind(justA, "queryNumberValue", Answering<double>(3.0, 2));
    fquery::bind(justB, "queryNumberValue", Answering<double>(4.0, 2));
    EXPECT_FALSE(fquery::queryBool(selection, true));
    EXPECT_EQ(log, (Strings{"A", "B"}));
    EXPECT_EQ(fquery::queryNumber(selection, 0.0), 3.0);

    // Only the second element answers.
    fquery::unbindAll(justA);
    EXPECT_TRUE(fquery::queryBool(selection, false));
    EXPECT_EQ(fquery::queryNumber(selection, 0.0), 4.0);
}

TEST_F(FQueryEventsTest, AHandlerThatEmptiesTheSelectionEndsTheWalk) {
    fquery::bind(selection, "ping",
                 EventManager::Callback(
                     [&](FlashEvent& e) {
                         log.push_back(e.getCurrentTarget()->getName());
                         selection.clear();
                     },
                     1));
    fquery::send(selection, "ping");
    EXPECT_EQ(log, (Strings{"A"}));
    EXPECT_EQ(selection.size(), 0);
}

}  // namespace
