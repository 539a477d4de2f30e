/*
 * Bakes floor boxes into a tiled Detour navmesh, cuts obstacles out of it and steps a crowd of
 * agents over it. A build registers the obstacles, rasterises the floors into layers for each tile
 * column, turns the columns into mesh tiles, sets up the query and the crowd, and then lets the
 * known agents join. Later obstacle changes only queue the columns they touch; Update or
 * FlushChanges rebuilds those from the stored layers and then repairs the agents' polygon
 * references. Agents and obstacles live in reusable slots with a generation count, so an id goes
 * stale when its slot is freed. Agents outlast the mesh: while there is no crowd they keep their
 * position, destination and stopped flag for the next build.
 */
#include "engine/nav/nav_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math_util.h"

namespace engine {
namespace {

// The bit the query filter asks for. A polygon without it is invisible to searches, paths and the
// crowd alike.
constexpr unsigned short kWalkableFlag = 1;
// High enough that any speed is reached within one step, so a speed change shows at once.
constexpr float kInstantAcceleration = 1000.0f;
// The longest single crowd step in seconds; Update splits a longer frame into several.
constexpr float kMaxStep = 0.05f;
// Together with the step length this caps one Update at 0.4 seconds of walking. The rest of a
// longer frame is dropped, not caught up later.
constexpr int kMaxStepsPerUpdate = 8;
// AddAgent and SetRadius accept a radius of zero, but the crowd's ranges are multiples of the
// radius and would vanish with it. This is the least radius, and the least height, the crowd is
// given.
constexpr float kMinRadius = 0.05f;
// Within this many radii of a goal in plain sight an agent stops avoiding and walks straight in.
constexpr float kFinalApproachRadii = 3.0f;
// Re-issuing a destination closer than this to the last one keeps the current path.
constexpr float kSameDestination = 0.01f;
// Nodes one path search may open. A search that runs out of them ends with a partial path.
constexpr int kQueryNodes = 2048;
// A longer path is cut off at this many polygons from the start, and FindPath then treats it like
// any other partial path.
constexpr int kMaxPathPolys = 256;
// The corner list stops at this many points, so a very winding path can come back without its last
// stretch.
constexpr int kMaxPathCorners = 64;
// Larger floors get larger tiles, so the grid never has more tile columns than this a side.
constexpr int kMaxTilesPerAxis = 32;
// Floors stacked deeper than this under one tile keep only the first layers Recast finds.
constexpr int kMaxLayersPerTile = 4;
// The tile and polygon parts of a 32-bit polygon id (Detour keeps at least 10 bits for its salt).
constexpr int kTileAndPolyBits = 22;
// A layer is at most 255 cells a side (its header holds bytes).
constexpr int kMaxTileCells = 255;
// The least tile size the build settings may ask for.
constexpr int kMinTileCells = 8;
// Between the lowest floor and the highest point a bake covers, well inside Recast's span heights.
constexpr int kMaxHeightCells = 4000;
// Recast's cell sizes outside these make the grid meaningless or its arithmetic overflow.
constexpr float kMinCellSize = 0.01f;
constexpr float kMaxCellSize = 10.0f;

// Text longer than 511 characters is cut off, with the terminator still in place. The attribute
// lets the compiler check the arguments against the pattern.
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
    // Logging is switched on in the base class, or doLog would not be called; the timers are not
    // used.
    RecastLog() : rcContext(true) { enableTimer(false); }
    // The number of warnings and errors reported so far. Rasterize keeps a pass for reuse only
    // when this is still zero.
    int Lines() const { return lines; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        const std::string line = Format("navmesh: %.*s", len, msg);
        if (category == RC_LOG_ERROR) {
            Log::Error(line);
            ++lines;
        } else if (category == RC_LOG_WARNING) {
            Log::Warning(line);
            ++lines;
        }
    }

private:
    int lines = 0;
};

std::string Describe(glm::vec3 v) {
    return Format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
}

// Every comparison is written so that NaN fails it.
bool Within(glm::vec3 v, float limit) {
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// Shared by floors and obstacles, and run before any box arithmetic so that no NaN or huge value
// reaches a conversion to cells. A refused box is logged by name and skipped; the others are still
// used.
bool IsUsableBox(const NavBox& box, const char* kind) {
    const bool finite = IsFinite(box.centre) && IsFinite(box.halfExtents) && std::isfinite(box.yaw);
    // Height may be zero, as a floor is often a flat plate, but width and depth must be positive.
    const bool sized = box.halfExtents.x > 0.0f && box.halfExtents.y >= 0.0f && box.halfExtents.z > 0.0f;
    if (!finite || !sized) {
        Log::Error(
            Format("navmesh: %s '%s' has no usable size or position (centre %s, half extents %s); "
                   "left out",
                   kind, box.name.c_str(), Describe(box.centre).c_str(), Describe(box.halfExtents).c_str()));
        return false;
    }
    if (!Within(box.centre, kNavMaxCoordinate) || !Within(box.halfExtents, kNavMaxCoordinate) ||
        std::fabs(box.yaw) > kNavMaxCoordinate) {
        Log::Error(
            Format("navmesh: %s '%s' lies too far out or is too large (centre %s, half extents %s; "
                   "at most %.0f m from the origin); left out",
                   kind, box.name.c_str(), Describe(box.centre).c_str(), Describe(box.halfExtents).c_str(),
                   kNavMaxCoordinate));
        return false;
    }
    return true;
}

// A floor must also span at least one cell each way and fit the grid on its own.
bool IsUsableFloor(const NavBox& box, float cellSize) {
    if (!IsUsableBox(box, "floor")) return false;
    const float width = 2.0f * box.halfExtents.x;
    const float depth = 2.0f * box.halfExtents.z;
    // Written as a negated "large enough" so that a NaN size is refused too. The same form is used
    // for the other limits.
    if (!(width >= cellSize && depth >= cellSize)) {
        Log::Error(
            Format("navmesh: floor '%s' is %.3f x %.3f m, thinner than one %.2f m navmesh cell; left out",
                   box.name.c_str(), width, depth, cellSize));
        return false;
    }
    // Looks at this floor's own sides before its turn. Bake checks the span of all floors
    // together, which can be too large even when each floor fits.
    const float cells = std::max(width, depth) / cellSize;
    if (!(cells <= static_cast<float>(kNavMaxGridCells))) {
        Log::Error(
            Format("navmesh: floor '%s' is %.0f x %.0f m, too large for a %.2f m cell (%d cells a "
                   "side at most); left out",
                   box.name.c_str(), width, depth, cellSize, kNavMaxGridCells));
        return false;
    }
    return true;
}

// Corners 0-3 are the bottom face, 4-7 the top face, both counter-clockwise seen from above.
std::array<glm::vec3, 8> Corners(const NavBox& box) {
    // A positive yaw turns +z toward +x, which matches the atan2(x, z) the marker's yaw is taken
    // from: a quarter turn makes +z point along +x.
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

// Adds nine floats and no indices: the rasteriser is called in the form that reads three vertices
// in a row for each triangle.
void AddTriangle(std::vector<float>& verts, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    for (glm::vec3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
}

// Splits the quad along the diagonal from a to d. The caller must add two area entries for each
// quad, since the number of areas is what tells the rasteriser how many triangles there are.
void AddQuad(std::vector<float>& verts, const std::array<glm::vec3, 8>& c, int a, int b, int d, int e) {
    AddTriangle(verts, c[a], c[b], c[d]);
    AddTriangle(verts, c[a], c[d], c[e]);
}

// Sole owner of a Recast object, released with that type's own free function. It lets
// RasterizeColumn return early at any failure without leaking, and it cannot be copied, which
// would free the object twice.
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

// Layers are kept as they are: they are small, and a copy costs less than compressing.
struct CopyCompressor final : dtTileCacheCompressor {
    // A plain copy needs exactly as much room as its input.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxSize, int* compressedSize) override {
        if (bufferSize > maxSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// The scratch memory of one tile build: handed out in order and dropped at once by reset. A build
// that needs more than the buffer gets heap blocks, and the buffer grows to fit the next time.
class ScratchAlloc final : public dtTileCacheAlloc {
public:
    ~ScratchAlloc() override { FreeOverflow(); }
    // Ends the life of every block handed out since the last reset. BuildColumn calls it before
    // each layer, so nothing allocated for one layer may be used for the next.
    void reset() override {
        FreeOverflow();
        // The buffer grows only here. Resizing it in the middle of a build would move the blocks
        // the build still points to.
        if (wanted > buffer.size()) buffer.resize(wanted);
        top = 0;
    }
    void* alloc(const size_t size) override {
        // Rounded up to a multiple of 16 so that the next block starts aligned as well: 20 bytes
        // take 32.
        const size_t rounded = (size + 15) & ~size_t{15};
        if (top + rounded <= buffer.size()) {
            void* p = buffer.data() + top;
            top += rounded;
            return p;
        }
        // Half the buffer is added as headroom, because later requests of this build are not known
        // yet. With a 256 KB buffer filled to 250 KB, a request for 20 KB asks for 250 + 20 + 128
        // = 398 KB next time.
        wanted = std::max(wanted, top + rounded + buffer.size() / 2);
        void* p = dtAlloc(static_cast<unsigned int>(rounded), DT_ALLOC_TEMP);
        if (p != nullptr) overflow.push_back(p);
        return p;
    }
    // Single blocks are not given back; reset drops them all together.
    void free(void*) override {}

private:
    void FreeOverflow() {
        for (void* p : overflow) dtFree(p);
        overflow.clear();
    }
    std::vector<std::byte> buffer = std::vector<std::byte>(256 * 1024);
    size_t top = 0;
    size_t wanted = 0;
    std::vector<void*> overflow;
};

// One layer of floor under a tile, as dtBuildTileCacheLayer lays it out.
struct LayerData {
    // Belongs to the column list that holds it and is released by FreeColumns. Copying this struct
    // copies the pointer, not the bytes, so only one list may keep it.
    unsigned char* data = nullptr;  // dtAlloc'ed
    int size = 0;
};

struct TileColumn {
    std::vector<LayerData> layers;
    float bmin[2] = {0.0f, 0.0f};  // (x, z) of the tile's own cells, without the border
    float bmax[2] = {0.0f, 0.0f};
    // Set while the column waits in pendingColumns, so that several changes over one tile queue it
    // once.
    bool pending = false;
};

}  // namespace

// The state behind the public class. The mesh, query and crowd are made and freed as a group,
// while agents and obstacles have their own life. The columns are kept as long as the mesh, since
// every later tile rebuild starts from their layers.
struct NavWorld::Impl {
    // What must survive a mesh being replaced is kept here rather than in the crowd, which is
    // freed with each mesh.
    struct Agent {
        std::uint32_t generation = 1;
        bool used = false;
        // -1 while the agent is out of the crowd: there is no mesh, or the crowd was full.
        int crowdIndex = -1;
        NavAgentParams params;
        glm::vec3 position{0.0f};  // only while out of the crowd; the crowd holds it otherwise
        bool hasDestination = false;
        // The point as it was asked for. It is kept beside the point on the mesh so that it can be
        // resolved afresh whenever the floor changes.
        glm::vec3 requested{0.0f};
        glm::vec3 destination{0.0f};
        // Zero while the destination has no polygon, either because no floor is near it or because
        // there is no mesh yet.
        dtPolyRef destinationRef = 0;
        bool stopped = false;
        // Where the agent was last placed or stopped; Update returns a stopped agent to this
        // point.
        glm::vec3 pinned{0.0f};
        // The last answer of UpdateApproach, kept so that the crowd's parameters are sent only
        // when it changes.
        bool finalApproach = false;
    };

    // An obstacle as it is marked on the tiles: its box grown by the agent radius, the floor
    // heights it blocks, and the bounds of all that seen from above.
    struct Obstacle {
        std::uint32_t generation = 1;
        bool used = false;
        float centre[3] = {0.0f, 0.0f, 0.0f};  // shifted half a cell, as dtMarkBoxArea counts cells
        float halfExtents[3] = {0.0f, 0.0f, 0.0f};
        float rotAux[2] = {0.0f, 0.0f};  // the turn, as dtTileCache::addBoxObstacle encodes it
        // True world bounds, without the half-cell shift of centre. They choose the columns and
        // layers an obstacle touches; the fields above do the exact marking.
        float bmin[3] = {0.0f, 0.0f, 0.0f};
        float bmax[3] = {0.0f, 0.0f, 0.0f};
    };

    // The grid the mesh's tiles lie on; set by a bake.
    struct Grid {
        float orig[3] = {0.0f, 0.0f, 0.0f};
        int tileCells = 0;
        float tileSize = 0.0f;  // metres
        int tilesX = 0;
        int tilesZ = 0;
        // Metres the finished tiles are lowered, to undo the half voxel by which Recast raises a
        // surface.
        float surfaceLift = 0.0f;
        int walkableClimb = 0;  // cells
        // A power of two, from the id bits that the tile number leaves free.
        int maxPolysPerTile = 0;
    };

    // Must be in place before obstacles are added, because each obstacle box is grown by the agent
    // size found here.
    NavBuildSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<Agent> agents;
    // Slots of removed agents; the one freed last is used first.
    std::vector<std::uint32_t> freeSlots;
    int agentCount = 0;
    // Scratch of FindPath, kept so that planning a walk allocates nothing once warm.
    std::vector<dtPolyRef> pathPolys;
    std::vector<float> pathCorners;

    std::vector<Obstacle> obstacles;
    std::vector<std::uint32_t> freeObstacles;
    int obstacleCount = 0;

    Grid grid;
    std::vector<TileColumn> columns;  // x fastest
    // The floor of the last bake rasterised, and what it was rasterised from. Floors stay as they
    // are when obstacles change, and rasterising them is most of a bake: a bake of the same floors
    // with the same grid takes these layers and only builds the tiles. Kept only from a pass that
    // logged nothing, so that a bake that takes them logs what a fresh one would.
    struct Raster {
        std::vector<float> verts;
        std::vector<unsigned char> areas;
        rcConfig cfg{};
        Grid grid;
        std::vector<TileColumn> columns;  // while the mesh does not hold them
    };
    Raster raster;
    bool hasRaster = false;          // raster's inputs are those of a clean pass
    bool columnsAreRaster = false;   // the mesh's columns are that pass's
    std::deque<int> pendingColumns;  // in the order the changes came
    // Columns built since the world was made, by bakes and by obstacle changes alike. A new bake
    // does not reset it.
    int tileBuilds = 0;
    CopyCompressor compressor;
    ScratchAlloc scratch;

    Impl() { filter.setIncludeFlags(kWalkableFlag); }
    ~Impl() {
        FreeMesh();
        // After FreeMesh, because that may hand the mesh's columns over to the raster.
        FreeColumns(raster.columns);
    }

    static void FreeColumns(std::vector<TileColumn>& list) {
        for (TileColumn& column : list)
            for (LayerData& layer : column.layers) dtFree(layer.data);
        list.clear();
    }

    // Returns null for an id out of range, a freed slot or a slot since given to another agent.
    // The pointer holds only until the agent list grows, so it must not be kept across AddAgent.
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

    // Finds the walkable point closest to the given one within the search box of the settings. On
    // failure ref is zero and onMesh is left as it was; callers rely on the zero to mark a
    // destination as unresolved.
    bool Nearest(glm::vec3 point, dtPolyRef& ref, glm::vec3& onMesh) const {
        ref = 0;
        if (!query || !IsFinite(point)) return false;
        const float extents[3] = {settings.searchHalfExtents.x, settings.searchHalfExtents.y,
                                  settings.searchHalfExtents.z};
        float found[3];
        const dtStatus status = query->findNearestPoly(&point.x, extents, &filter, &ref, found);
        // Detour reports success even when nothing was in range, so the polygon has to be checked
        // as well as the status.
        if (dtStatusFailed(status) || ref == 0) return false;
        onMesh = glm::vec3(found[0], found[1], found[2]);
        return true;
    }

    // Works out the whole parameter set from the agent's state. After a change to speed, radius,
    // stopped or finalApproach it must be sent to the crowd again, as the crowd works from its own
    // copy.
    dtCrowdAgentParams CrowdParams(const Agent& a) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.params.radius, kMinRadius);
        p.height = std::max(a.params.height, kMinRadius);
        p.maxAcceleration = kInstantAcceleration;
        p.maxSpeed = a.params.speed;
        // With a radius of 0.4 m the agent looks for neighbours and walls within 4.8 m, and the
        // path shortcut below reaches 12 m.
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        // A stopped agent must not sidestep other agents; it only stands in their way. On its final
        // approach an agent walks straight in: avoidance keeps a radius from mesh edges that are
        // already a radius from the walls, and would stop it short of a goal beside one.
        if (!a.stopped && !a.finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Avoidance set 0 and filter 0 are the two that CreateCrowd fills in.
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    // Brings the crowd's move target in line with the agent's state, so callers change the state
    // first and call this after. A stopped agent loses only the crowd's target; its destination
    // stays here and is issued again when it resumes.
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
        // On failure destinationRef has become zero, while destination keeps its earlier value.
        if (!Nearest(a.requested, a.destinationRef, onMesh)) return false;
        a.destination = onMesh;
        return true;
    }

    // Puts an agent that is out of the crowd into it, at the nearest point on the mesh, and sets
    // it walking if it has somewhere to go. Calling it for an agent already inside would leave a
    // second body in the crowd.
    void JoinCrowd(Agent& a) {
        if (!crowd) return;
        glm::vec3 start = a.position;
        dtPolyRef ref;
        if (!Nearest(a.position, ref, start)) {
            Log::Warning(Format("nav: agent at %s is not near the navmesh; it will not move",
                                Describe(a.position).c_str()));
            // It is added all the same and holds a crowd place without standing on the mesh.
            // AfterMeshChange can still pick it up once floor appears near it.
            start = a.position;
        }
        const dtCrowdAgentParams params = CrowdParams(a);
        a.crowdIndex = crowd->addAgent(&start.x, &params);
        // The agent keeps its id and position, and the next build tries again to let it in.
        if (a.crowdIndex < 0) {
            Log::Error(Format("nav: the crowd is full (%d agents); agent at %s will not move",
                              settings.maxAgents, Describe(a.position).c_str()));
            return;
        }
        a.pinned = start;
        // Covers a destination given before there was a mesh, and one whose polygon was dropped
        // along with the old mesh.
        if (a.hasDestination && a.destinationRef == 0) ResolveDestination(a);
        IssueMove(a);
    }

    void LeaveCrowd(Agent& a) {
        if (a.crowdIndex < 0) return;
        // Read before removal, since the crowd holds the position until then and may give the
        // place to another agent afterwards.
        a.position = PositionOf(a);
        crowd->removeAgent(a.crowdIndex);
        a.crowdIndex = -1;
    }

    // Takes the mesh down but keeps the agents ready for the next one. They leave first, while the
    // crowd can still tell where they are, and their polygon ids are cleared because they mean
    // nothing in another mesh. Safe to call when there is no mesh.
    void FreeMesh() {
        for (Agent& a : agents) {
            if (!a.used) continue;
            LeaveCrowd(a);
            a.destinationRef = 0;
        }
        // The crowd and the query both point into the mesh, so the mesh is freed last.
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        // Layers from a clean pass go back to the raster, where a bake of the same floors can take
        // them again. Others are freed.
        if (columnsAreRaster) {
            FreeColumns(raster.columns);
            raster.columns = std::move(columns);
            columns.clear();
        } else {
            FreeColumns(columns);
        }
        columnsAreRaster = false;
        pendingColumns.clear();
        grid = Grid{};
    }

    // Decides whether the agent is close enough to its goal to walk straight in. The corners come
    // from the last crowd step, so the answer is one step behind. The agent must be in the crowd.
    void UpdateApproach(Agent& a) {
        const dtCrowdAgent* ca = crowd->getAgent(a.crowdIndex);
        const float range = kFinalApproachRadii * std::max(a.params.radius, kMinRadius);
        // A single corner that is also the path's end means nothing lies between the agent and its
        // goal. With a radius of 0.4 m the distance must be under 1.2 m, measured on the ground
        // and compared in squares.
        const bool finalApproach = ca->ncorners == 1 && (ca->cornerFlags[0] & DT_STRAIGHTPATH_END) != 0 &&
                                   dtVdist2DSqr(ca->npos, ca->cornerVerts) < range * range;
        if (finalApproach == a.finalApproach) return;
        a.finalApproach = finalApproach;
        const dtCrowdAgentParams params = CrowdParams(a);
        crowd->updateAgentParameters(a.crowdIndex, &params);
    }

    // Same rules as Find: an old or unknown id gives null, and the pointer does not outlast growth
    // of the list.
    Obstacle* FindObstacle(NavObstacleId id) {
        if (id.slot >= obstacles.size()) return nullptr;
        Obstacle& o = obstacles[id.slot];
        return o.used && o.generation == id.generation ? &o : nullptr;
    }

    NavObstacleId AddObstacle(const NavBox& box);
    void MarkColumns(const Obstacle& o);
    bool Overlaps(const Obstacle& o, const TileColumn& column) const;
    bool Bake(std::span<const NavBox> floors);
    bool RasterizeColumn(int tx, int tz, const rcConfig& cfg, const std::vector<float>& verts,
                         const std::vector<unsigned char>& areas, RecastLog& ctx, bool& warned);
    bool Rasterize(const rcConfig& cfg, std::vector<float>& verts, std::vector<unsigned char>& areas);
    void BuildColumn(int index);
    int BuildPending(int budget);
    void AfterMeshChange();
    int PolygonCount() const;
    bool CreateCrowd();
};

// Stores the obstacle in the form the tile marking needs and queues the columns under it. The mesh
// itself does not change until those are built. A refused box takes no slot and returns an invalid
// id.
NavObstacleId NavWorld::Impl::AddObstacle(const NavBox& box) {
    if (!IsUsableBox(box, "obstacle")) return {};
    std::uint32_t slot;
    if (!freeObstacles.empty()) {
        slot = freeObstacles.back();
        freeObstacles.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(obstacles.size());
        obstacles.emplace_back();
    }
    // Taken only after the list has grown, as growing moves its elements.
    Obstacle& o = obstacles[slot];
    o.used = true;
    ++obstacleCount;

    // The box grows by the clearance that erosion keeps from floor edges, so agents keep it from
    // obstacles too. It blocks floor from one agent height under it up to its top (a cell more, as
    // the floor's surface sits half a cell up in its voxel).
    const float radius = settings.agentRadius;
    const float cell = settings.cellSize;
    const float hx = box.halfExtents.x + radius;
    const float hz = box.halfExtents.z + radius;
    // For a box 1 m high standing at height 0, an agent 1.8 m tall and cells 0.1 m high, this
    // blocks from -1.8 to 1.1. Floor below is included because an agent there would have its head
    // in the box.
    const float low = box.centre.y - box.halfExtents.y - settings.agentHeight;
    const float high = box.centre.y + box.halfExtents.y + settings.cellHeight;
    // dtMarkBoxArea measures from a cell's corner and lets half a cell through on each side;
    // shifted and shrunk by half a cell, it marks the cells whose centres lie in the box.
    o.centre[0] = box.centre.x - 0.5f * cell;
    o.centre[1] = 0.5f * (low + high);
    o.centre[2] = box.centre.z - 0.5f * cell;
    // Kept from going negative when the grown box is narrower than a cell.
    o.halfExtents[0] = std::max(hx - 0.5f * cell, 0.0f);
    o.halfExtents[1] = 0.5f * (high - low);
    o.halfExtents[2] = std::max(hz - 0.5f * cell, 0.0f);
    // dtMarkBoxArea turns local x to (cos a, -sin a) on (x, z), as glm::angleAxis(a, up) does.
    const float cosHalf = std::cos(0.5f * box.yaw);
    const float sinHalf = std::sin(-0.5f * box.yaw);
    // The half-angle products come to -sin(yaw) / 2 and cos(yaw) / 2: no turn gives (0, 0.5), a
    // quarter turn gives (-0.5, 0).
    o.rotAux[0] = cosHalf * sinHalf;
    o.rotAux[1] = cosHalf * cosHalf - 0.5f;
    const float c = std::fabs(std::cos(box.yaw));
    const float s = std::fabs(std::sin(box.yaw));
    // Half the width of the turned box as seen along x; ez is the same along z. Half sides of 2
    // and 1 become 1 and 2 after a quarter turn, and about 2.12 each at 45 degrees.
    const float ex = c * hx + s * hz;
    const float ez = s * hx + c * hz;
    o.bmin[0] = box.centre.x - ex;
    o.bmin[1] = low;
    o.bmin[2] = box.centre.z - ez;
    o.bmax[0] = box.centre.x + ex;
    o.bmax[1] = high;
    o.bmax[2] = box.centre.z + ez;
    // Needs the finished bounds. During a build there are no columns yet, so this queues nothing
    // and the obstacle is simply found when the tiles are built.
    MarkColumns(o);
    return {slot, o.generation};
}

// Compares ground areas only, and touching edges count. Height is compared later, one layer at a
// time.
bool NavWorld::Impl::Overlaps(const Obstacle& o, const TileColumn& column) const {
    return o.bmin[0] <= column.bmax[0] && o.bmax[0] >= column.bmin[0] && o.bmin[2] <= column.bmax[1] &&
           o.bmax[2] >= column.bmin[1];
}

// Queues the tile columns under the obstacle. The range is found in float and clamped to the grid
// before it becomes an index, so an obstacle of any size touches at most the whole grid.
void NavWorld::Impl::MarkColumns(const Obstacle& o) {
    // Without columns the grid is empty too, and the division by its tile size below would be a
    // division by zero.
    if (columns.empty()) return;
    // Turns a stretch of metres into the first and last tile along one axis. With an origin of 0
    // and four tiles of 10 m, the stretch from 12 to 25 gives tiles 1 to 2.
    const auto range = [&](float lo, float hi, float orig, int tiles, int& first, int& last) {
        const float maxIndex = static_cast<float>(tiles - 1);
        const float a = std::clamp(std::floor((lo - orig) / grid.tileSize), 0.0f, maxIndex);
        const float b = std::clamp(std::floor((hi - orig) / grid.tileSize), 0.0f, maxIndex);
        first = static_cast<int>(a);
        last = static_cast<int>(b);
        // Needed because of the clamping: an obstacle wholly outside the grid would otherwise seem
        // to lie on its edge tiles.
        return hi >= orig && lo <= orig + grid.tileSize * static_cast<float>(tiles);
    };
    int x0, x1, z0, z1;
    if (!range(o.bmin[0], o.bmax[0], grid.orig[0], grid.tilesX, x0, x1) ||
        !range(o.bmin[2], o.bmax[2], grid.orig[2], grid.tilesZ, z0, z1)) {
        return;
    }
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const int index = x + z * grid.tilesX;
            TileColumn& column = columns[static_cast<size_t>(index)];
            // A column already queued needs no second entry, as it is built with whatever
            // obstacles exist at that time. One without layers has no floor to cut.
            if (column.pending || column.layers.empty() || !Overlaps(o, column)) continue;
            column.pending = true;
            pendingColumns.push_back(index);
        }
    }
}

// Rasterises the floors under one tile, with a border wide enough for erosion to see past its
// edges, and keeps the tile's layers.
bool NavWorld::Impl::RasterizeColumn(int tx, int tz, const rcConfig& cfg, const std::vector<float>& verts,
                                     const std::vector<unsigned char>& areas, RecastLog& ctx, bool& warned) {
    TileColumn& column = columns[static_cast<size_t>(tx + tz * grid.tilesX)];
    column.bmin[0] = grid.orig[0] + static_cast<float>(tx) * grid.tileSize;
    column.bmin[1] = grid.orig[2] + static_cast<float>(tz) * grid.tileSize;
    column.bmax[0] = column.bmin[0] + grid.tileSize;
    column.bmax[1] = column.bmin[1] + grid.tileSize;

    rcConfig tcfg = cfg;
    // The border is added on both sides: 48 cells with a border of 5 make a field of 58.
    tcfg.width = grid.tileCells + 2 * cfg.borderSize;
    tcfg.height = tcfg.width;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Only x and z are narrowed to the tile. The height bounds stay those of the whole bake, so
    // all tiles count their heights from the same level and meet at their edges.
    tcfg.bmin[0] = column.bmin[0] - border;
    tcfg.bmin[2] = column.bmin[1] - border;
    tcfg.bmax[0] = column.bmax[0] + border;
    tcfg.bmax[2] = column.bmax[1] + border;

    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs, tcfg.ch)) {
        Log::Error("navmesh: could not create a tile's height field; agents will not move");
        return false;
    }
    // Each tile is given all the triangles; Recast clips away what lies outside it.
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              tcfg.walkableClimb)) {
        Log::Error("navmesh: could not rasterize the floor; agents will not move");
        return false;
    }
    // The order matters. This filter makes low steps walkable again, and the next two take away
    // ledges and places without headroom, which must have the last word.
    rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    Owned<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
    // Each call works on the result of the one before, and the chain stops at the first failure.
    // Erosion has to come before the layers are cut, so that they already keep the agent's radius
    // from the floor's edges.
    if (!chf || !layers ||
        !rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf) ||
        !rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *layers)) {
        Log::Error("navmesh: the build of a tile's layers failed; agents will not move");
        return false;
    }
    if (layers->nlayers > kMaxLayersPerTile) {
        // Keeps this pass from being stored for reuse, so that the next bake of the same floors
        // gives the warning again.
        warned = true;
        Log::Warning(
            Format("navmesh: floors lie %d deep under the tile at (%.1f, %.1f); only %d are walkable",
                   layers->nlayers, column.bmin[0], column.bmin[1], kMaxLayersPerTile));
    }
    for (int i = 0; i < std::min(layers->nlayers, kMaxLayersPerTile); ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        // Fits a byte because the layer comes without the border and a tile has at most 255 cells
        // a side.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        LayerData data;
        // Packs header and cells into one block that the column then owns. If a later layer fails,
        // those already stored are freed with the mesh.
        if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &data.data, &data.size))) {
            Log::Error("navmesh: could not store a tile's layer; agents will not move");
            return false;
        }
        column.layers.push_back(data);
    }
    return true;
}

