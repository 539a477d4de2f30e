#pragma once
// The navigation world: a navmesh baked from walkable floor boxes and carved by solid obstacle
// boxes, and a crowd of agents that walk on it. Recast and Detour stay behind the pimpl. A world
// without a mesh (never built, or a build that failed) still keeps its agents; they just stand still.
//
// The mesh is a grid of square tiles (Detour's tile cache layers). The floors are rasterised once
// per bake; obstacles are marked on the tiles they touch, so an obstacle that comes or goes
// rebuilds only those tiles, at the next Update, and agents re-plan around the change.
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A box in world space, turned about the vertical axis. Floors walk on their top face.
struct NavBox {
    glm::vec3 centre{0.0f};
    glm::vec3 halfExtents{0.5f};
    float yaw = 0.0f;  // radians about +y, as glm::angleAxis(yaw, up) turns it
    std::string name;  // named in error messages
};

// Floors and obstacles further out than this from the origin, or larger, are refused: far from
// the origin a float cannot tell one navmesh cell from the next.
inline constexpr float kNavMaxCoordinate = 100000.0f;
// A bake covers at most this many cells along x and along z.
inline constexpr int kNavMaxGridCells = 4096;

// Tuned for people in a shop: 0.4 m radius, 1.8 m tall, steps up to 0.3 m.
struct NavBuildSettings {
    float cellSize = 0.1f;  // metres; the resolution of the floor grid
    float cellHeight = 0.05f;
    float agentRadius = 0.4f;  // the clearance kept from obstacles and floor edges
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.3f;
    int maxAgents = 128;
    // Cells along a tile's side [Limits: 8 <= value <= 255]; floors larger than 32 tiles a side
    // get larger tiles. Smaller tiles make an obstacle change cheaper and a bake dearer.
    int tileCells = 64;
    // At most this many tiles are rebuilt an Update [Limits: >= 1]; the rest wait for the next.
    int tileBuildsPerUpdate = 8;
    // How far a destination or an agent placed off the mesh looks for the nearest point on it.
    glm::vec3 searchHalfExtents{10.0f, 5.0f, 10.0f};
};

struct NavAgentParams {
    float radius = 0.4f;  // used by avoidance between agents, not for the mesh clearance
    float height = 1.8f;
    float speed = 3.5f;  // metres per second
};

// A checked handle: a removed agent's id reads as invalid, even once its slot is reused.
struct NavAgentId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 is never handed out, so a default id is invalid
    friend bool operator==(NavAgentId, NavAgentId) = default;
};

// The same for obstacles.
struct NavObstacleId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    friend bool operator==(NavObstacleId, NavObstacleId) = default;
};

// What the mesh is made of and what it has cost, for tests and benchmarks.
struct NavMeshStats {
    int tiles = 0;         // tile columns of the grid
    int tileBuilds = 0;    // tile columns built since the world was made, bakes included
    int pendingTiles = 0;  // tile columns waiting for an Update
    int polygons = 0;      // walkable polygons of the mesh as it stands
};

class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Bakes a new mesh from the floors, carved by the obstacles, which replace every obstacle the
    // world had; their ids go to obstacleIds (an invalid id for a box refused). Existing agents keep
    // their ids, positions, destinations and stopped flags and move onto the new mesh. On failure
    // the reason is logged and the world has no mesh. A floor that is not finite, lies further out
    // than kNavMaxCoordinate, is larger than the grid allows or is thinner than one cell is left out
    // with an error naming it; so is an obstacle that is not finite or lies that far out.
    bool Build(std::span<const NavBox> floors, std::span<const NavBox> obstacles,
               const NavBuildSettings& settings = {}, std::vector<NavObstacleId>* obstacleIds = nullptr);
    // Drops the mesh; agents and obstacles stay.
    void ClearMesh();
    bool HasMesh() const;

    // An obstacle blocks the floor under its footprint, grown by the agent radius, wherever that
    // floor lies between one agent height below the box and its top. Adding or removing one marks
    // the tiles it touches; they are rebuilt at the next Update (or FlushChanges). A refused box
    // (see Build) is logged and gets an invalid id.
    NavObstacleId AddObstacle(const NavBox& box);
    void RemoveObstacle(NavObstacleId id);
    bool IsValid(NavObstacleId id) const;
    int ObstacleCount() const;
    // Rebuilds every tile an obstacle change is waiting for, now.
    void FlushChanges();
    NavMeshStats MeshStats() const;

    // The nearest point on the mesh within the search extents, if any.
    std::optional<glm::vec3> NearestPoint(glm::vec3 point) const;

    // The corners of the shortest walkable path from `from` to `to`, both taken to their nearest
    // mesh points: the first corner is the start, the last the end, or the mesh point nearest to
    // `to` that can be reached when `to` cannot. Nothing moves and no agent is touched, so a tool
    // or a player's helper can plan a walk. Returns false, with `corners` empty, when there is no
    // mesh or either point is not near it. [Limits: at most 256 polygons and 64 corners]
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const;

    // The agent is placed at the nearest point on the mesh when there is one.
    NavAgentId AddAgent(glm::vec3 position, const NavAgentParams& params = {});
    void RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int AgentCount() const;

    // A destination off the mesh is replaced by the nearest point on it; returns false when the
    // id is invalid, the point is not finite, or there is no mesh point within the search extents.
    bool SetDestination(NavAgentId id, glm::vec3 destination);
    // Where the agent is heading: the point on the mesh, or the requested point while the mesh has
    // none near it (or there is no mesh yet).
    std::optional<glm::vec3> Destination(NavAgentId id) const;
    void ClearDestination(NavAgentId id);

    // Takes effect on the next update, at full strength: agents accelerate without limit.
    void SetSpeed(NavAgentId id, float metresPerSecond);
    float Speed(NavAgentId id) const;
    void SetRadius(NavAgentId id, float radius);

    // A stopped agent stands still (nothing pushes it) and keeps its destination for when it resumes.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    // Whether the agent stands on the mesh and can walk.
    bool IsOnMesh(NavAgentId id) const;

    // Teleports the agent (to the nearest point on the mesh); its destination and stopped flag stay.
    void Warp(NavAgentId id, glm::vec3 position);

    // Rebuilds up to tileBuildsPerUpdate tiles waiting for an obstacle change, then steps the crowd
    // by dt seconds. Long frames are split into steps of at most 0.05 s so agents slowing down at
    // their goal never overshoot it; a frame beyond 0.4 s is cut short. An agent whose ground an
    // obstacle covered is put on the nearest point of the mesh left; a destination it covered moves
    // to the nearest point too.
    void Update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
