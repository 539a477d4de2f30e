#include "engine/nav/nav_system.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/core/scene.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace engine {
namespace {

// Compares exactly and leaves the name out, so a renamed object causes no rebuild.
bool SameBox(const NavBox& x, const NavBox& y) {
    return x.centre == y.centre && x.halfExtents == y.halfExtents && x.yaw == y.yaw;
}

// Order counts: the same floors listed in another order are baked again.
bool SameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameBox);
}

}  // namespace

void NavSystem::SetBuildSettings(const NavBuildSettings& newSettings) {
    settings = newSettings;
    baked = false;
}

void NavSystem::Rebuild() {
    surfacesDirty = false;
    std::vector<NavBox> floors;
    std::vector<std::pair<NavSurface*, NavBox>> markers;
    for (NavSurface* surface : scene.FindObjectsOfType<NavSurface>()) {
        if (!surface->IsEnabled()) continue;
        if (surface->kind == NavSurfaceKind::Obstacle) {
            NavBox box = surface->Box();
            // Scaled to nothing, as a station that grows in starts: it blocks nothing yet, and is
            // placed at its size by the rebuild its owner asks for once it has grown.
            if (box.halfExtents.x == 0.0f || box.halfExtents.z == 0.0f) continue;
            markers.emplace_back(surface, std::move(box));
        } else
            floors.push_back(surface->Box());
    }

    if (!baked || !SameBoxes(floors, bakedFloors)) {
        std::vector<NavBox> boxes;
        boxes.reserve(markers.size());
        for (const auto& marker : markers) boxes.push_back(marker.second);
        std::vector<NavObstacleId> ids;
        world.Build(floors, boxes, settings, &ids);
        baked = true;
        bakedFloors = std::move(floors);
        obstacles.clear();
        for (size_t i = 0; i < markers.size(); ++i) {
            obstacles.push_back({Ref<NavSurface>(markers[i].first), markers[i].second, ids[i]});
        }
        return;
    }

    // Obstacles whose marker is gone, switched off or moved leave the mesh; the rest stay as they
    // are, and markers not placed yet join it, in scene order.
    std::unordered_map<const NavSurface*, size_t> current;
    for (size_t i = 0; i < markers.size(); ++i) current.emplace(markers[i].first, i);
    std::vector<bool> placed(markers.size(), false);
    std::erase_if(obstacles, [&](const PlacedObstacle& o) {
        const auto it = current.find(o.surface.Get());
        if (it != current.end() && o.surface && SameBox(o.box, markers[it->second].second)) {
            placed[it->second] = true;
            return false;
        }
        world.RemoveObstacle(o.id);
        return true;
    });
    for (size_t i = 0; i < markers.size(); ++i) {
        if (placed[i]) continue;
        obstacles.push_back(
            {Ref<NavSurface>(markers[i].first), markers[i].second, world.AddObstacle(markers[i].second)});
    }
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
    // Must come before the crowd step, or an object the game moved would be pulled back to its
    // agent's old place.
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
    // Entries whose agent no longer exists are swept out on the same pass.
    std::erase_if(agents, [&agent](const Ref<NavAgent>& ref) { return ref == &agent || !ref; });
}

}  // namespace engine
