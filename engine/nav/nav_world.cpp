#include "engine/nav/nav_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math_util.h"

namespace engine {
namespace {

constexpr unsigned short kWalkableFlag = 1;
// High enough that any speed is reached within one step, so a speed change shows at once.
constexpr float kInstantAcceleration = 1000.0f;
constexpr float kMaxStep = 0.05f;
constexpr int kMaxStepsPerUpdate = 8;
constexpr float kMinRadius = 0.05f;
// Within this many radii of a goal in plain sight an agent stops avoiding and walks straight in.
constexpr float kFinalApproachRadii = 3.0f;
// Re-issuing a destination closer than this to the last one keeps the current path.
constexpr float kSameDestination = 0.01f;
constexpr int kMaxGridCells = 4096;
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxPathCorners = 64;

__attribute__((format(printf, 1, 2))) std::string Format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Recast reports through a context; its warnings and errors go to our log.
class RecastLog final : public rcContext {
public:
    RecastLog() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        const std::string line = Format("navmesh: %.*s", len, msg);
        if (category == RC_LOG_ERROR) {
            Log::Error(line);
        } else if (category == RC_LOG_WARNING) {
            Log::Warning(line);
        }
    }
};

std::string Describe(glm::vec3 v) {
    return Format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
}

bool IsValidBox(const NavBox& box, const char* kind) {
    const bool ok = IsFinite(box.centre) && IsFinite(box.halfExtents) && std::isfinite(box.yaw) &&
                    box.halfExtents.x > 0.0f && box.halfExtents.y >= 0.0f && box.halfExtents.z > 0.0f;
    if (!ok) {
        Log::Error(
            Format("navmesh: %s '%s' has no usable size or position (centre %s, half extents %s); "
                   "left out",
                   kind, box.name.c_str(), Describe(box.centre).c_str(), Describe(box.halfExtents).c_str()));
    }
    return ok;
}

// Corners 0-3 are the bottom face, 4-7 the top face, both counter-clockwise seen from above.
std::array<glm::vec3, 8> Corners(const NavBox& box) {
    const glm::quat turn = glm::angleAxis(box.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 h = box.halfExtents;
    std::array<glm::vec3, 8> c;
    const glm::vec2 footprint[4] = {{-h.x, -h.z}, {-h.x, h.z}, {h.x, h.z}, {h.x, -h.z}};
    for (int i = 0; i < 4; ++i) {
        c[i] = box.centre + turn * glm::vec3(footprint[i].x, -h.y, footprint[i].y);
        c[i + 4] = box.centre + turn * glm::vec3(footprint[i].x, h.y, footprint[i].y);
    }
    return c;
}

void AddTriangle(std::vector<float>& verts, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    for (glm::vec3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
}

void AddQuad(std::vector<float>& verts, const std::array<glm::vec3, 8>& c, int a, int b, int d, int e) {
    AddTriangle(verts, c[a], c[b], c[d]);
    AddTriangle(verts, c[a], c[d], c[e]);
}

template <class T, void (*Free)(T*)>
struct Owned {
    T* ptr = nullptr;
    Owned(T* p) : ptr(p) {}
    ~Owned() { Free(ptr); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T& operator*() const { return *ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
};

}  // namespace

struct NavWorld::Impl {
    struct Agent {
        std::uint32_t generation = 1;
        bool used = false;
        int crowdIndex = -1;
        NavAgentParams params;
        glm::vec3 position{0.0f};  // only while out of the crowd; the crowd holds it otherwise
        bool hasDestination = false;
        glm::vec3 requested{0.0f};
        glm::vec3 destination{0.0f};
        dtPolyRef destinationRef = 0;
        bool stopped = false;
        glm::vec3 pinned{0.0f};
        bool finalApproach = false;
    };

    NavBuildSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<Agent> agents;
    std::vector<std::uint32_t> freeSlots;
    int agentCount = 0;
    // Scratch of FindPath, kept so that planning a walk allocates nothing once warm.
    std::vector<dtPolyRef> pathPolys;
    std::vector<float> pathCorners;

    Impl() { filter.setIncludeFlags(kWalkableFlag); }
    ~Impl() { FreeMesh(); }

    Agent* Find(NavAgentId id) {
        if (id.slot >= agents.size()) return nullptr;
        Agent& a = agents[id.slot];
        return a.used && a.generation == id.generation ? &a : nullptr;
    }
    const Agent* Find(NavAgentId id) const { return const_cast<Impl*>(this)->Find(id); }

    const dtCrowdAgent* CrowdAgent(const Agent& a) const {
        return a.crowdIndex >= 0 ? crowd->getAgent(a.crowdIndex) : nullptr;
    }

    glm::vec3 PositionOf(const Agent& a) const {
        const dtCrowdAgent* ca = CrowdAgent(a);
        return ca ? glm::vec3(ca->npos[0], ca->npos[1], ca->npos[2]) : a.position;
    }

    bool Nearest(glm::vec3 point, dtPolyRef& ref, glm::vec3& onMesh) const {
        ref = 0;
        if (!query || !IsFinite(point)) return false;
        const float extents[3] = {settings.searchHalfExtents.x, settings.searchHalfExtents.y,
                                  settings.searchHalfExtents.z};
        float found[3];
        const dtStatus status = query->findNearestPoly(&point.x, extents, &filter, &ref, found);
        if (dtStatusFailed(status) || ref == 0) return false;
        onMesh = glm::vec3(found[0], found[1], found[2]);
        return true;
    }

    dtCrowdAgentParams CrowdParams(const Agent& a) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.params.radius, kMinRadius);
        p.height = std::max(a.params.height, kMinRadius);
        p.maxAcceleration = kInstantAcceleration;
        p.maxSpeed = a.params.speed;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        // A stopped agent must not sidestep other agents; it only stands in their way. On its final
        // approach an agent walks straight in: avoidance keeps a radius from mesh edges that are
        // already a radius from the walls, and would stop it short of a goal beside one.
        if (!a.stopped && !a.finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    void IssueMove(Agent& a) {
        if (a.crowdIndex < 0) return;
        if (a.stopped || !a.hasDestination || a.destinationRef == 0) {
            crowd->resetMoveTarget(a.crowdIndex);
            return;
        }
        crowd->requestMoveTarget(a.crowdIndex, a.destinationRef, &a.destination.x);
    }

    // Resolves the requested destination against the current mesh.
    bool ResolveDestination(Agent& a) {
        glm::vec3 onMesh;
        if (!Nearest(a.requested, a.destinationRef, onMesh)) return false;
        a.destination = onMesh;
        return true;
    }

    void JoinCrowd(Agent& a) {
        if (!crowd) return;
        glm::vec3 start = a.position;
        dtPolyRef ref;
        if (!Nearest(a.position, ref, start)) {
            Log::Warning(Format("nav: agent at %s is not near the navmesh; it will not move",
                                Describe(a.position).c_str()));
            start = a.position;
        }
        const dtCrowdAgentParams params = CrowdParams(a);
        a.crowdIndex = crowd->addAgent(&start.x, &params);
        if (a.crowdIndex < 0) {
            Log::Error(Format("nav: the crowd is full (%d agents); agent at %s will not move",
                              settings.maxAgents, Describe(a.position).c_str()));
            return;
        }
        a.pinned = start;
        if (a.hasDestination && a.destinationRef == 0) ResolveDestination(a);
        IssueMove(a);
    }

    void LeaveCrowd(Agent& a) {
        if (a.crowdIndex < 0) return;
        a.position = PositionOf(a);
        crowd->removeAgent(a.crowdIndex);
        a.crowdIndex = -1;
    }

    void FreeMesh() {
        for (Agent& a : agents) {
            if (!a.used) continue;
            LeaveCrowd(a);
            a.destinationRef = 0;
        }
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
    }

    void UpdateApproach(Agent& a) {
        const dtCrowdAgent* ca = crowd->getAgent(a.crowdIndex);
        const float range = kFinalApproachRadii * std::max(a.params.radius, kMinRadius);
        const bool finalApproach = ca->ncorners == 1 && (ca->cornerFlags[0] & DT_STRAIGHTPATH_END) != 0 &&
                                   dtVdist2DSqr(ca->npos, ca->cornerVerts) < range * range;
        if (finalApproach == a.finalApproach) return;
        a.finalApproach = finalApproach;
        const dtCrowdAgentParams params = CrowdParams(a);
        crowd->updateAgentParameters(a.crowdIndex, &params);
    }

    bool Bake(std::span<const NavBox> floors, std::span<const NavBox> obstacles);
    bool CreateCrowd();
};

bool NavWorld::Impl::Bake(std::span<const NavBox> floors, std::span<const NavBox> obstacles) {
    const NavBuildSettings& s = settings;
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentRadius >= 0.0f) ||
        !(s.agentHeight > 0.0f) || !(s.agentMaxClimb >= 0.0f) || s.maxAgents < 1 ||
        !IsFinite(s.searchHalfExtents)) {
        Log::Error("navmesh: the build settings are out of range; agents will not move");
        return false;
    }

    // Floors contribute their top face only; obstacles are solids rasterized after every floor, so
    // where they overlap a floor the obstacle's unwalkable top wins.
    std::vector<float> verts;
    std::vector<unsigned char> areas;
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (const NavBox& floor : floors) {
        if (!IsValidBox(floor, "floor")) continue;
        const auto c = Corners(floor);
        AddQuad(verts, c, 4, 5, 6, 7);
        areas.insert(areas.end(), 2, RC_WALKABLE_AREA);
        for (int i = 4; i < 8; ++i) {
            lo = glm::min(lo, c[i]);
            hi = glm::max(hi, c[i]);
        }
    }
    if (areas.empty()) {
        Log::Error("navmesh: the scene has no walkable floor; agents will not move");
        return false;
    }
    const float lowestFloor = lo.y;
    lo.y -= 1.0f;
    hi.y += s.agentHeight + 1.0f;
    const std::size_t floorTriangles = areas.size();
    for (const NavBox& obstacle : obstacles) {
        if (!IsValidBox(obstacle, "obstacle")) continue;
        const auto c = Corners(obstacle);
        AddQuad(verts, c, 4, 5, 6, 7);
        AddQuad(verts, c, 0, 3, 2, 1);
        for (int i = 0; i < 4; ++i) AddQuad(verts, c, i, (i + 1) % 4, (i + 1) % 4 + 4, i + 4);
        areas.insert(areas.end(), 12, RC_NULL_AREA);
        for (const glm::vec3& corner : c) {
            lo.y = std::min(lo.y, corner.y);
            hi.y = std::max(hi.y, corner.y);
        }
    }

    // Recast puts a surface at the top of its voxel. With the lowest floor in the middle of a
    // voxel that is half a voxel up, whatever the rounding, and the mesh is lowered by as much below.
    const float voxelsBelow = std::ceil((lowestFloor - lo.y) / s.cellHeight) + 0.5f;
    lo.y = lowestFloor - voxelsBelow * s.cellHeight;
    const float surfaceLift = 0.5f * s.cellHeight;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width > kMaxGridCells || cfg.height > kMaxGridCells) {
        Log::Error(
            Format("navmesh: the floor spans %.0f x %.0f m, too large for a %.2f m cell; agents will not "
                   "move",
                   hi.x - lo.x, hi.z - lo.z, cfg.cs));
        return false;
    }

    RecastLog ctx;
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("navmesh: could not create the height field; agents will not move");
        return false;
    }
    const int floorCount = static_cast<int>(floorTriangles);
    const int obstacleCount = static_cast<int>(areas.size() - floorTriangles);
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), floorCount, *solid, cfg.walkableClimb) ||
        !rcRasterizeTriangles(&ctx, verts.data() + floorTriangles * 9, areas.data() + floorTriangles,
                              obstacleCount, *solid, cfg.walkableClimb)) {
        Log::Error("navmesh: could not rasterize the floor and obstacles; agents will not move");
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    Owned<rcPolyMesh, rcFreePolyMesh> polys(rcAllocPolyMesh());
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!chf || !contours || !polys || !detail ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys) ||
        !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        Log::Error("navmesh: the build failed; agents will not move");
        return false;
    }
    if (polys->npolys == 0) {
        Log::Error(
            Format("navmesh: no floor is left walkable once %.2f m is kept clear of edges and obstacles; "
                   "agents will not move",
                   s.agentRadius));
        return false;
    }
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= surfaceLift;

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.bmin[1] -= surfaceLift;
    params.bmax[1] -= surfaceLift;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error(Format("navmesh: the mesh is too large for one tile (%d vertices); agents will not move",
                          polys->nverts));
        return false;
    }
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::Error("navmesh: could not set up the mesh; agents will not move");
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
        Log::Error("navmesh: could not set up mesh queries; agents will not move");
        return false;
    }
    return CreateCrowd();
}

