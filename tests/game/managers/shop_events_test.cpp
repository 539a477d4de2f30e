#include "game/managers/shop_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/store/prefs_store.h"
#include "support/game_fixture.h"

namespace game {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> heard;

// Subscribes to its own scene's events while enabled, as every listener of the game does.
class OfficeListener : public engine::Component {
public:
    std::string label;
    void OnEnable() override {
        ShopEvents::Of(scene()).OnEnterResourceArea.Subscribe(this, &OfficeListener::Entered);
    }
    void OnDisable() override {
        ShopEvents::Of(scene()).OnEnterResourceArea.Unsubscribe(this, &OfficeListener::Entered);
    }
    void Entered(ResourceType type) { heard.push_back(label + ":" + engine::EnumToString(type)); }
};

class ShopEventsTest : public testing::GameFixture {
protected:
    void SetUp() override { heard.clear(); }
};

TEST_F(ShopEventsTest, RaisingWithNobodyListeningDoesNothing) {
    ShopEvents& events = ShopEvents::Of(GetScene());
    events.DineInCustomerServed();
    events.DriveThurCustomerServed();
    events.AddWorkerEvent();
    events.EnterResourceArea(ResourceType::Player);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ShopEventsTest, ListenersHearTheAreaOncePerRaiseInEnableOrderEvenAfterReenabling) {
    engine::Scene& s = GetScene();
    OfficeListener& panels = s.CreateObject("Panels").AddComponent<OfficeListener>();
    panels.label = "panels";
    OfficeListener& player = s.CreateObject("Player").AddComponent<OfficeListener>();
    player.label = "player";
    panels.SetEnabled(false);
    panels.SetEnabled(true);
    ShopEvents& events = ShopEvents::Of(s);
    events.EnterResourceArea(ResourceType::Player);
    EXPECT_THAT(heard, ElementsAre("player:Player", "panels:Player"));
    player.gameObject().SetActive(false);
    events.EnterResourceArea(ResourceType::Worker);
    EXPECT_THAT(heard, ElementsAre("player:Player", "panels:Player", "panels:Worker"));
    EXPECT_EQ(events.OnEnterResourceArea.ListenerCount(), 1u);
}

// Two shops in one process: each hears only its own raises, and one that goes takes its events
// with it while the other's stay.
TEST_F(ShopEventsTest, EachSceneHearsOnlyItsOwnEvents) {
    engine::Scene& first = GetScene();
    OfficeListener& here = first.CreateObject("Panels").AddComponent<OfficeListener>();
    here.label = "first";
    auto otherPrefs = engine::PrefsStore::InMemory();
    auto other = std::make_unique<engine::Scene>(*otherPrefs, 2);
    OfficeListener& there = other->CreateObject("Panels").AddComponent<OfficeListener>();
    there.label = "other";
    ASSERT_NE(&ShopEvents::Of(first), &ShopEvents::Of(*other));

    ShopEvents::Of(first).EnterResourceArea(ResourceType::Player);
    ShopEvents::Of(*other).EnterResourceArea(ResourceType::Worker);
    EXPECT_THAT(heard, ElementsAre("first:Player", "other:Worker"));

    const std::weak_ptr<const void> otherAlive = ShopEvents::Of(*other).Lifetime();
    EXPECT_FALSE(otherAlive.expired());
    other.reset();
    EXPECT_TRUE(otherAlive.expired()) << "the events go with their scene";
    ShopEvents::Of(first).EnterResourceArea(ResourceType::Worker);
    EXPECT_THAT(heard, ElementsAre("first:Player", "other:Worker", "first:Worker"));
}

}  // namespace
}  // namespace game
