#pragma once
// Steering for the autoplay player. A walk is planned on the navigation mesh and followed
// corner by corner. The mesh does not know every solid thing (a shelf inside a station, the bar
// across the door), so a watch notices when the player pushes on without getting anywhere; it
// then turns along the obstacle towards open floor, found by rays, until the corner it was
// heading for is in plain sight again, and plans anew.
//
// It only reads: the mesh answers a path query without moving any agent, and rays go through
// the physics world as of the last step without bringing it up to date.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "game/bot/bot_area.h"

namespace engine {
class NavSurface;
class Scene;
}  // namespace engine

namespace game {

class BotNavigator {
public:
    explicit BotNavigator(engine::Scene& scene);

    // The world direction on the floor (x, z; unit length, or zero) to run this frame to get
    // from `at` to `goal`; zero once within `arrive` of it. `canMove` is false while the game
    // holds the player still (an open panel, a highlight): the stuck watch waits meanwhile.
    glm::vec2 Steer(glm::vec3 at, glm::vec3 goal, float arrive, bool canMove, float dt);
    // Forgets the walk; the next Steer plans again.
    void Reset();
    // Patches to walk round rather than through (pay zones and offices not meant to be
    // entered). Walks are then planned on a mesh of the bot's own, baked from the scene's floor
    // and obstacles with these patches added as obstacles; the scene's mesh is left alone.
    // `surfaces` are the scene's floor and obstacle markers. The last few meshes are kept: tasks
    // take turns between a handful of patch lists, and a bake costs milliseconds.
    void Avoid(const std::vector<BotArea>& areas, const std::vector<const engine::NavSurface*>& surfaces);

    // Times the player was found stuck, and how many of those it got out of.
    int StuckCount() const { return stuckCount; }
    int Recoveries() const { return recoveries; }
    bool Recovering() const { return recoverLeft > 0; }
    const std::vector<glm::vec3>& Corners() const { return corners; }

private:
    void Plan(glm::vec3 at, glm::vec3 goal);
    glm::vec3 NextCorner(glm::vec3 at);
    void BeginRecovery(glm::vec3 at, glm::vec2 blocked);
    // Whether a body of the player's width could walk straight from `from` to `to`.
    bool ClearLine(glm::vec3 from, glm::vec3 to) const;
    bool ClearRay(glm::vec2 from, glm::vec2 direction, float length) const;

    // A mesh of the bot's own and what it was baked from.
    struct OwnMesh {
        std::vector<engine::NavBox> floors;
        std::vector<engine::NavBox> obstacles;
        std::unique_ptr<engine::NavWorld> mesh;
        bool clean = true;  // baked without an error logged
    };

    engine::Scene& scene;
    std::vector<glm::vec3> corners;
    // The meshes baked lately, the one walks are planned on last; none while no bake has
    // succeeded for the current patches.
    std::vector<OwnMesh> ownMeshes;
    bool ownMeshBuilt = false;
    // The boxes of the latest Avoid, kept between calls so that building the list allocates
    // nothing.
    std::vector<engine::NavBox> wantFloors;
    std::vector<engine::NavBox> wantObstacles;
    size_t next = 0;
    bool planned = false;
    glm::vec3 plannedGoal{0};
    float sincePlan = 0;

    glm::vec3 watchFrom{0};
    float watchTime = 0;

    float recoverLeft = 0;
    float recoverTime = 0;
    glm::vec2 recoverBlocked{0};
    glm::vec2 recoverDir{0};
    int side = 1;
    glm::vec3 lastStuckAt{1e9f};
    int stuckCount = 0;
    int recoveries = 0;
};

}  // namespace game