bool NavWorld::Impl::CreateCrowd() {
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(settings.maxAgents, std::max(settings.agentRadius, kMinRadius), mesh)) {
        Log::Error("navmesh: could not set up the crowd; agents will not move");
        return false;
    }
    *crowd->getEditableFilter(0) = filter;
    // 30 velocity samples an agent: smooth enough for people passing in aisles, and a crowd of 40
    // stays well inside its frame budget.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    return true;
}

NavWorld::NavWorld() : impl(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

bool NavWorld::Build(std::span<const NavBox> floors, std::span<const NavBox> obstacles,
                     const NavBuildSettings& settings) {
    impl->FreeMesh();
    impl->settings = settings;
    if (!impl->Bake(floors, obstacles)) {
        impl->FreeMesh();
        return false;
    }
    for (std::uint32_t slot = 0; slot < impl->agents.size(); ++slot) {
        if (impl->agents[slot].used) impl->JoinCrowd(impl->agents[slot]);
    }
    return true;
}

void NavWorld::ClearMesh() {
    impl->FreeMesh();
}
bool NavWorld::HasMesh() const {
    return impl->crowd != nullptr;
}

std::optional<glm::vec3> NavWorld::NearestPoint(glm::vec3 point) const {
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (!impl->Nearest(point, ref, onMesh)) return std::nullopt;
    return onMesh;
}

bool NavWorld::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    dtPolyRef startRef, endRef;
    glm::vec3 start, end;
    if (!impl->Nearest(from, startRef, start) || !impl->Nearest(to, endRef, end)) return false;
    impl->pathPolys.resize(kMaxPathPolys);
    int polyCount = 0;
    const dtStatus found = impl->query->findPath(startRef, endRef, &start.x, &end.x, &impl->filter,
                                                 impl->pathPolys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    // A partial path ends on the reachable polygon nearest to the goal: end at its closest point.
    if (impl->pathPolys[polyCount - 1] != endRef)
        impl->query->closestPointOnPoly(impl->pathPolys[polyCount - 1], &to.x, &end.x, nullptr);
    impl->pathCorners.resize(3 * kMaxPathCorners);
    int cornerCount = 0;
    const dtStatus straight = impl->query->findStraightPath(&start.x, &end.x, impl->pathPolys.data(),
                                                            polyCount, impl->pathCorners.data(), nullptr,
                                                            nullptr, &cornerCount, kMaxPathCorners);
    if (dtStatusFailed(straight) || cornerCount == 0) return false;
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &impl->pathCorners[3 * i];
        corners.emplace_back(c[0], c[1], c[2]);
    }
    return true;
}