// Builds the mesh tiles of one column from its layers and the obstacles over it, in place of
// the tiles it had. A layer that fails to build leaves its place empty, with an error.
void NavWorld::Impl::BuildColumn(int index) {
    TileColumn& column = columns[static_cast<size_t>(index)];
    // Cleared as the build begins, so that a later change can queue the column again.
    column.pending = false;
    ++tileBuilds;
    // Undoes x + z * tilesX: with 5 tiles a row, index 7 is x 2, z 1.
    const int tx = index % grid.tilesX;
    const int tz = index / grid.tilesX;
    for (int i = 0; i < static_cast<int>(column.layers.size()); ++i) {
        // The old tile goes first, because Detour refuses a tile where one already lies. Every way
        // out of the loop below therefore leaves a gap rather than outdated floor.
        if (const dtTileRef old = mesh->getTileRefAt(tx, tz, i)) mesh->removeTile(old, nullptr, nullptr);
        scratch.reset();
        dtTileCacheLayer* layer = nullptr;
        // Unpacks a fresh copy, so the obstacles marked below do not touch the stored layer. That
        // is what lets the floor come back when an obstacle is removed.
        if (dtStatusFailed(dtDecompressTileCacheLayer(&scratch, &compressor, column.layers[i].data,
                                                      column.layers[i].size, &layer))) {
            Log::Error("navmesh: could not read a tile's layer; part of the floor is not walkable");
            continue;
        }
        for (const Obstacle& o : obstacles) {
            // The height test leaves alone a storey that lies entirely above or below what the
            // obstacle blocks.
            if (!o.used || !Overlaps(o, column) || o.bmax[1] < layer->header->bmin[1] ||
                o.bmin[1] > layer->header->bmax[1]) {
                continue;
            }
            // Cells marked this way belong to no region and so end up in no polygon.
            dtMarkBoxArea(*layer, layer->header->bmin, settings.cellSize, settings.cellHeight, o.centre,
                          o.halfExtents, o.rotAux, DT_TILECACHE_NULL_AREA);
        }
        dtTileCacheContourSet* contours = dtAllocTileCacheContourSet(&scratch);
        dtTileCachePolyMesh* polys = dtAllocTileCachePolyMesh(&scratch);
        if (!contours || !polys ||
            dtStatusFailed(dtBuildTileCacheRegions(&scratch, *layer, grid.walkableClimb)) ||
            dtStatusFailed(dtBuildTileCacheContours(&scratch, *layer, grid.walkableClimb, 1.3f, *contours)) ||
            dtStatusFailed(dtBuildTileCachePolyMesh(&scratch, *contours, *polys))) {
            Log::Error("navmesh: a tile's build failed; part of the floor is not walkable");
            continue;
        }
        // A layer fully covered by obstacles is a normal result, not an error; its place simply
        // stays empty.
        if (polys->npolys == 0) continue;
        // The polygon's number has to fit in the id bits left for it.
        if (polys->npolys > grid.maxPolysPerTile) {
            Log::Error(
                Format("navmesh: the tile at (%.1f, %.1f) has %d polygons, more than %d; it is left out",
                       column.bmin[0], column.bmin[1], polys->npolys, grid.maxPolysPerTile));
            continue;
        }
        for (int p = 0; p < polys->npolys; ++p) {
            polys->flags[p] = polys->areas[p] == DT_TILECACHE_WALKABLE_AREA ? kWalkableFlag : 0;
        }
        dtNavMeshCreateParams params{};
        params.verts = polys->verts;
        params.vertCount = polys->nverts;
        params.polys = polys->polys;
        params.polyAreas = polys->areas;
        params.polyFlags = polys->flags;
        params.polyCount = polys->npolys;
        params.nvp = polys->nvp;
        params.walkableHeight = settings.agentHeight;
        params.walkableRadius = settings.agentRadius;
        params.walkableClimb = settings.agentMaxClimb;
        params.tileX = tx;
        params.tileY = tz;
        params.tileLayer = i;
        params.cs = settings.cellSize;
        params.ch = settings.cellHeight;
        // Without the tree, a search inside a tile looks at each polygon in turn, which saves
        // building it with every tile change.
        params.buildBvTree = false;
        dtVcopy(params.bmin, layer->header->bmin);
        dtVcopy(params.bmax, layer->header->bmax);
        // Lowers the tile so that the mesh lies at the floor's real height: with cells 0.2 m high,
        // by 0.1 m.
        params.bmin[1] -= grid.surfaceLift;
        params.bmax[1] -= grid.surfaceLift;
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
            Log::Error("navmesh: could not make a tile's mesh; part of the floor is not walkable");
            continue;
        }
        // Once added, the mesh owns the data and frees it with the tile. If adding fails, it is
        // still ours to free.
        if (dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            Log::Error("navmesh: could not place a tile's mesh; part of the floor is not walkable");
        }
    }
}

