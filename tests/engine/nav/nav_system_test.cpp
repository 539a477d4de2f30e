#include "engine/nav/nav_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_test_scene.h"

namespace engine {
namespace {

using test::NavShop;

// Unlocking a station puts a new obstacle in the shop: agents must walk round it from then on,
// and straight through once it is gone again.
TEST(NavSystemTest, ObstacleSwitchedOnAfterLoadIsWalkedAroundAndOffAgainIsNot) {
    NavShop shop;
    GameObject& shelf = shop.scene.CreateObject("Shelf");
    shelf.SetActive(false);
    shelf.transform().SetPosition({1.0f, 0.5f, -4.0f});
    // The shelf covers z from -6 to -2, right up to the floor's south edge, so the straight line
    // along z = -4 is blocked. What is left is the 1.8 m between the shelf's end at z = -2 and the
    // wall's face at z = -0.2.
    shelf.transform().SetLocalScale({0.4f, 1.0f, 4.0f});
    const NavSurface& marker = shelf.AddComponent<NavSurface>();
    // The kind goes through GetComponent because the reference kept for the footprint check is
    // const.
    shelf.GetComponent<NavSurface>()->kind = NavSurfaceKind::Obstacle;
    shelf.SetActive(true);

    const glm::vec3 east{5.0f, 0.0f, -4.0f};
    shop.agent->SetDestination(east);
    ASSERT_GT(shop.WalkUntilNear(east, 20 * 60, 0.15f,
                                 [&] { ASSERT_FALSE(test::InsideFootprint(marker, shop.WalkerPosition())); }),
              0);

    shelf.SetActive(false);
    shop.agent->SetDestination(shop.start);
    // Going round the shelf would take the walker north of z = -2, so staying below -3.5 shows
    // that it walks straight back through where the shelf stood.
    EXPECT_GT(
        shop.WalkUntilNear(shop.start, 20 * 60, 0.15f, [&] { ASSERT_LT(shop.WalkerPosition().z, -3.5f); }),
        0);
}

// A walk planned on the scene's mesh without an agent goes round a station shown after load,
// as the next frame left the mesh; with no floor there is no walk and no nearest point.
TEST(NavSystemTest, PathQueryPlansRoundAStationShownAfterLoad) {
    NavShop shop;
    const NavSystem& nav = shop.scene.System<NavSystem>();
    const glm::vec3 west{-3.0f, 0.0f, -4.0f};
    const glm::vec3 east{5.0f, 0.0f, -4.0f};
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav.FindPath(west, east, corners));
    EXPECT_EQ(corners.size(), 2u);  // open floor: straight across

    test::AddSurface(shop.scene, "Shelf", NavSurfaceKind::Obstacle, {1.0f, 0.5f, -4.0f}, {0.4f, 1.0f, 4.0f});
    EngineLoop::RunFrames(shop.scene, 1, test::kFrame);
    ASSERT_TRUE(nav.FindPath(west, east, corners));
    ASSERT_GT(corners.size(), 2u);
    EXPECT_LT(glm::distance(corners.front(), west), 0.05f);
    EXPECT_LT(glm::distance(corners.back(), east), 0.05f);
    bool goesRound = false;
    for (const glm::vec3& c : corners) goesRound = goesRound || std::abs(c.z + 4.0f) > 2.0f;
    EXPECT_TRUE(goesRound);
    ASSERT_TRUE(nav.NearestPoint({1.0f, 0.0f, -4.0f}).has_value());
    EXPECT_GT(glm::distance(*nav.NearestPoint({1.0f, 0.0f, -4.0f}), glm::vec3(1.0f, 0.0f, -4.0f)), 0.2f);