NavAgentId NavWorld::AddAgent(glm::vec3 position, const NavAgentParams& params) {
    if (!IsFinite(position)) {
        Log::Error(Format("nav: agent placed at %s is not finite; placed at the origin",
                          Describe(position).c_str()));
        position = glm::vec3(0.0f);
    }
    std::uint32_t slot;
    if (!impl->freeSlots.empty()) {
        slot = impl->freeSlots.back();
        impl->freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(impl->agents.size());
        impl->agents.emplace_back();
    }
    Impl::Agent& a = impl->agents[slot];
    const std::uint32_t generation = a.generation;
    a = Impl::Agent{};
    a.generation = generation;
    a.used = true;
    a.params = params;
    const NavAgentParams defaults;
    for (auto [value, fallback, name] : {std::tuple{&a.params.speed, defaults.speed, "speed"},
                                         std::tuple{&a.params.radius, defaults.radius, "radius"},
                                         std::tuple{&a.params.height, defaults.height, "height"}}) {
        if (std::isfinite(*value) && *value >= 0.0f) continue;
        Log::Error(Format("nav: agent %s %g is not usable; %g is used", name, *value, fallback));
        *value = fallback;
    }
    a.position = position;
    impl->JoinCrowd(a);
    ++impl->agentCount;
    return NavAgentId{slot, generation};
}