// Builds the oldest queued columns up to the budget and returns how many. The rest wait for the
// next call. When the result is above zero the caller must run AfterMeshChange, as agents may hold
// polygons that are gone.
int NavWorld::Impl::BuildPending(int budget) {
    int built = 0;
    while (built < budget && !pendingColumns.empty()) {
        const int index = pendingColumns.front();
        pendingColumns.pop_front();
        BuildColumn(index);
        ++built;
    }
    return built;
}

// Rebuilt tiles have new polygon ids. The crowd finds its agents again where they stand, a short
// way off at most; an agent further from the mesh left (an obstacle came down on it) and a
// destination whose floor went are put on the nearest point within the search extents.
void NavWorld::Impl::AfterMeshChange() {
    if (!crowd) return;
    // The crowd's own search box, a small multiple of the agent radius it was set up with.
    const float* near = crowd->getQueryHalfExtents();
    for (Agent& a : agents) {
        if (!a.used) continue;
        bool reissue = false;
        if (a.crowdIndex >= 0) {
            dtCrowdAgent* ca = crowd->getEditableAgent(a.crowdIndex);
            // Either the agent was already off the mesh, or the polygon it stood on went with a
            // rebuilt tile.
            const bool lost = ca->state == DT_CROWDAGENT_STATE_INVALID ||
                              !query->isValidPolyRef(ca->corridor.getFirstPoly(), &filter);
            dtPolyRef ref = 0;
            float found[3];
            if (lost) query->findNearestPoly(ca->npos, near, &filter, &ref, found);
            glm::vec3 onMesh;
            // Reached only when the crowd's own small search finds nothing. An agent it can find
            // is left to it, which keeps its movement smooth. This wider search uses the extents
            // from the settings.
            if (lost && ref == 0 && Nearest(glm::vec3(ca->npos[0], ca->npos[1], ca->npos[2]), ref, onMesh)) {
                // Sets the agent up as if newly placed: a path of one polygon, no remembered
                // walls, walking state and no speed left from before.
                ca->corridor.reset(ref, &onMesh.x);
                ca->boundary.reset();
                ca->state = DT_CROWDAGENT_STATE_WALKING;
                dtVcopy(ca->npos, &onMesh.x);
                dtVset(ca->vel, 0.0f, 0.0f, 0.0f);
                dtVset(ca->dvel, 0.0f, 0.0f, 0.0f);
                a.pinned = onMesh;
                // The reset threw the agent's path away, so its move has to be requested again.
                reissue = true;
            }
        }
        // A destination with no floor near it before may have some now, and the other way round.
        if (a.hasDestination &&
            (a.destinationRef == 0 || !query->isValidPolyRef(a.destinationRef, &filter))) {
            const glm::vec3 before = a.destination;
            const dtPolyRef hadRef = a.destinationRef;
            if (!ResolveDestination(a)) {
                a.destinationRef = 0;
                // The crowd has to be told only if it was walking to that destination; one that
                // was already unresolved changes nothing.
                reissue = reissue || hadRef != 0;
            } else if (hadRef == 0 || glm::distance(before, a.destination) > kSameDestination) {
                // Floor has appeared near the goal, or the goal has shifted by more than a
                // centimetre. For the same point with a new polygon id the crowd repairs its path
                // itself, and a new request would only interrupt the walk.
                reissue = true;
            }
        }
        if (reissue) IssueMove(a);
    }
}