    Scene bare;
    const NavSystem& none = bare.System<NavSystem>();
    EXPECT_FALSE(none.FindPath(west, east, corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(none.NearestPoint(west).has_value());
}

TEST(NavSystemTest, SceneBuiltWithoutALoadNoticeBakesBeforeItsFirstFrame) {
    Scene scene;
    test::AddSurface(scene, "Floor", NavSurfaceKind::Floor, {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 12.0f});
    GameObject& walker = scene.CreateObject("Walker");
    NavAgent& agent = walker.AddComponent<NavAgent>();
    // No frame has run yet, so this order is given before the scene has a mesh and has to survive
    // the first bake.
    agent.SetDestination({3.0f, 0.0f, 0.0f});
    EngineLoop::RunFrames(scene, 3 * 60);
    EXPECT_LT(glm::distance(walker.transform().Position(), glm::vec3(3.0f, 0.0f, 0.0f)), 0.05f);
}

TEST(NavSystemTest, SceneWithoutFloorLogsItAndItsAgentsStandStill) {
    Scene scene;
    GameObject* walker;
    {
        // The build scope closes with this block, before NotifyLoaded is called, which is the
        // order NavShop uses too.
        auto build = scene.Build();
        test::AddSurface(scene, "Crate", NavSurfaceKind::Obstacle, {0, 0.5f, 0}, {1, 1, 1});
        walker = &scene.CreateObject("Walker");
        walker->transform().SetPosition({2.0f, 0.0f, 2.0f});
        walker->AddComponent<NavAgent>();
    }
    Log::Capture capture;
    scene.NotifyLoaded();
    EXPECT_TRUE(capture.Contains("no walkable floor"));
    NavAgent& agent = *walker->GetComponent<NavAgent>();
    EXPECT_FALSE(agent.IsOnMesh());
    agent.SetDestination({-2.0f, 0.0f, -2.0f});
    EngineLoop::RunFrames(scene, 30);
    // Exact equality holds because an agent off the mesh is not moved at all, not even snapped to
    // a nearby height.
    EXPECT_EQ(walker->transform().Position(), glm::vec3(2.0f, 0.0f, 2.0f));
}

// A 4 x 4 m annex east of the shop's floor, built switched off.
GameObject& SwitchedOffAnnex(NavShop& shop) {
    // The annex spans x from 6 to 10 and so touches the floor's east edge at x = 6. That shared
    // edge lets agents cross once both are baked.
    GameObject& annex = test::AddSurface(shop.scene, "Annex", NavSurfaceKind::Floor, {8.0f, -0.05f, -4.0f},
                                         {4.0f, 0.1f, 4.0f});
    annex.SetActive(false);
    // One frame with the annex off lets the system settle on that state, so switching it on later
    // counts as a change.
    EngineLoop::RunFrames(shop.scene, 1, test::kFrame);
    return annex;
}

float DistanceToMesh(const NavWorld& world, glm::vec3 p) {
    const std::optional<glm::vec3> nearest = world.NearestPoint(p);
    // Without a nearest point the distance is infinite: "far from the mesh" checks then pass and
    // "on the mesh" checks fail.
    return nearest ? glm::distance(*nearest, p) : INFINITY;
}

// Showing or hiding a station changes its obstacle only: the tiles under it are rebuilt in the
// frame that sees the change, never the whole mesh.
TEST(NavSystemTest, StationShownHiddenOrDestroyedRebuildsOnlyTheTilesUnderIt) {
    NavShop shop;
    NavSystem& nav = shop.scene.System<NavSystem>();
    nav.SetBuildSettings({.tileCells = 16});
    // The rebuild puts the 16-cell tiles to use: at 0.1 m a cell they are 1.6 m wide, and 12 m of
    // floor needs 8 a side, 64 in all.
    nav.Rebuild();
    const NavMeshStats baked = nav.World().MeshStats();
    ASSERT_EQ(baked.tiles, 64);

    GameObject& station = test::AddSurface(shop.scene, "Station", NavSurfaceKind::Obstacle,
                                           {3.0f, 0.5f, 3.0f}, {1.0f, 1.0f, 1.0f});
    EngineLoop::RunFrames(shop.scene, 1, test::kFrame);
    const NavMeshStats shown = nav.World().MeshStats();
    EXPECT_EQ(shown.pendingTiles, 0);
    EXPECT_GE(shown.tileBuilds - baked.tileBuilds, 1);
    // Grown by the 0.4 m agent radius the station is 1.8 m wide and lies across two tiles along
    // each axis, hence at most 4.
    EXPECT_LE(shown.tileBuilds - baked.tileBuilds, 4);
    EXPECT_GT(DistanceToMesh(nav.World(), {3.0f, 0.0f, 3.0f}), 0.7f);

    station.SetActive(false);
    EngineLoop::RunFrames(shop.scene, 1, test::kFrame);
    EXPECT_LE(nav.World().MeshStats().tileBuilds - shown.tileBuilds, 4);
    EXPECT_LT(DistanceToMesh(nav.World(), {3.0f, 0.0f, 3.0f}), 0.01f);

    station.SetActive(true);
    EngineLoop::RunFrames(shop.scene, 1, test::kFrame);
    EXPECT_GT(DistanceToMesh(nav.World(), {3.0f, 0.0f, 3.0f}), 0.7f);
    shop.scene.Destroy(station);
    EngineLoop::RunFrames(shop.scene, 2, test::kFrame);
    EXPECT_LT(DistanceToMesh(nav.World(), {3.0f, 0.0f, 3.0f}), 0.01f);
    EXPECT_EQ(nav.World().ObstacleCount(), 1) << "only the wall is left";
    // Four changes of at most 4 tiles each make 16, far below the 64 of a full bake.
    EXPECT_LT(nav.World().MeshStats().tileBuilds - baked.tileBuilds, baked.tiles);
}

// A floor is different: one switched on after load re-bakes, and agents walk onto it.
TEST(NavSystemTest, FloorSwitchedOnAfterLoadIsWalkedOnto) {
    NavShop shop;
    GameObject& annex = SwitchedOffAnnex(shop);
    const glm::vec3 inAnnex{9.0f, 0.0f, -4.0f};
    EXPECT_GT(DistanceToMesh(shop.scene.System<NavSystem>().World(), inAnnex), 2.0f);
    annex.SetActive(true);
    // The order follows the switch with no frame between them, so callers need not wait for the
    // new floor to be baked.
    shop.agent->SetDestination(inAnnex);
    EXPECT_GT(shop.WalkUntilNear(inAnnex, 20 * 60), 0);
}

// The shop's floor moved to 1e9 by one edit of the scene: refused by name; the rest still works.
TEST(NavSystemTest, FloorFarAwayIsRefusedNamingItsObject) {
    Scene scene;
    GameObject* walker;
    // Capturing starts before the scene is built, so a message from either building or loading is
    // caught.
    Log::Capture capture;
    {
        auto build = scene.Build();
        GameObject& shop = scene.CreateObject("Shop");
        GameObject& floor =
            test::AddSurface(scene, "Floor", NavSurfaceKind::Floor, {1e9f, -0.5f, 3.0f}, {18, 1, 20});
        // The parent gives the floor the path 'Shop/Floor', which the error has to quote.
        floor.transform().SetParent(&shop.transform());
        GameObject& pavement =
            test::AddSurface(scene, "Pavement", NavSurfaceKind::Floor, {0.0f, -0.52f, -9.5f}, {14, 1, 5});
        pavement.transform().SetParent(&shop.transform());
        walker = &scene.CreateObject("Walker");
        walker->transform().SetPosition({3.0f, 0.0f, -9.5f});
        walker->AddComponent<NavAgent>();
    }
    scene.NotifyLoaded();
    EXPECT_TRUE(capture.Contains("floor 'Shop/Floor' lies too far out"));
    NavAgent& agent = *walker->GetComponent<NavAgent>();
    ASSERT_TRUE(agent.SetDestination({-3.0f, 0.0f, -9.5f}));
    EngineLoop::RunFrames(scene, 3 * 60);
    // The pavement's top is at -0.52 + 0.5 = -0.02, so the walker ends 2 cm below the height it
    // was sent to.
    EXPECT_LT(glm::distance(walker->transform().Position(), glm::vec3(-3.0f, -0.02f, -9.5f)), 0.1f);
}

}  // namespace
}  // namespace engine
