#include "game/bot/bot_navigator.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "game/bot/bot_area.h"
#include "game/support/game_fixture.h"
#include "game/systems/player/player_movement.h"

namespace game {
namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

struct WallCase {
    const char* name;
    bool wallOnMesh;  // the mesh knows the wall and plans round it
};

void PrintTo(const WallCase& c, std::ostream* out) {
    *out << c.name;
}

class BotNavigatorWall : public testing::GameFixture, public ::testing::WithParamInterface<WallCase> {
protected:
    void SetUp() override {
        engine::SceneLoader::LoadFile(NewScene(), std::string(BREADSHOP_TEST_DATA) + "/scenes/bot_wall.json");
        if (GetParam().wallOnMesh) {
            engine::Scene::BuildScope build = scene->Build();
            scene->Find("Wall")->AddComponent<engine::NavSurface>().kind = engine::NavSurfaceKind::Obstacle;
        }
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        player = scene->FindObjectOfType<PlayerMovement>();
        ASSERT_TRUE(stick && player);
        scene->Frame(kFrame);  // the mesh bakes before the first crowd step
    }
    glm::vec3 At() const { return player->transform().Position(); }

    engine::VirtualStick* stick = nullptr;
    PlayerMovement* player = nullptr;
};

// The wall scene's floor with a row of patches across the way to the goal, each a little
// further right, to be kept off one at a time.
class BotNavigatorPatches : public testing::GameFixture {
protected:
    void SetUp() override {
        engine::SceneLoader::LoadFile(NewScene(), std::string(BREADSHOP_TEST_DATA) + "/scenes/bot_wall.json");
        {
            engine::Scene::BuildScope build = scene->Build();
            for (int i = 0; i < 14; ++i) {
                engine::GameObject& o = scene->CreateObject("Patch" + std::to_string(i));
                o.transform().SetPosition({-1.3f + 0.2f * static_cast<float>(i), 0, 0});
                auto& zone = o.AddComponent<engine::Collider>();
                zone.isTrigger = true;
                zone.size = {4, 1, 0.5f};
                patches.emplace_back(zone);
            }
        }
        scene->Frame(kFrame);
        for (auto* s : scene->FindObjectsOfType<engine::NavSurface>()) surfaces.push_back(s);
    }

    // The corners of the walk from the player's start to the goal, keeping off patch `i`.
    std::vector<glm::vec3> Walk(BotNavigator& navigator, size_t i) {
        navigator.Avoid({patches[i]}, surfaces);
        navigator.Steer({0, 0, -4}, {0, 0, 4}, 0.25f, true, kFrame);
        return navigator.Corners();
    }

    std::vector<BotArea> patches;
    std::vector<const engine::NavSurface*> surfaces;
};

// Sent to a point behind the wall: it arrives either way; when the mesh does not know the wall,
// it is found stuck against it and gets round it.
TEST_P(BotNavigatorWall, ReachesTheGoalBehindTheWall) {
    BotNavigator navigator(*scene);
    const glm::vec3 goal = scene->Find("Goal")->transform().Position();
    float seconds = 0;
    for (; seconds < 20 && glm::distance(At(), goal) > 0.3f; seconds += kFrame) {
        stick->SetInput(navigator.Steer(At(), goal, 0.25f, true, kFrame));
        scene->Frame(kFrame);
    }
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_LE(glm::distance(At(), goal), 0.3f) << "stopped at " << At().x << ", " << At().z;
    EXPECT_LT(seconds, 8.0f) << "the way round is about 12 m at 5 m/s";
    if (GetParam().wallOnMesh) {
        EXPECT_EQ(navigator.StuckCount(), 0);
    } else {
        EXPECT_GE(navigator.StuckCount(), 1);
        EXPECT_GE(navigator.Recoveries(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, BotNavigatorWall,
                         ::testing::Values(WallCase{"UnknownToTheMesh", false}, WallCase{"OnTheMesh", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A walk planned after the patches to keep off changed, back to a list met before or past as
// many lists as the navigator keeps meshes for, is the walk a navigator baked for that list alone
// plans.
TEST_F(BotNavigatorPatches, PlansOnTheMeshOfTheCurrentPatches) {
    std::vector<std::vector<glm::vec3>> alone;
    for (size_t i = 0; i < patches.size(); ++i) {
        BotNavigator fresh(*scene);
        alone.push_back(Walk(fresh, i));
    }
    // Each patch sends the walk round its own way, so a walk on the wrong mesh shows.
    for (size_t i = 0; i < alone.size(); ++i)
        for (size_t k = 0; k < i; ++k) ASSERT_NE(alone[i], alone[k]) << "patches " << k << " and " << i;

    BotNavigator navigator(*scene);
    std::vector<size_t> order(patches.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i : {0, 7, 13, 13, 1, 0, 13}) order.push_back(i);
    for (size_t i : order) EXPECT_EQ(Walk(navigator, i), alone[i]) << "patch " << i;
}

// Held still by the game (an open panel), pushing nowhere is not being stuck.
TEST(BotNavigator, HeldStillIsNotStuck) {
    engine::Scene scene;
    BotNavigator navigator(scene);
    for (int i = 0; i < 300; ++i) navigator.Steer({0, 0, 0}, {5, 0, 0}, 0.25f, false, kFrame);
    EXPECT_EQ(navigator.StuckCount(), 0);
    // Free to move but going nowhere, it is.
    for (int i = 0; i < 120; ++i) navigator.Steer({0, 0, 0}, {5, 0, 0}, 0.25f, true, kFrame);
    EXPECT_GE(navigator.StuckCount(), 1);
}

}  // namespace
}  // namespace game
