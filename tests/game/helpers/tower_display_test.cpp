#include "game/helpers/tower_display.h"

#include <gtest/gtest.h>

#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
#include "engine/mesh/draw_list.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/ui/label.h"
#include "support/carry_scene.h"

namespace game {
namespace {

class TowerDisplayTest : public testing::CarryScene {
protected:
    // A station stack of `items` loaves, each with one renderer, drawing at most `cap`.
    StackingHandler& MakeTower(const std::string& name, int items, int32_t cap) {
        StackingHandler& stack = MakeStation(name, PlayerContents::Food, 0, 0.25f);
        stack.maxDrawnItems = cap;
        stack.countBadge = &Badge(name, stack.stackPivot.Get());
        for (int i = 0; i < items; ++i) {
            engine::GameObject& item = MakeItem(name + "Loaf" + std::to_string(i));
            item.AddComponent<engine::MeshRenderer>();
            stack.AddToStack(item);
        }
        return stack;
    }

    engine::Label& Badge(const std::string& name, engine::Transform* under) {
        engine::GameObject& o = GetScene().CreateObject(name + "Badge", under);
        engine::Label& label = o.AddComponent<engine::Label>();
        label.worldSpace = true;
        return label;
    }

    // Meshes the frame would draw.
    int Drawn() {
        engine::DrawList list;
        engine::MeshRendererSystem::Of(GetScene()).Collect(list);
        return static_cast<int>(list.instances.size());
    }

    static bool BadgeShown(const engine::Ref<engine::Label>& badge) {
        return badge->gameObject().ActiveSelf();
    }
};

TEST_F(TowerDisplayTest, FortyItemsDrawTheCapAndTheBadgeReadsTheWholeCountWhileEveryItemKeepsItsPlace) {
    StackingHandler* stack;
    {
        auto build = GetScene().Build();
        stack = &MakeTower("Counter", 40, 12);
    }
    Run(0.2);
    EXPECT_EQ(Drawn(), 12);
    ASSERT_TRUE(BadgeShown(stack->countBadge));
    EXPECT_EQ(stack->countBadge->Text(),
              "\xC3\x97"
              "40");
    // Just over the twelfth loaf, the top of what is drawn.
    EXPECT_GT(stack->countBadge->transform().LocalPosition().y, 12 * 0.25f);
    EXPECT_LT(stack->countBadge->transform().LocalPosition().y, 14 * 0.25f);
    // Counted, stacked and placed as without the cap: only drawing changed.
    ASSERT_EQ(stack->soupsMade.size(), 40u);
    EXPECT_FLOAT_EQ(stack->curYPos, 40 * 0.25f);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_NEAR(stack->soupsMade[i]->transform().LocalPosition().y, 0.25f * static_cast<float>(i), 1e-5f)
            << i;

    // Taken off the top, as a guest is served from it: drawn in the guest's hands.
    engine::Ref<engine::GameObject> served = stack->GetLastSoupItem();
    EXPECT_TRUE(served->GetComponent<engine::MeshRenderer>()->visible);
    EXPECT_EQ(stack->countBadge->Text(),
              "\xC3\x97"
              "39");
}

TEST_F(TowerDisplayTest, ItemsLeavingATowerAreDrawnAgainAndTheBadgeGoesAtTheCap) {
    StackingHandler* stack;
    StackingSystem* player;
    {
        auto build = GetScene().Build();
        stack = &MakeTower("Machine", 14, 12);
        player = &MakeCarrier("Player", false, 100);
        player->maxDrawnItems = 3;
        player->countBadge = &Badge("Player", player->stackingPos.Get());
    }
    engine::EngineLoop::RunFrames(GetScene(), 1);
    EXPECT_EQ(stack->countBadge->Text(),
              "\xC3\x97"
              "14");

    // The top loaf was hidden on the machine; in the player's hands it is drawn.
    engine::Ref<engine::GameObject> top = stack->soupsMade.back();
    stack->CarrierEntered(*player);
    player->StartStacking(*stack);
    EXPECT_EQ(player->GetStackedItemsCount(), 1);
    EXPECT_TRUE(top->GetComponent<engine::MeshRenderer>()->visible);
    EXPECT_EQ(stack->countBadge->Text(),
              "\xC3\x97"
              "13");
    EXPECT_FALSE(BadgeShown(player->countBadge));

    // Two more leave the machine at its cap: its badge goes; the player's shows past three.
    Run(0.25);
    ASSERT_EQ(stack->soupsMade.size(), 11u);
    EXPECT_FALSE(BadgeShown(stack->countBadge));
    Run(0.1);
    ASSERT_EQ(player->GetStackedItemsCount(), 4);
    ASSERT_TRUE(BadgeShown(player->countBadge));
    EXPECT_EQ(player->countBadge->Text(),
              "\xC3\x97"
              "4");
    EXPECT_FALSE(player->stackedItems.back()->GetComponent<engine::MeshRenderer>()->visible);
    // Ten on the machine, three of the player's four.
    EXPECT_EQ(stack->soupsMade.size(), 10u);
    EXPECT_EQ(Drawn(), 13);
}

TEST_F(TowerDisplayTest, AHiddenTrayStaysHiddenWhenItsDirtyLookComesOn) {
    StackingHandler* stack;
    engine::GameObject* dirty;
    {
        auto build = GetScene().Build();
        stack = &MakeStation("Seat", PlayerContents::DirtyTray, 0, 0.08f);
        stack->maxDrawnItems = 1;
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& tray = MakeItem("Tray" + std::to_string(i));
            tray.AddComponent<engine::MeshRenderer>();
            dirty = &GetScene().CreateObject("Dirty", &tray.transform());
            dirty->AddComponent<engine::MeshRenderer>();
            dirty->SetActive(false);
            stack->AddToStack(tray);
        }
    }
    EXPECT_EQ(Drawn(), 1);
    dirty->SetActive(true);
    EXPECT_EQ(Drawn(), 1);
}

TEST_F(TowerDisplayTest, TheCapAndBadgeLoadFromTheSceneAndANegativeCapIsRefused) {
    engine::SceneLoader::LoadText(GetScene(), R"({ "objects": [
        { "name": "Machine",
          "components": [{ "type": "StackingHandler", "contents": "Food", "stackPivot": "Machine/Out",
                           "maxDrawnItems": 12, "countBadge": "Machine/Out/Badge" }],
          "children": [{ "name": "Out", "children": [
            { "name": "Badge", "components": [{ "type": "Label", "worldSpace": true }] }] }] }
    ] })",
                                  "tower.json");
    auto* machine = GetScene().Find("Machine")->GetComponent<StackingHandler>();
    EXPECT_EQ(machine->maxDrawnItems, 12);
    ASSERT_TRUE(machine->countBadge);
    // Nothing to count yet.
    EXPECT_FALSE(BadgeShown(machine->countBadge));

    EXPECT_THROW(engine::SceneLoader::LoadText(GetScene(), R"({ "objects": [
        { "name": "Bad", "components": [{ "type": "StackingHandler", "stackPivot": "Bad", "maxDrawnItems": -1 }] }
    ] })",
                                               "bad.json"),
                 engine::SceneError);
}

}  // namespace
}  // namespace game
