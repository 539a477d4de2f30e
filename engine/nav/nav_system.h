#pragma once
// The navigation of one scene: the navmesh baked from its NavSurface markers once the scene has
// loaded (or before the first frame of a scene that never says so), and the crowd its NavAgents
// walk in. Created by the first nav component that wakes. It runs before Update each frame: the
// mesh takes the markers switched on or off since the last frame, the crowd steps, then every
// agent's object follows it.
//
// A floor that comes, goes or moves re-bakes the whole mesh. An obstacle (a station shown or
// hidden) only adds or removes its obstacle: the tiles under it are rebuilt in the same frame's
// crowd step, and the agents re-plan around it.
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_system.h"
#include "engine/nav/nav_world.h"

namespace engine {

class NavAgent;
class NavSurface;

class NavSystem : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 200};
    explicit NavSystem(Scene& scene) : SceneSystem(scene) {}

    NavWorld& World() { return world; }
    const NavWorld& World() const { return world; }
    // Questions put to the scene's mesh as the last frame left it, for code that plans a walk
    // without an agent (the autoplay player): they move nothing (see NavWorld).
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
        return world.FindPath(from, to, corners);
    }
    std::optional<glm::vec3> NearestPoint(glm::vec3 point) const { return world.NearestPoint(point); }
    // Used from the next bake on, which the next Rebuild makes.
    void SetBuildSettings(const NavBuildSettings& settings);
    const NavBuildSettings& BuildSettings() const { return settings; }

    // Brings the mesh in line with every enabled marker on an active object: a bake when the
    // floors (or the build settings) are not what the mesh was baked from, else the obstacles that
    // went, moved or came are taken out or put in.
    void Rebuild();
    // A marker was switched on or off, or has changed its size or place (an obstacle that grew
    // in); after load the mesh follows before the next crowd step.
    void SurfacesChanged();

    void OnLoaded() override;
    void BeforeUpdate(float dt) override;

private:
    friend class NavAgent;
    void Track(NavAgent& agent);
    void Untrack(NavAgent& agent);

    struct PlacedObstacle {
        Ref<NavSurface> surface;
        NavBox box;
        NavObstacleId id;  // invalid for a box the world refused
    };

    NavWorld world;
    NavBuildSettings settings;
    std::vector<Ref<NavAgent>> agents;  // in the order they joined
    bool loaded = false;
    bool surfacesDirty = false;
    bool baked = false;
    std::vector<NavBox> bakedFloors;
    std::vector<PlacedObstacle> obstacles;  // in the order they were placed
};

}  // namespace engine
