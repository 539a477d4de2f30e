#pragma once
// The navigation of one scene: the navmesh baked from its NavSurface markers once the scene has
// loaded (or before the first frame of a scene that never says so), and the crowd its NavAgents
// walk in. Created by the first nav component that wakes. It runs before Update each frame: the
// crowd steps, then every agent's object follows it.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_system.h"
#include "engine/nav/nav_world.h"

namespace engine {

class NavAgent;

class NavSystem : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 200};
    explicit NavSystem(Scene& scene) : SceneSystem(scene) {}

    NavWorld& World() { return world; }
    const NavWorld& World() const { return world; }
    // Used from the next bake on.
    void SetBuildSettings(const NavBuildSettings& settings);
    const NavBuildSettings& BuildSettings() const { return settings; }

    // Bakes the mesh from every enabled marker on an active object, unless they are what the
    // current mesh was baked from.
    void Rebuild();
    // A marker was switched on or off; after load that re-bakes before the next crowd step.
    void SurfacesChanged();

    void OnLoaded() override;
    void BeforeUpdate(float dt) override;

private:
    friend class NavAgent;
    void Track(NavAgent& agent);
    void Untrack(NavAgent& agent);

    NavWorld world;
    NavBuildSettings settings;
    std::vector<Ref<NavAgent>> agents;  // in the order they joined
    bool loaded = false;
    bool surfacesDirty = false;
    bool baked = false;
    std::vector<NavBox> bakedFloors;
    std::vector<NavBox> bakedObstacles;
};

}  // namespace engine