void NavWorld::RemoveAgent(NavAgentId id) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    impl->LeaveCrowd(*a);
    a->used = false;
    // Generation 0 is the invalid id, so skip it when the counter wraps.
    if (++a->generation == 0) a->generation = 1;
    impl->freeSlots.push_back(id.slot);
    --impl->agentCount;
}

bool NavWorld::IsValid(NavAgentId id) const {
    return impl->Find(id) != nullptr;
}
int NavWorld::AgentCount() const {
    return impl->agentCount;
}

bool NavWorld::SetDestination(NavAgentId id, glm::vec3 destination) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return false;
    if (!IsFinite(destination)) {
        Log::Error(Format("nav: destination %s is not finite; ignored", Describe(destination).c_str()));
        return false;
    }
    if (a->hasDestination && a->destinationRef != 0 &&
        glm::distance(a->requested, destination) < kSameDestination) {
        return true;
    }
    a->hasDestination = true;
    a->requested = destination;
    a->destinationRef = 0;
    a->destination = destination;
    // Without a mesh the destination is kept and resolved once one is built.
    if (!impl->query) return true;
    if (!impl->ResolveDestination(*a)) {
        Log::Warning(Format("nav: no walkable floor near destination %s", Describe(destination).c_str()));
        impl->IssueMove(*a);
        return false;
    }
    impl->IssueMove(*a);
    return true;
}

