#include "engine/nav/nav_system.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace engine {
namespace {

bool SameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NavBox& x, const NavBox& y) {
        return x.centre == y.centre && x.halfExtents == y.halfExtents && x.yaw == y.yaw;
    });
}

}  // namespace

void NavSystem::SetBuildSettings(const NavBuildSettings& newSettings) {
    settings = newSettings;
    baked = false;
}

void NavSystem::Rebuild() {
    surfacesDirty = false;
    std::vector<NavBox> floors;
    std::vector<NavBox> obstacles;
    for (const NavSurface* surface : scene.FindObjectsOfType<NavSurface>()) {
        if (!surface->IsEnabled()) continue;
        (surface->kind == NavSurfaceKind::Obstacle ? obstacles : floors).push_back(surface->Box());
    }
    if (baked && SameBoxes(floors, bakedFloors) && SameBoxes(obstacles, bakedObstacles)) return;
    world.Build(floors, obstacles, settings);
    baked = true;
    bakedFloors = std::move(floors);
    bakedObstacles = std::move(obstacles);
}

void NavSystem::SurfacesChanged() {
    if (loaded) surfacesDirty = true;
}

void NavSystem::OnLoaded() {
    loaded = true;
    Rebuild();
}

void NavSystem::BeforeUpdate(float dt) {
    // A scene put together in code, with no load notice, bakes before its first crowd step.
    if (!loaded) OnLoaded();
    if (surfacesDirty) Rebuild();
    for (const Ref<NavAgent>& ref : agents) {
        if (NavAgent* agent = ref.Get()) agent->TakeObjectPosition();
    }
    world.Update(dt);
    for (const Ref<NavAgent>& ref : agents) {
        if (NavAgent* agent = ref.Get()) agent->FollowAgent(dt);
    }
}

void NavSystem::Track(NavAgent& agent) {
    agents.emplace_back(agent);
}

void NavSystem::Untrack(NavAgent& agent) {
    std::erase_if(agents, [&agent](const Ref<NavAgent>& ref) { return ref == &agent || !ref; });
}

}  // namespace engine
