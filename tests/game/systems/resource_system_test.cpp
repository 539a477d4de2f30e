#include "game/systems/resource_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/panel_group.h"
#include "game/helpers/extension_methods.h"
#include "game/managers/shop_events.h"
#include "game/managers/ui_manager.h"
#include "support/station_scene.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const glm::vec3 kOutside{0, 0, -5};
const glm::vec3 kWorkerOffice{0, 0, 0};
const glm::vec3 kPlayerOffice{4, 0, 0};

// Records every OnEnterResourceArea while it lives.
class AreaEntries {
public:
    explicit AreaEntries(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnEnterResourceArea.Subscribe(this, &AreaEntries::Note);
    }
    ~AreaEntries() { events.OnEnterResourceArea.Unsubscribe(this, &AreaEntries::Note); }
    AreaEntries(const AreaEntries&) = delete;
    AreaEntries& operator=(const AreaEntries&) = delete;
    std::vector<ResourceType> seen;

private:
    void Note(ResourceType type) { seen.push_back(type); }
    ShopEvents& events;
};

class ResourceSystemTest : public testing::StationScene {
protected:
    ResourceSystemTest() {
        auto build = GetScene().Build();
        MakeArea("WorkerOffice", kWorkerOffice, ResourceType::Worker);
        MakeArea("PlayerOffice", kPlayerOffice, ResourceType::Player);
        player = &MakePlayer(kOutside).gameObject();
        worker = &MakeWorkerBody(kOutside);
        UIManager& ui = GetScene().CreateObject("UI").AddComponent<UIManager>();
        ui.workerUpgradePanel = workerPanel =
            &GetScene().CreateObject("WorkerPanel").AddComponent<engine::PanelGroup>();
        ui.playerUpgradePanel = playerPanel =
            &GetScene().CreateObject("PlayerPanel").AddComponent<engine::PanelGroup>();
        ExtensionMethods::HideCanvas(*workerPanel);
        ExtensionMethods::HideCanvas(*playerPanel);
    }

    void MakeArea(const char* name, glm::vec3 at, ResourceType type) {
        engine::GameObject& o = GetScene().CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {2, 1, 2});
        o.AddComponent<ResourceSystem>().resourceType = type;
    }

    // Long enough for a physics step to meet the body at its new place, even on a clock slowed
    // to a quarter.
    void Walk(engine::GameObject& body, glm::vec3 to) {
        body.transform().SetPosition(to);
        WaitReal(0.12);
    }
    // Frames of real time; the game clock runs at the time scale.
    void WaitReal(double seconds) { engine::EngineLoop::RunSeconds(GetScene(), seconds); }

    engine::GameObject* player = nullptr;
    engine::GameObject* worker = nullptr;
    engine::PanelGroup* workerPanel = nullptr;
    engine::PanelGroup* playerPanel = nullptr;
};

TEST_F(ResourceSystemTest, OnlyThePlayerWalkingInOpensItsOffice) {
    AreaEntries entries(*scene);
    Walk(*worker, kWorkerOffice);
    Walk(*worker, kPlayerOffice);
    EXPECT_THAT(entries.seen, IsEmpty());

    Walk(*player, kWorkerOffice);
    Walk(*player, kOutside);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker, ResourceType::Player));
}

// A close blocks every office: walking out of one and straight into the other opens nothing;
// only walking out of that one too, and back in, does.
TEST_F(ResourceSystemTest, AfterAPanelClosesTheNextOfficeOpensOnlyOnceThePlayerHasLeftIt) {
    AreaEntries entries(*scene);
    Walk(*player, kWorkerOffice);
    ASSERT_THAT(entries.seen, ElementsAre(ResourceType::Worker));
    ShopEvents::Of(*scene).CloseUpgradePanel();
    Walk(*player, kPlayerOffice);
    WaitReal(1);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker));

    Walk(*player, kOutside);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker, ResourceType::Player));
}

// The block ends after 3 seconds of real time, however slow the game clock runs, also for an
// office the player never left.
TEST_F(ResourceSystemTest, TheBlockLiftsAfterThreeRealSeconds) {
    GetScene().GetTime().timeScale = 0.25f;
    AreaEntries entries(*scene);
    ShopEvents::Of(*scene).CloseUpgradePanel();
    WaitReal(2.5);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, IsEmpty());
    WaitReal(0.6);
    Walk(*player, kWorkerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker));
}

// The upgrade office opens only the player panel and the player stands still while it is
// open; the close control hides both panels and gives the player its speed back.
TEST_F(ResourceSystemTest, ThePlayerOfficeOpensOnlyThePlayerPanelAndStopsThePlayerUntilClosed) {
    PlayerMovement& movement = *player->GetComponent<PlayerMovement>();
    WaitReal(0.1);
    ASSERT_GT(movement.curSpeed, 0);
    Walk(*player, kPlayerOffice);
    EXPECT_EQ(playerPanel->alpha, 1);
    EXPECT_TRUE(playerPanel->interactable);
    EXPECT_EQ(workerPanel->alpha, 0);
    EXPECT_FALSE(workerPanel->interactable);
    EXPECT_EQ(movement.curSpeed, 0);

    ShopEvents::Of(*scene).CloseUpgradePanel();
    EXPECT_EQ(playerPanel->alpha, 0);
    EXPECT_EQ(workerPanel->alpha, 0);
    EXPECT_EQ(movement.curSpeed, movement.speed);

    Walk(*player, kOutside);
    WaitReal(3);
    Walk(*player, kWorkerOffice);
    EXPECT_EQ(workerPanel->alpha, 1);
    EXPECT_EQ(playerPanel->alpha, 0);
}

}  // namespace
}  // namespace game
