/*
 * Checks that the game's static events reach the components subscribed at that moment, in the
 * order they subscribed. Each OfficeListener subscribes when enabled, unsubscribes when disabled
 * and appends what it hears to one shared list, so the list shows both who was called and in which
 * order.
 */
#include "game/managers/events_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace game {
namespace {

using ::testing::ElementsAre;

// Shared by all listeners and tests here, so SetUp empties it before each test.
std::vector<std::string> heard;

// Subscribes while enabled, as every listener of the game does.
class OfficeListener : public engine::Component {
public:
    std::string label;
    void OnEnable() override { EventsManager::OnEnterResourceArea.Subscribe(this, &OfficeListener::Entered); }
    void OnDisable() override {
        EventsManager::OnEnterResourceArea.Unsubscribe(this, &OfficeListener::Entered);
    }
    void Entered(ResourceType type) { heard.push_back(label + ":" + engine::EnumToString(type)); }
};

class EventsManagerTest : public testing::GameFixture {
protected:
    void SetUp() override { heard.clear(); }
};

TEST_F(EventsManagerTest, RaisingWithNobodyListeningDoesNothing) {
    EventsManager::DineInCustomerServed();
    EventsManager::DriveThurCustomerServed();
    EventsManager::AddWorkerEvent();
    EventsManager::EnterResourceArea(ResourceType::Player);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventsManagerTest, ListenersHearTheAreaOncePerRaiseInEnableOrderEvenAfterReenabling) {
    engine::Scene& s = GetScene();
    OfficeListener& panels = s.CreateObject("Panels").AddComponent<OfficeListener>();
    panels.label = "panels";
    OfficeListener& player = s.CreateObject("Player").AddComponent<OfficeListener>();
    player.label = "player";
    // Off and on again moves this listener behind the player, and must not leave it subscribed
    // twice.
    panels.SetEnabled(false);
    panels.SetEnabled(true);
    EventsManager::EnterResourceArea(ResourceType::Player);
    EXPECT_THAT(heard, ElementsAre("player:Player", "panels:Player"));
    player.gameObject().SetActive(false);
    EventsManager::EnterResourceArea(ResourceType::Worker);
    EXPECT_THAT(heard, ElementsAre("player:Player", "panels:Player", "panels:Worker"));
    // Destroying the scene disables the listener still active; otherwise the static event would
    // keep a pointer to a dead component.
    scene.reset();
    EXPECT_EQ(EventsManager::OnEnterResourceArea.ListenerCount(), 0u);
}

}  // namespace
}  // namespace game
