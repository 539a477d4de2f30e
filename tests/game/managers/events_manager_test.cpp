#include "game/managers/events_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/store/prefs_store.h"
#include "game/managers/shop_events.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// Counts a scene's OnCloseUpgradePanel for as long as it lives.
class Closes {
public:
    explicit Closes(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnCloseUpgradePanel.Subscribe(this, &Closes::Note);
    }
    ~Closes() { events.OnCloseUpgradePanel.Unsubscribe(this, &Closes::Note); }
    Closes(const Closes&) = delete;
    Closes& operator=(const Closes&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    ShopEvents& events;
};

class EventsManagerTest : public testing::GameFixture {};

// The panels' close control calls the operation bound in the scene: it closes that shop's panels,
// not another's.
TEST_F(EventsManagerTest, TheBoundCloseControlRaisesOnItsOwnSceneOnly) {
    engine::Scene& first = GetScene();
    EventsManager& hub = first.CreateObject("Managers").AddComponent<EventsManager>();
    auto otherPrefs = engine::PrefsStore::InMemory();
    engine::Scene other(*otherPrefs, 2);
    other.CreateObject("Managers").AddComponent<EventsManager>();
    Closes closedHere(first), closedThere(other);

    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find("EventsManager");
    ASSERT_NE(type, nullptr);
    const engine::OperationInfo* close = type->FindOperation("CloseUpgradePanel");
    ASSERT_NE(close, nullptr);
    close->call(hub, nlohmann::json());
    EXPECT_EQ(closedHere.count, 1);
    EXPECT_EQ(closedThere.count, 0);
}

}  // namespace
}  // namespace game