int NavWorld::Impl::PolygonCount() const {
    if (!mesh) return 0;
    int count = 0;
    // Through a const pointer, because Detour keeps its non-const getTile private.
    const dtNavMesh* m = mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        // Unused tile places have no header.
        if (tile != nullptr && tile->header != nullptr) count += tile->header->polyCount;
    }
    return count;
}

// Makes the mesh, query and crowd from the current settings, floors and stored obstacles. Expects
// the old mesh to be freed. On failure it logs the reason and returns false with parts possibly
// made, which Build then frees.
bool NavWorld::Impl::Bake(std::span<const NavBox> floors) {
    const NavBuildSettings& s = settings;
    // Every limit is written as a negated "in range", so NaN is refused. The ratios are bounded
    // here because they are turned into whole cells further down.
    if (!(s.cellSize >= kMinCellSize && s.cellSize <= kMaxCellSize) ||
        !(s.cellHeight >= kMinCellSize && s.cellHeight <= kMaxCellSize) ||
        !(s.agentRadius >= 0.0f && s.agentRadius / s.cellSize <= static_cast<float>(kMaxTileCells)) ||
        !(s.agentHeight > 0.0f && s.agentHeight / s.cellHeight <= static_cast<float>(kMaxHeightCells)) ||
        !(s.agentMaxClimb >= 0.0f && s.agentMaxClimb / s.cellHeight <= static_cast<float>(kMaxHeightCells)) ||
        s.maxAgents < 1 || !IsFinite(s.searchHalfExtents) || s.tileCells < kMinTileCells ||
        s.tileCells > kMaxTileCells || s.tileBuildsPerUpdate < 1) {
        Log::Error("navmesh: the build settings are out of range; agents will not move");
        return false;
    }

    // Floors contribute their top face only. Every check is made in float, before a size becomes
    // a count of cells.
    std::vector<float> verts;
    std::vector<unsigned char> areas;
    // The bounds start inside out, so the first corner sets both of them.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    const NavBox* westmost = nullptr;
    const NavBox* eastmost = nullptr;
    const NavBox* southmost = nullptr;
    const NavBox* northmost = nullptr;
    const NavBox* lowest = nullptr;
    const NavBox* highest = nullptr;
    for (const NavBox& floor : floors) {
        if (!IsUsableFloor(floor, s.cellSize)) continue;
        const auto c = Corners(floor);
        AddQuad(verts, c, 4, 5, 6, 7);
        areas.insert(areas.end(), 2, RC_WALKABLE_AREA);
        for (int i = 4; i < 8; ++i) {
            // Compared before the bounds take in this corner. The floors found here serve only to
            // name the culprits in the messages below.
            if (c[i].x < lo.x) westmost = &floor;
            if (c[i].x > hi.x) eastmost = &floor;
            if (c[i].z < lo.z) southmost = &floor;
            if (c[i].z > hi.z) northmost = &floor;
            if (c[i].y < lo.y) lowest = &floor;
            if (c[i].y > hi.y) highest = &floor;
            lo = glm::min(lo, c[i]);
            hi = glm::max(hi, c[i]);
        }
    }
    if (areas.empty()) {
        Log::Error("navmesh: the scene has no walkable floor; agents will not move");
        return false;
    }
    // Two small floors can each be fine and still lie too far apart for one grid.
    const float spanX = (hi.x - lo.x) / s.cellSize;
    const float spanZ = (hi.z - lo.z) / s.cellSize;
    if (!(spanX <= static_cast<float>(kNavMaxGridCells) && spanZ <= static_cast<float>(kNavMaxGridCells))) {
        // When both directions are too large, the message names the floors along x.
        const bool alongX = !(spanX <= static_cast<float>(kNavMaxGridCells));
        Log::Error(
            Format("navmesh: the floors span %.0f x %.0f m, from floor '%s' to floor '%s', too large for a "
                   "%.2f m cell (%d cells a side at most); agents will not move",
                   hi.x - lo.x, hi.z - lo.z, (alongX ? westmost : southmost)->name.c_str(),
                   (alongX ? eastmost : northmost)->name.c_str(), s.cellSize, kNavMaxGridCells));
        return false;
    }

    // Recast puts a surface at the top of its voxel. With the lowest floor in the middle of a
    // voxel that is half a voxel up, whatever the rounding, and the mesh is lowered by as much below.
    const float lowestFloor = lo.y;
    // At least a metre of whole voxels plus a half. With cells 0.25 m high that is 4.5 voxels, so
    // the lowest floor lies in the middle of the fifth and its surface comes out at its top.
    const float voxelsBelow = std::ceil(1.0f / s.cellHeight) + 0.5f;
    if (!((hi.y - lo.y + voxelsBelow * s.cellHeight + s.agentHeight + 1.0f) / s.cellHeight <=
          static_cast<float>(kMaxHeightCells))) {
        Log::Error(
            Format("navmesh: the floors lie %.0f m apart in height, from floor '%s' to floor '%s', too far "
                   "for a %.2f m cell; agents will not move",
                   hi.y - lo.y, lowest->name.c_str(), highest->name.c_str(), s.cellHeight));
        return false;
    }
    lo.y = lowestFloor - voxelsBelow * s.cellHeight;
    // Headroom over the highest floor, so that an agent standing there fits inside the height
    // field.
    hi.y += s.agentHeight + 1.0f;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    // Height and radius are rounded up and climb down, so the mesh does not promise more than the
    // agent can do. A radius of 0.4 m with 0.15 m cells is 2.67 and becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Erosion reaches walkableRadius cells inward; the three extra keep the border's own edge from
    // affecting the tile.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.maxSimplificationError = 1.3f;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    const int gridCells = std::max({cfg.width, cfg.height, 1});

    grid.orig[0] = lo.x;
    grid.orig[1] = lo.y;
    grid.orig[2] = lo.z;
    // The asked size, or as many cells as keep the grid within 32 tiles a side. A floor of 2000
    // cells with 48 asked gets tiles of 63, which makes 32 columns.
    grid.tileCells = std::max(s.tileCells, (gridCells + kMaxTilesPerAxis - 1) / kMaxTilesPerAxis);
    if (grid.tileCells > kMaxTileCells) {
        Log::Error("navmesh: the floor needs tiles larger than a layer can hold; agents will not move");
        return false;
    }
    grid.tileSize = static_cast<float>(grid.tileCells) * cfg.cs;
    // Rounded up, so a part of a tile at the far edge still gets its own column: 100 cells in
    // tiles of 48 make 3.
    grid.tilesX = (cfg.width + grid.tileCells - 1) / grid.tileCells;
    grid.tilesZ = (cfg.height + grid.tileCells - 1) / grid.tileCells;
    grid.surfaceLift = 0.5f * s.cellHeight;
    grid.walkableClimb = cfg.walkableClimb;
    const int tileSlots = grid.tilesX * grid.tilesZ * kMaxLayersPerTile;
    // The tile number takes the bits it needs and the polygons get the rest. 10 x 10 tiles of 4
    // layers are 400 places, which need 9 bits and leave 13, so 8192 polygons a tile. The largest
    // grid, 32 x 32, needs 12 and leaves 1024.
    const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(tileSlots))));
    grid.maxPolysPerTile = 1 << (kTileAndPolyBits - tileBits);

    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, grid.orig);
    meshParams.tileWidth = grid.tileSize;
    meshParams.tileHeight = grid.tileSize;
    meshParams.maxTiles = tileSlots;
    meshParams.maxPolys = grid.maxPolysPerTile;
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&meshParams))) {
        Log::Error("navmesh: could not set up the mesh; agents will not move");
        return false;
    }

    // May move verts and areas into the raster, so neither is to be read after this.
    if (!Rasterize(cfg, verts, areas)) return false;
    // All columns are built next, with all obstacles, so nothing needs to stay queued.
    pendingColumns.clear();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) BuildColumn(i);
    if (PolygonCount() == 0) {
        Log::Error(
            Format("navmesh: no floor is left walkable once %.2f m is kept clear of edges and obstacles; "
                   "agents will not move",
                   s.agentRadius));
        return false;
    }

    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
        Log::Error("navmesh: could not set up mesh queries; agents will not move");
        return false;
    }
    return CreateCrowd();
}

