/*
 * Builds a small tree of panel groups and checks how alpha, interactability and ray blocking
 * combine from the root down. The static queries are compared with hand-worked values first. The
 * tree walk is then held to those same queries, so the two ways of computing the values cannot
 * drift apart. Both tests rely on the fixture's creation order and on its one inactive branch.
 */
#include "engine/ui/panel_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

// HUD (alpha 0.5) > Panel (alpha 0.5, not interactable) > Row (no group) > Tick (alpha 1.7,
// blocks no rays); Hidden (alpha 0) beside the panel; Off (inactive) under the HUD.
class PanelGroupTest : public ::testing::Test {
protected:
    PanelGroupTest() {
        // Held until the constructor returns, so the whole tree is put together within one build
        // scope.
        auto build = scene.Build();
        hud = &Group(scene.CreateObject("HUD"), 0.5f, true, true);
        panel = &Group(scene.CreateObject("Panel", &hud->transform()), 0.5f, false, true);
        row = &scene.CreateObject("Row", &panel->transform());
        tick = &Group(scene.CreateObject("Tick", &row->transform()), 1.7f, true, false);
        hidden = &Group(scene.CreateObject("Hidden", &hud->transform()), 0, true, true);
        off = &scene.CreateObject("Off", &hud->transform());
        off->SetActive(false);
        // Active itself but under an inactive parent, so the walk has to skip the whole branch and
        // not just its top object.
        scene.CreateObject("Inside", &off->transform());
    }

    GameObject& Group(GameObject& o, float alpha, bool interactable, bool blocks) {
        PanelGroup& g = o.AddComponent<PanelGroup>();
        g.alpha = alpha;
        g.interactable = interactable;
        g.blocksRaycasts = blocks;
        return o;
    }

    Scene scene;
    GameObject *hud, *panel, *row, *tick, *hidden, *off;
};

TEST_F(PanelGroupTest, EffectiveValuesMultiplyAndCombineDownTheTree) {
    struct Case {
        GameObject* object;
        float alpha;
        bool interactable, blocks;
    } cases[] = {
        {hud, 0.5f, true, true},     {panel, 0.25f, false, true}, {row, 0.25f, false, true},
        {tick, 0.25f, false, false},  // its own alpha clamps to 1; its "interactable" cannot undo the panel's
        {hidden, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->Name());
        EXPECT_FLOAT_EQ(PanelGroup::AlphaOf(*c.object), c.alpha);
        EXPECT_EQ(PanelGroup::InteractableOf(*c.object), c.interactable);
        EXPECT_EQ(PanelGroup::BlocksRaycastsOf(*c.object), c.blocks);
    }
    EXPECT_TRUE(panel->GetComponent<PanelGroup>()->Visible());
    EXPECT_FALSE(hidden->GetComponent<PanelGroup>()->Visible());

    // Showing the panel again, the way the game's ShowCanvas does, and dropping the HUD group.
    PanelGroup& p = *panel->GetComponent<PanelGroup>();
    p.alpha = 1;
    p.interactable = true;
    hud->GetComponent<PanelGroup>()->SetEnabled(false);
    // The disabled HUD group no longer contributes its 0.5, leaving the panel's 1 times the tick's
    // 1.7 clamped to 1.
    EXPECT_FLOAT_EQ(PanelGroup::AlphaOf(*tick), 1);
    EXPECT_TRUE(PanelGroup::InteractableOf(*row));
    hud->SetActive(false);
    // Its own alpha is 1 by now, so the inactive parent is what makes it not visible.
    EXPECT_FALSE(p.Visible());
}

TEST_F(PanelGroupTest, TheWalkVisitsInDrawOrderWithTheSameEffectiveValues) {
    std::vector<std::string> order;
    UiTree::Walk(scene, [&](const UiNode& node) {
        order.push_back(node.object->Name());
        SCOPED_TRACE(node.object->Name());
        EXPECT_FLOAT_EQ(node.alpha, PanelGroup::AlphaOf(*node.object));
        EXPECT_EQ(node.interactable, PanelGroup::InteractableOf(*node.object));
        EXPECT_EQ(node.blocksRaycasts, PanelGroup::BlocksRaycastsOf(*node.object));
    });
    // Parents come before their children and siblings in creation order. Hidden is still visited
    // at alpha 0, while Off and Inside are left out.
    EXPECT_EQ(order, (std::vector<std::string>{"HUD", "Panel", "Row", "Tick", "Hidden"}));
}

}  // namespace
}  // namespace engine
