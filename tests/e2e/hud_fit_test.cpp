// The shipped HUD on a phone at DPR 3 (390 x 844 CSS pixels, a notch and a home bar) and in a
// 1280 x 720 window: every text it shows is at least 14 points (CSS pixels) tall, every button
// at least 44 across and high, and all of it inside the safe area. Points are drawable pixels
// divided by the density, as the UI pass draws them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/engine_loop.h"
#include "engine/app/screen_fit.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_tree.h"
#include "game/helpers/pref_keys.h"
#include "game/registry.h"

namespace {

std::string AssetsDir() {
    const char* assets = std::getenv("BREADSHOP_ASSETS");
    return assets && *assets ? assets : BREADSHOP_ASSETS_DIR;
}

struct Fixture {
    const char* name;
    glm::ivec2 pixels;
    float density;
    glm::vec4 insets;  // pixels
};

class HudFit : public ::testing::TestWithParam<Fixture> {};

TEST_P(HudFit, TextsAndButtonsKeepTheirSizeInPointsInsideTheSafeArea) {
    const Fixture& f = GetParam();
    game::RegisterGameTypes();
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
    engine::Scene scene(*prefs);
    engine::SceneLoader::LoadFile(scene, AssetsDir() + "/scenes/shop.json");
    engine::ScreenFit fit;
    fit.Apply(scene, f.pixels, f.density, f.insets);
    engine::EngineLoop::RunFrames(scene, 1, engine::EngineLoop::kDefaultFrameTime);
    // Both office sheets shown, as when their office is entered.
    for (const char* panel : {"Hud/PlayerPanel", "Hud/WorkerPanel"})
        scene.Find(panel)->GetComponent<engine::PanelGroup>()->alpha = 1;

    const engine::Screen& screen = engine::Screen::Of(scene);
    const engine::ScreenRect safe = screen.SafeRect();
    int texts = 0, buttons = 0;
    engine::UiTree::Walk(scene, [&](const engine::UiNode& node) {
        const engine::GameObject& o = *node.object;
        const std::string path = o.Path();
        const auto* label = o.GetComponent<engine::Label>();
        if (label && !label->worldSpace && label->IsEnabled()) {
            ++texts;
            EXPECT_GE(label->fontSize * screen.Scale() / f.density, 14.0f)
                << path << " \"" << label->text << "\"";
        }
        const auto* button = o.GetComponent<engine::Button>();
        if (button && button->IsEnabled()) {
            ++buttons;
            EXPECT_GE(node.rect.size.x / f.density, 44.0f) << path;
            EXPECT_GE(node.rect.size.y / f.density, 44.0f) << path;
        }
        const bool drawn = (label && !label->worldSpace) || button;
        if (!drawn) return;
        const glm::vec2 lo = node.rect.min, hi = node.rect.Max();
        EXPECT_TRUE(lo.x >= safe.min.x - 0.5f && lo.y >= safe.min.y - 0.5f && hi.x <= safe.Max().x + 0.5f &&
                    hi.y <= safe.Max().y + 0.5f)
            << path << " at (" << lo.x << ", " << lo.y << ")-(" << hi.x << ", " << hi.y
            << ") leaves the safe area";
    });
    EXPECT_GT(texts, 10);
    EXPECT_GT(buttons, 6);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, HudFit,
                         ::testing::Values(Fixture{"Phone390x844Dpr3", {1170, 2532}, 3, {0, 141, 0, 102}},
                                           Fixture{"Window1280x720", {1280, 720}, 1, {0, 0, 0, 0}},
                                           Fixture{"Window800x600", {800, 600}, 1, {0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