bool NavWorld::Impl::Rasterize(const rcConfig& cfg, std::vector<float>& verts,
                               std::vector<unsigned char>& areas) {
    // Equal bytes are equal fields; a signed zero or padding that differs only bakes afresh.
    if (hasRaster && raster.verts == verts && raster.areas == areas &&
        std::memcmp(&raster.cfg, &cfg, sizeof cfg) == 0 &&
        std::memcmp(&raster.grid, &grid, sizeof grid) == 0 && !raster.columns.empty()) {
        columns = std::move(raster.columns);
        raster.columns.clear();
        // A column may have been waiting in the queue when its mesh was freed. With the flag left
        // on, later obstacle changes would skip it.
        for (TileColumn& column : columns) column.pending = false;
        columnsAreRaster = true;
        return true;
    }
    // The stored pass is given up before the new one starts, so a pass that fails or warns leaves
    // nothing to reuse.
    hasRaster = false;
    FreeColumns(raster.columns);
    RecastLog ctx;
    bool warned = false;
    const int errorsBefore = Log::ErrorCount();
    // The list is empty at this point because Build frees the mesh first. Assigning over live
    // columns would lose the memory of their layers.
    columns.assign(static_cast<size_t>(grid.tilesX * grid.tilesZ), TileColumn{});
    for (int tz = 0; tz < grid.tilesZ; ++tz) {
        for (int tx = 0; tx < grid.tilesX; ++tx) {
            if (!RasterizeColumn(tx, tz, cfg, verts, areas, ctx, warned)) return false;
        }
    }
    if (!warned && ctx.Lines() == 0 && Log::ErrorCount() == errorsBefore) {
        // The inputs are kept only to be compared with those of the next bake.
        raster.verts = std::move(verts);
        raster.areas = std::move(areas);
        raster.cfg = cfg;
        raster.grid = grid;
        hasRaster = true;
        columnsAreRaster = true;
    }
    return true;
}

