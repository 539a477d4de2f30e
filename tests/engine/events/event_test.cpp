/*
 * Checks the order in which an event calls its listeners, which of two equal subscriptions an
 * unsubscribe takes, and what a raise does when listeners leave or die while it runs. Listeners
 * append to one shared list, which the fixture clears before each test and the tests compare with
 * the expected order. The events are shared between tests as well, so a subscription left behind
 * would be called by a later test. Plain listeners therefore have to unsubscribe by hand, while
 * scene components are dropped when they are destroyed, at the latest with their scene.
 */
#include "engine/events/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/scene.h"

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
    // Changes the subscriptions from inside the raise that is calling it. It removes only a Hear
    // subscription of the other listener, so that one must have subscribed with Hear for the
    // removal to find it.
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

// With a, b, a subscribed, the first removal takes the last a and the second takes b, so the raise
// hears one a.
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

TEST_F(EventTest, UnsubscribeKeepsTheEarlierOccurrenceInItsPlace) {
    // a, b, a: taking the last a away leaves a, b; taking the first would leave b, a.
    Listener a{"a"}, b{"b"};
    changed.Subscribe(&a, &Listener::Hear);
    changed.Subscribe(&b, &Listener::Hear);
    changed.Subscribe(&a, &Listener::Hear);
    changed.Unsubscribe(&a, &Listener::Hear);
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("a", "b"));
    changed.Unsubscribe(&a, &Listener::Hear);
    changed.Unsubscribe(&b, &Listener::Hear);
    EXPECT_EQ(changed.ListenerCount(), 0u);
}

// The listener a runs first and removes itself and b, yet b is still heard because the raise goes
// on with the listeners it started with. The second raise finds nobody left.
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

// A scene component that subscribes when it wakes and never unsubscribes: its OnDisable (if it
// had one) need not have run when it is destroyed.
class Forgetful : public Component {
public:
    // Read when the event is raised, not when the component subscribes, so tests can set it after
    // AddComponent.
    std::string name;
    void Awake() override { changed.Subscribe(this, &Forgetful::Hear); }
    void Hear() { heard.push_back(name); }
};

// Destroys its victim at once from inside a raise.
class Destroyer : public Component {
public:
    Component* victim = nullptr;
    void OnEnable() override { changed.Subscribe(this, &Destroyer::Hear); }
    void OnDisable() override { changed.Unsubscribe(this, &Destroyer::Hear); }
    void Hear() {
        heard.push_back("destroyer");
        if (victim) scene().DestroyImmediate(victim->gameObject());
        // Cleared so that a second raise does not follow a pointer to a destroyed component.
        victim = nullptr;
    }
};

TEST_F(EventTest, DestroyedComponentThatNeverUnsubscribedIsNotCalled) {
    Scene scene;
    GameObject& disabled = scene.CreateObject("Disabled");
    {
        // Awoken but never enabled: it subscribed, and it gets no OnDisable when it goes.
        auto build = scene.Build();
        disabled.AddComponent<Forgetful>().name = "disabled";
        // Has to happen inside the build scope: once the scope has ended, the component would
        // already have been enabled.
        disabled.GetComponent<Forgetful>()->SetEnabled(false);
    }
    GameObject& plain = scene.CreateObject("Plain");
    plain.AddComponent<Forgetful>().name = "plain";
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("disabled", "plain"));
    heard.clear();
    // Covers both ways to go: at once, and deferred until a frame has run, which is why a frame
    // comes before the raise.
    scene.DestroyImmediate(disabled);
    scene.Destroy(plain);
    scene.Frame(0.005f);
    changed.Raise();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(changed.ListenerCount(), 0u);
}

TEST_F(EventTest, ListenerDestroyedDuringARaiseIsSkippedAndTheRestRun) {
    Scene scene;
    Destroyer& destroyer = scene.CreateObject("Destroyer").AddComponent<Destroyer>();
    Forgetful& victim = scene.CreateObject("Victim").AddComponent<Forgetful>();
    victim.name = "victim";
    Forgetful& after = scene.CreateObject("After").AddComponent<Forgetful>();
    after.name = "after";
    // The subscription order is destroyer, victim, after, so the victim dies before its turn comes
    // in the same raise.
    destroyer.victim = &victim;
    changed.Raise();
    // The raise works on the list it began with, less the listener that died during it.
    EXPECT_THAT(heard, ElementsAre("destroyer", "after"));
    heard.clear();
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("destroyer", "after"));
    scene.DestroyImmediate(after.gameObject());
}

// Automatic removal on destruction must not get in the way of removal by hand, and a component
// that subscribes again is called once, not twice.
TEST_F(EventTest, SceneComponentCanStillUnsubscribeAndSubscribeAgain) {
    Scene scene;
    Forgetful& f = scene.CreateObject("F").AddComponent<Forgetful>();
    f.name = "f";
    changed.Unsubscribe(&f, &Forgetful::Hear);
    changed.Raise();
    EXPECT_TRUE(heard.empty());
    changed.Subscribe(&f, &Forgetful::Hear);
    changed.Raise();
    EXPECT_THAT(heard, ElementsAre("f"));
    changed.Unsubscribe(&f, &Forgetful::Hear);
    EXPECT_EQ(changed.ListenerCount(), 0u);
}

}  // namespace
}  // namespace engine
