#include "game/managers/ui_manager.h"

#include <gtest/gtest.h>

#include "engine/ui/panel_group.h"
#include "game/managers/shop_events.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class UIManagerTest : public testing::GameFixture {
protected:
    void SetUp() override {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        worker = &s.CreateObject("WorkerPanel").AddComponent<engine::PanelGroup>();
        player = &s.CreateObject("PlayerPanel").AddComponent<engine::PanelGroup>();
        worker->alpha = player->alpha = 0;
        manager = &s.CreateObject("UI").AddComponent<UIManager>();
        manager->workerUpgradePanel = worker;
        manager->playerUpgradePanel = player;
    }
    engine::PanelGroup* worker = nullptr;
    engine::PanelGroup* player = nullptr;
    UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, CapsTheFrameRateAtSixty) {
    // No frame has run yet, so the cap is set while the scene starts up.
    EXPECT_EQ(scene->GetTime().targetFrameRate, 60);
}

TEST_F(UIManagerTest, EnteringAnOfficeShowsOnlyItsPanelAndClosingHidesBoth) {
    ShopEvents::Of(*scene).EnterResourceArea(ResourceType::Player);
    EXPECT_EQ(player->alpha, 1);
    EXPECT_TRUE(player->interactable && player->blocksRaycasts);
    EXPECT_EQ(worker->alpha, 0);
    ShopEvents::Of(*scene).EnterResourceArea(ResourceType::Worker);
    EXPECT_EQ(worker->alpha, 1);
    ShopEvents::Of(*scene).CloseUpgradePanel();
    for (auto* panel : {worker, player}) {
        EXPECT_EQ(panel->alpha, 0);
        EXPECT_FALSE(panel->interactable);
        EXPECT_FALSE(panel->blocksRaycasts);
    }
}

TEST_F(UIManagerTest, AnAreaTypeOutsideTheEnumerationIsRejected) {
    // The raise throws to its caller; inside a frame the dispatcher logs it and play goes on.
    EXPECT_THROW(ShopEvents::Of(*scene).EnterResourceArea(static_cast<ResourceType>(7)), std::out_of_range);
    EXPECT_EQ(player->alpha, 0);
    EXPECT_EQ(worker->alpha, 0);
}

}  // namespace
}  // namespace game