// Last part of a bake, after the mesh has its tiles. The agents join afterwards, from Build.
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
    // Seven directions on two rings plus the centre are 15 samples, and two rounds of them make
    // the 30.
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    return true;
}

NavWorld::NavWorld() : impl(std::make_unique<Impl>()) {}
// Defined here because destroying the Impl needs its full definition.
NavWorld::~NavWorld() = default;

// Replaces the mesh and the whole set of obstacles; agents keep their ids. When it fails there is
// no mesh, but the new obstacles stay registered and their ids are valid.
bool NavWorld::Build(std::span<const NavBox> floors, std::span<const NavBox> obstacles,
                     const NavBuildSettings& settings, std::vector<NavObstacleId>* obstacleIds) {
    impl->FreeMesh();
    // Before the obstacles are added, as they are grown by the new agent size.
    impl->settings = settings;
    for (Impl::Obstacle& o : impl->obstacles) {
        if (!o.used) continue;
        o.used = false;
        // Makes every id handed out before this build stale. Generation 0 is passed over when the
        // count wraps.
        if (++o.generation == 0) o.generation = 1;
    }
    impl->freeObstacles.clear();
    // Pushed from the highest slot down, so that the new obstacles take slots 0, 1, 2 and on in
    // order.
    for (std::uint32_t slot = static_cast<std::uint32_t>(impl->obstacles.size()); slot-- > 0;) {
        impl->freeObstacles.push_back(slot);
    }
    impl->obstacleCount = 0;
    // The obstacles are in place before the first tile is built, so every tile is built once.
    if (obstacleIds) obstacleIds->clear();
    for (const NavBox& box : obstacles) {
        const NavObstacleId id = impl->AddObstacle(box);
        // A refused box adds an invalid id, which keeps the list in line with the boxes.
        if (obstacleIds) obstacleIds->push_back(id);
    }
    if (!impl->Bake(floors)) {
        impl->FreeMesh();
        return false;
    }
    // In slot order, which decides who gets in when there are more agents than maxAgents. Joining
    // also resolves each kept destination on the new mesh.
    for (std::uint32_t slot = 0; slot < impl->agents.size(); ++slot) {
        if (impl->agents[slot].used) impl->JoinCrowd(impl->agents[slot]);
    }
    return true;
}

