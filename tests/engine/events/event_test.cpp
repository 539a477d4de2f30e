#include "engine/events/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::ElementsAre;

Event<> changed;
Event<int> withValue;
std::vector<std::string> heard;

struct Listener {
    std::string name;
    Listener* other = nullptr;
    void Hear() { heard.push_back(name); }
    void HearValue(int v) { heard.push_back(name + std::to_string(v)); }
    void HearAndLeave() {
        heard.push_back(name);
        changed.Unsubscribe(this, &Listener::HearAndLeave);
        if (other) changed.Unsubscribe(other, &Listener::Hear);
    }
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { heard.clear(); }
};

TEST_F(EventTest, RaiseWithNobodyListeningDoesNothing) {
    Event<> lonely;
    lonely.Raise();
    EXPECT_EQ(lonely.ListenerCount(), 0u);
}

TEST_F(EventTest, ListenersRunInSubscriptionOrderWithTheArgument) {
    Listener a{"a"}, b{"b"};
    withValue.Subscribe(&a, &Listener::HearValue);
    withValue.Subscribe(&b, &Listener::HearValue);
    withValue.Raise(3);
    EXPECT_THAT(heard, ElementsAre("a3", "b3"));
    withValue.Unsubscribe(&a, &Listener::HearValue);
    withValue.Unsubscribe(&b, &Listener::HearValue);
}

TEST_F(EventTest, UnsubscribeRemovesTheLastEqualListenerOnly) {
    Listener a{"a"}, b{"b"};
    changed.Subscribe(&a, &Listener::Hear);
    changed.Subscribe(&b, &Listener::Hear);
    changed.Subscribe(&a, &Listener::Hear);
    changed.Unsubscribe(&a, &Listener::Hear);
    changed.Unsubscribe(&b, &Listener::Hear);
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("a"));
    changed.Unsubscribe(&a, &Listener::Hear);
    changed.Unsubscribe(&a, &Listener::Hear);  // not there any more: nothing happens
    EXPECT_EQ(changed.ListenerCount(), 0u);
}

TEST_F(EventTest, ChangesDuringARaiseAffectTheNextRaiseOnly) {
    Listener b{"b"};
    Listener a{"a", &b};
    changed.Subscribe(&a, &Listener::HearAndLeave);
    changed.Subscribe(&b, &Listener::Hear);
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("a", "b"));
    heard.clear();
    changed.Raise();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace engine