std::optional<glm::vec3> NavWorld::Destination(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    if (!a || !a->hasDestination) return std::nullopt;
    return a->destination;
}

void NavWorld::ClearDestination(NavAgentId id) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    a->hasDestination = false;
    a->destinationRef = 0;
    impl->IssueMove(*a);
}

void NavWorld::SetSpeed(NavAgentId id, float metresPerSecond) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    if (!std::isfinite(metresPerSecond) || metresPerSecond < 0.0f) {
        Log::Error(Format("nav: agent speed %g is not usable; kept %g", metresPerSecond, a->params.speed));
        return;
    }
    a->params.speed = metresPerSecond;
    if (a->crowdIndex >= 0) {
        const dtCrowdAgentParams params = impl->CrowdParams(*a);
        impl->crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

float NavWorld::Speed(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    return a ? a->params.speed : 0.0f;
}

void NavWorld::SetRadius(NavAgentId id, float radius) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error(Format("nav: agent radius %g is not usable; kept %g", radius, a->params.radius));
        return;
    }
    a->params.radius = radius;
    if (a->crowdIndex >= 0) {
        const dtCrowdAgentParams params = impl->CrowdParams(*a);
        impl->crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

void NavWorld::SetStopped(NavAgentId id, bool stopped) {
    Impl::Agent* a = impl->Find(id);
    if (!a || a->stopped == stopped) return;
    a->stopped = stopped;
    if (a->crowdIndex < 0) return;
    const dtCrowdAgentParams params = impl->CrowdParams(*a);
    impl->crowd->updateAgentParameters(a->crowdIndex, &params);
    if (stopped) {
        dtCrowdAgent* ca = impl->crowd->getEditableAgent(a->crowdIndex);
        dtVset(ca->vel, 0.0f, 0.0f, 0.0f);
        dtVset(ca->nvel, 0.0f, 0.0f, 0.0f);
        a->pinned = glm::vec3(ca->npos[0], ca->npos[1], ca->npos[2]);
    }
    impl->IssueMove(*a);
}

bool NavWorld::IsStopped(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    return a && a->stopped;
}

glm::vec3 NavWorld::Position(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    return a ? impl->PositionOf(*a) : glm::vec3(0.0f);
}

glm::vec3 NavWorld::Velocity(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    if (!a || a->stopped) return glm::vec3(0.0f);
    const dtCrowdAgent* ca = impl->CrowdAgent(*a);
    return ca ? glm::vec3(ca->vel[0], ca->vel[1], ca->vel[2]) : glm::vec3(0.0f);
}

bool NavWorld::IsOnMesh(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    const dtCrowdAgent* ca = a ? impl->CrowdAgent(*a) : nullptr;
    return ca && ca->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavWorld::Warp(NavAgentId id, glm::vec3 position) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    if (!IsFinite(position)) {
        Log::Error(Format("nav: warp target %s is not finite; ignored", Describe(position).c_str()));
        return;
    }
    const bool inCrowd = a->crowdIndex >= 0;
    impl->LeaveCrowd(*a);
    a->position = position;
    if (inCrowd) impl->JoinCrowd(*a);
}

void NavWorld::Update(float dt) {
    if (!impl->crowd || !std::isfinite(dt) || dt <= 0.0f) return;
    dt = std::min(dt, kMaxStep * kMaxStepsPerUpdate);
    const int steps = static_cast<int>(std::ceil(dt / kMaxStep));
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        for (Impl::Agent& a : impl->agents) {
            if (a.used && !a.stopped && a.crowdIndex >= 0) impl->UpdateApproach(a);
        }
        impl->crowd->update(step, nullptr);
    }

    // Other agents' collisions push everyone; put stopped agents back where they stood.
    for (Impl::Agent& a : impl->agents) {
        if (!a.used || !a.stopped || a.crowdIndex < 0) continue;
        dtCrowdAgent* ca = impl->crowd->getEditableAgent(a.crowdIndex);
        dtVset(ca->vel, 0.0f, 0.0f, 0.0f);
        if (ca->state != DT_CROWDAGENT_STATE_WALKING || dtVdistSqr(ca->npos, &a.pinned.x) == 0.0f) continue;
        ca->corridor.movePosition(&a.pinned.x, impl->query, &impl->filter);
        dtVcopy(ca->npos, ca->corridor.getPos());
    }
}

}  // namespace engine