void NavWorld::ClearMesh() {
    // Obstacles and agents stay registered, and agents hold their last position.
    impl->FreeMesh();
}
bool NavWorld::HasMesh() const {
    // The crowd is the last thing a bake makes, so its presence means the whole bake worked.
    return impl->crowd != nullptr;
}

NavObstacleId NavWorld::AddObstacle(const NavBox& box) {
    // The floor changes at the next Update or FlushChanges, not in this call.
    return impl->AddObstacle(box);
}

void NavWorld::RemoveObstacle(NavObstacleId id) {
    Impl::Obstacle* o = impl->FindObstacle(id);
    if (!o) return;
    // Queued while the slot still holds the bounds. The rebuild skips unused obstacles, and that
    // is how the floor returns.
    impl->MarkColumns(*o);
    o->used = false;
    if (++o->generation == 0) o->generation = 1;
    impl->freeObstacles.push_back(id.slot);
    --impl->obstacleCount;
}

bool NavWorld::IsValid(NavObstacleId id) const {
    return impl->FindObstacle(id) != nullptr;
}

int NavWorld::ObstacleCount() const {
    return impl->obstacleCount;
}

// Builds everything queued at once, whatever the budget per update, so that queries right after it
// see the changed floor.
void NavWorld::FlushChanges() {
    if (!impl->mesh) return;
    if (impl->BuildPending(std::numeric_limits<int>::max()) > 0) impl->AfterMeshChange();
}

