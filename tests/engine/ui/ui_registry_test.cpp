#include "engine/ui/ui_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

// Shop > Pile (a hundred plain notes) and Shop > Sign > Price (a label); Hud (a layout) >
// Plate (plain) beside it.
class UiRegistryTest : public ::testing::Test {
protected:
    UiRegistryTest() {
        auto build = scene.Build();
        GameObject& shop = scene.CreateObject("Shop");
        pile = &scene.CreateObject("Pile", &shop.transform());
        for (int i = 0; i < 100; ++i) scene.CreateObject("Note", &pile->transform());
        sign = &scene.CreateObject("Sign", &shop.transform());
        price = &scene.CreateObject("Price", &sign->transform()).AddComponent<Label>();
        GameObject& hud = scene.CreateObject("Hud");
        hud.AddComponent<RectLayout>();
        plate = &scene.CreateObject("Plate", &hud.transform());
    }

    std::vector<std::string> Walked() {
        std::vector<std::string> names;
        UiTree::Walk(scene, [&](const UiNode& node) { names.push_back(node.object->Name()); });
        return names;
    }

    Scene scene;
    GameObject *pile, *sign, *plate;
    Label* price;
};

TEST_F(UiRegistryTest, TheWalkGoesDownOnlyBranchesHoldingLiveUi) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Walked(), (Names{"Shop", "Sign", "Price", "Hud"}));

    // A label switched on under the pile opens that branch, in the scene's order.
    GameObject& note = pile->transform().Child(3).gameObject();
    Label& tag = note.AddComponent<Label>();
    EXPECT_EQ(Walked(), (Names{"Shop", "Pile", "Note", "Sign", "Price", "Hud"}));

    // Disabled, or its object switched off, a component no longer opens its branch.
    tag.SetEnabled(false);
    price->gameObject().SetActive(false);
    EXPECT_EQ(Walked(), (Names{"Hud"}));
    price->gameObject().SetActive(true);

    // Moved under another parent, the label is found there.
    price->transform().SetParent(&plate->transform(), false);
    EXPECT_EQ(Walked(), (Names{"Hud", "Plate", "Price"}));

    // Destroyed, it is gone from the walk.
    scene.Destroy(price->gameObject());
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(Walked(), (Names{"Hud"}));
}

}  // namespace
}  // namespace engine