NavMeshStats NavWorld::MeshStats() const {
    NavMeshStats stats;
    // Counts grid columns, including those without any floor.
    stats.tiles = static_cast<int>(impl->columns.size());
    stats.tileBuilds = impl->tileBuilds;
    stats.pendingTiles = static_cast<int>(impl->pendingColumns.size());
    stats.polygons = impl->PolygonCount();
    return stats;
}

std::optional<glm::vec3> NavWorld::NearestPoint(glm::vec3 point) const {
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (!impl->Nearest(point, ref, onMesh)) return std::nullopt;
    return onMesh;
}

// Gives the corners of the way between the nearest points on the mesh to from and to. It also
// returns true for a partial path, so a caller that must arrive has to compare the last corner
// with its goal. Although const, it writes to shared scratch, so two calls on one world must not
// run at the same time.
bool NavWorld::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    dtPolyRef startRef, endRef;
    glm::vec3 start, end;
    if (!impl->Nearest(from, startRef, start) || !impl->Nearest(to, endRef, end)) return false;
    // Allocates on the first call only; later ones find the size already right.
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

// Gives back a valid id even when the agent could not enter the crowd. Unusable numbers are logged
// and replaced, so a bad value does not cost the game its agent.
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
    // Clears what the slot's previous agent left, but the generation must carry on or that agent's
    // old ids would match again.
    a = Impl::Agent{};
    a.generation = generation;
    a.used = true;
    a.params = params;
    const NavAgentParams defaults;
    for (auto [value, fallback, name] : {std::tuple{&a.params.speed, defaults.speed, "speed"},
                                         std::tuple{&a.params.radius, defaults.radius, "radius"},
                                         std::tuple{&a.params.height, defaults.height, "height"}}) {
        // Zero is accepted: an agent with speed 0 just stands.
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
    // Only after the generation has moved on, so the next user of the slot gets a different id.
    impl->freeSlots.push_back(id.slot);
    --impl->agentCount;
}

bool NavWorld::IsValid(NavAgentId id) const {
    return impl->Find(id) != nullptr;
}
int NavWorld::AgentCount() const {
    return impl->agentCount;
}

// Returns false for an unknown id, a point that is not finite, or a point with no floor near it.
// In the second case the earlier destination stays in force; in the last the new one replaces it
// and the agent stands.
bool NavWorld::SetDestination(NavAgentId id, glm::vec3 destination) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return false;
    if (!IsFinite(destination)) {
        Log::Error(Format("nav: destination %s is not finite; ignored", Describe(destination).c_str()));
        return false;
    }
    // Compared with the point as asked, not the one on the mesh, so a game that repeats the same
    // off-mesh point each frame does not restart the path each time. An unresolved destination is
    // tried again.
    if (a->hasDestination && a->destinationRef != 0 &&
        glm::distance(a->requested, destination) < kSameDestination) {
        return true;
    }
    a->hasDestination = true;
    a->requested = destination;
    a->destinationRef = 0;
    // Stands in until a point on the mesh is found, and is what Destination returns until then.
    a->destination = destination;
    // Without a mesh the destination is kept and resolved once one is built.
    if (!impl->query) return true;
    if (!impl->ResolveDestination(*a)) {
        Log::Warning(Format("nav: no walkable floor near destination %s", Describe(destination).c_str()));
        // With no polygon this clears the crowd's target, so the agent does not go on to its old
        // goal. The request is kept, and floor appearing near it later sets the agent walking.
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
    // With no destination left this resets the crowd's target, and the agent comes to a stand.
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
    // Outside the crowd the new value just waits in params, where JoinCrowd reads it.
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
    // Changes the distance kept from other agents and the range of the final approach. The
    // distance from walls is baked into the mesh from the build settings and stays.
    a->params.radius = radius;
    if (a->crowdIndex >= 0) {
        const dtCrowdAgentParams params = impl->CrowdParams(*a);
        impl->crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

void NavWorld::SetStopped(NavAgentId id, bool stopped) {
    Impl::Agent* a = impl->Find(id);
    // Stopping twice must not pin the agent anew, since it may have been pushed a little since the
    // first time.
    if (!a || a->stopped == stopped) return;
    // Set first, because CrowdParams and IssueMove both read it.
    a->stopped = stopped;
    if (a->crowdIndex < 0) return;
    const dtCrowdAgentParams params = impl->CrowdParams(*a);
    impl->crowd->updateAgentParameters(a->crowdIndex, &params);
    if (stopped) {
        dtCrowdAgent* ca = impl->crowd->getEditableAgent(a->crowdIndex);
        // Both the current and the planned velocity are cleared, so the agent does not glide on.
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
    // A stopped agent reports zero even if the crowd's step gave it some velocity from a push.
    if (!a || a->stopped) return glm::vec3(0.0f);
    const dtCrowdAgent* ca = impl->CrowdAgent(*a);
    return ca ? glm::vec3(ca->vel[0], ca->vel[1], ca->vel[2]) : glm::vec3(0.0f);
}

bool NavWorld::IsOnMesh(NavAgentId id) const {
    const Impl::Agent* a = impl->Find(id);
    const dtCrowdAgent* ca = a ? impl->CrowdAgent(*a) : nullptr;
    // An agent that joined with no floor near it is in the crowd but not in this state.
    return ca && ca->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavWorld::Warp(NavAgentId id, glm::vec3 position) {
    Impl::Agent* a = impl->Find(id);
    if (!a) return;
    if (!IsFinite(position)) {
        Log::Error(Format("nav: warp target %s is not finite; ignored", Describe(position).c_str()));
        return;
    }
    // Noted before leaving, which clears the index. An agent outside the crowd only has its
    // position changed.
    const bool inCrowd = a->crowdIndex >= 0;
    // Leaving writes the old position into the agent, so the new one is set after it. Joining
    // again gives a fresh path from the new place to the same destination.
    impl->LeaveCrowd(*a);
    a->position = position;
    if (inCrowd) impl->JoinCrowd(*a);
}

void NavWorld::Update(float dt) {
    if (!impl->crowd) return;
    // Done before dt is checked, so a paused frame still takes up obstacle changes, and before the
    // crowd steps, so agents do not walk on polygons that are gone.
    if (impl->BuildPending(impl->settings.tileBuildsPerUpdate) > 0) impl->AfterMeshChange();
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    dt = std::min(dt, kMaxStep * kMaxStepsPerUpdate);
    // A frame of 0.12 s gives 3 steps of 0.04 s, so no step is longer than 0.05 s and short frames
    // take just one.
    const int steps = static_cast<int>(std::ceil(dt / kMaxStep));
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        for (Impl::Agent& a : impl->agents) {
            // Asked again before each small step, as an agent can come within range of its goal in
            // the middle of a long frame.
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
        // Slides back along the mesh instead of just setting the position, so the corridor's first
        // polygon stays the one under the agent. The corridor's own result is then copied, as it
        // may have been held short of the pin by an edge.
        ca->corridor.movePosition(&a.pinned.x, impl->query, &impl->filter);
        dtVcopy(ca->npos, ca->corridor.getPos());
    }
}

}  // namespace engine
