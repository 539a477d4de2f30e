#include "game/bot/bot_navigator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"

namespace game {

namespace {
// The start of a walk counts as where the player stands this close.
constexpr float kCornerReached = 0.35f;
// How far ahead along the walk the player aims.
constexpr float kLookAhead = 0.5f;
// A goal that moved less than this keeps the walk planned for it.
constexpr float kSameGoal = 0.25f;
// Walks are planned again now and then: stations come up and change the mesh.
constexpr float kReplanSeconds = 2.0f;
// Stuck: steering for this long without getting this far.
constexpr float kWatchSeconds = 0.75f;
constexpr float kStuckDistance = 0.3f;
// A way out is followed for at most this long, and for at least the short time before the
// corner it was heading for is tested again.
constexpr float kRecoverSeconds = 2.0f;
constexpr float kRecoverMinSeconds = 0.15f;
// Open floor looked for this far ahead when picking a way out.
constexpr float kEscapeProbe = 1.2f;
// Half the width of the lane a straight walk needs: the player's body with a little room.
constexpr float kHalfLane = 0.3f;
// Rays meet every layer: the player's own body holds their start and is never hit.
constexpr std::uint32_t kEveryLayer = ~0u;
// Found stuck again this close to the last place: try the other side.
constexpr float kSamePlace = 1.0f;
// Meshes kept for patch lists met before, about half a MiB each. Seeded runs of the shop bake no
// less with more: they meet about this many lists between two changes to the stations.
constexpr size_t kMeshesKept = 8;
// Avoided patches grow by this before they are baked in: the mesh keeps the player's radius
// from them, and this keeps the body from touching them at a corner.
constexpr float kAvoidGrow = 0.4f;

bool SameBoxes(const std::vector<engine::NavBox>& a, const std::vector<engine::NavBox>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].centre != b[i].centre || a[i].halfExtents != b[i].halfExtents || a[i].yaw != b[i].yaw)
            return false;
    return true;
}

glm::vec2 Flat(glm::vec3 v) {
    return {v.x, v.z};
}
float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(Flat(a) - Flat(b));
}
glm::vec2 Rotate(glm::vec2 v, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

BotNavigator::BotNavigator(engine::Scene& scene) : scene(scene) {}

void BotNavigator::Avoid(const std::vector<BotArea>& areas,
                         const std::vector<const engine::NavSurface*>& surfaces) {
    const engine::NavSystem* nav = scene.FindSystem<engine::NavSystem>();
    if (!nav) return;
    wantFloors.clear();
    wantObstacles.clear();
    for (const engine::NavSurface* surface : surfaces) {
        if (!surface->IsEnabled()) continue;
        (surface->kind == engine::NavSurfaceKind::Obstacle ? wantObstacles : wantFloors)
            .push_back(surface->Box());
    }
    for (const BotArea& area : areas) wantObstacles.push_back(area.AsObstacle(kAvoidGrow));
    auto bakedFromThese = [&](const OwnMesh& m) {
        return SameBoxes(wantFloors, m.floors) && SameBoxes(wantObstacles, m.obstacles);
    };
    if (ownMeshBuilt && bakedFromThese(ownMeshes.back())) return;
    planned = false;
    // The same boxes bake the same mesh: one kept from before serves as a new bake would. One
    // whose bake logged errors is baked again, to say so again.
    auto kept = std::find_if(ownMeshes.begin(), ownMeshes.end(),
                             [&](const OwnMesh& m) { return m.clean && bakedFromThese(m); });
    if (kept != ownMeshes.end()) {
        std::rotate(kept, kept + 1, ownMeshes.end());
        ownMeshBuilt = true;
        return;
    }
    OwnMesh made;
    if (ownMeshes.size() >= kMeshesKept) {
        made = std::move(ownMeshes.front());
        ownMeshes.erase(ownMeshes.begin());
    } else {
        made.mesh = std::make_unique<engine::NavWorld>();
    }
    // The bot plans walks only and adds no agents: a crowd of one keeps the mesh small.
    engine::NavBuildSettings settings = nav->BuildSettings();
    settings.maxAgents = 1;
    const int errorsBefore = engine::Log::ErrorCount();
    ownMeshBuilt = made.mesh->Build(wantFloors, wantObstacles, settings);
    // A failed bake leaves walks to the scene's mesh until the next call tries again.
    if (!ownMeshBuilt) return;
    made.clean = engine::Log::ErrorCount() == errorsBefore;
    made.floors = wantFloors;
    made.obstacles = wantObstacles;
    ownMeshes.push_back(std::move(made));
}

void BotNavigator::Reset() {
    planned = false;
    corners.clear();
    next = 0;
    recoverLeft = 0;
    watchTime = 0;
}

void BotNavigator::Plan(glm::vec3 at, glm::vec3 goal) {
    planned = true;
    plannedGoal = goal;
    sincePlan = 0;
    next = 0;
    // The bot's own mesh while it has one for the patches it avoids, else the scene's.
    bool found = false;
    if (ownMeshBuilt)
        found = ownMeshes.back().mesh->FindPath(at, goal, corners);
    else if (const engine::NavSystem* nav = scene.FindSystem<engine::NavSystem>())
        found = nav->FindPath(at, goal, corners);
    if (!found) corners.clear();
    // The mesh keeps its distance from walls and ends short of goals beside them; the last
    // stretch runs straight to the goal itself.
    if (corners.empty() || FlatDistance(corners.back(), goal) > 0.05f) corners.push_back(goal);
    // The first corner is where the player stands.
    // Off the mesh (inside an obstacle's clearance): go straight onto it first.
    if (FlatDistance(corners.front(), at) > kCornerReached) corners.insert(corners.begin(), at);
}

glm::vec3 BotNavigator::NextCorner(glm::vec3 at) {
    if (corners.size() == 1) return corners[0];
    // The stretch the player is on: the nearest of this one and the two after it.
    const glm::vec2 p = Flat(at);
    size_t bestSegment = next;
    float bestDistance = std::numeric_limits<float>::max();
    float bestT = 0;
    for (size_t s = next; s + 1 < corners.size() && s <= next + 2; ++s) {
        const glm::vec2 a = Flat(corners[s]), b = Flat(corners[s + 1]);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
        const float d = glm::length(a + ab * t - p);
        if (d < bestDistance - 1e-4f) {
            bestDistance = d;
            bestSegment = s;
            bestT = t;
        }
    }
    next = bestSegment;
    // A point a little way further along the walk: following it rounds the corners smoothly,
    // inside the mesh's clearance, where aiming at each corner in turn would swing wide.
    float ahead = kLookAhead;
    glm::vec3 from = glm::mix(corners[next], corners[next + 1], bestT);
    for (size_t s = next; s + 1 < corners.size(); ++s) {
        const glm::vec3 to = corners[s + 1];
        const float left = FlatDistance(from, to);
        if (left >= ahead) return from + (to - from) * (ahead / left);
        ahead -= left;
        from = to;
    }
    return corners.back();
}

glm::vec2 BotNavigator::Steer(glm::vec3 at, glm::vec3 goal, float arrive, bool canMove, float dt) {
    sincePlan += dt;
    if (!planned || FlatDistance(goal, plannedGoal) > kSameGoal ||
        (sincePlan > kReplanSeconds && !Recovering()))
        Plan(at, goal);
    if (FlatDistance(at, goal) <= arrive || !canMove) {
        watchTime = 0;
        watchFrom = at;
        return glm::vec2(0);
    }
    const glm::vec3 corner = NextCorner(at);

    if (Recovering()) {
        recoverLeft -= dt;
        recoverTime += dt;
        // The end of the stretch it was on, not the nearby point it aimed at: that one may lie
        // right against the obstacle.
        const glm::vec3 stretchEnd = corners[std::min(next + 1, corners.size() - 1)];
        if (recoverTime >= kRecoverMinSeconds && ClearLine(at, stretchEnd)) {
            recoverLeft = 0;
            ++recoveries;
            Plan(at, goal);
        } else if (recoverLeft <= 0) {
            Plan(at, goal);
        } else {
            // Along the obstacle: when the way ahead closes, turn further from the blocked side.
            if (!ClearRay(Flat(at), recoverDir, kHalfLane + 0.3f)) {
                for (float turn : {30.0f, 60.0f, 90.0f, 120.0f}) {
                    const glm::vec2 d = Rotate(recoverBlocked, static_cast<float>(side) * (90.0f + turn));
                    if (ClearRay(Flat(at), d, kHalfLane + 0.3f)) {
                        recoverDir = d;
                        break;
                    }
                }
            }
            return recoverDir;
        }
    }

    glm::vec2 towards = Flat(corner) - Flat(at);
    const float length = glm::length(towards);
    if (length < 1e-4f) return glm::vec2(0);
    towards /= length;

    watchTime += dt;
    if (watchTime >= kWatchSeconds) {
        const bool stuck = FlatDistance(at, watchFrom) < kStuckDistance;
        watchTime = 0;
        watchFrom = at;
        if (stuck) {
            BeginRecovery(at, towards);
            return recoverDir;
        }
    }
    return towards;
}

void BotNavigator::BeginRecovery(glm::vec3 at, glm::vec2 blocked) {
    ++stuckCount;
    // Stuck again where it last was: the chosen side led nowhere, so try the other.
    if (FlatDistance(at, lastStuckAt) < kSamePlace) side = -side;
    lastStuckAt = at;
    recoverBlocked = blocked;
    recoverTime = 0;
    recoverLeft = kRecoverSeconds;
    recoverDir = -blocked;
    for (float angle : {60.0f, 90.0f, 120.0f, 150.0f}) {
        bool found = false;
        for (int s : {side, -side}) {
            const glm::vec2 d = Rotate(blocked, static_cast<float>(s) * angle);
            if (ClearRay(Flat(at), d, kEscapeProbe)) {
                recoverDir = d;
                side = s;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    watchTime = 0;
    watchFrom = at;
}

bool BotNavigator::ClearRay(glm::vec2 from, glm::vec2 direction, float length) const {
    // A scene without physics has nothing to block the way.
    if (!scene.FindSystem<engine::PhysicsSystem>()) return true;
    return !engine::Physics::Raycast(scene, glm::vec3(from.x, 0.0f, from.y),
                                     glm::vec3(direction.x, 0.0f, direction.y), length,
                                     engine::LayerMask{kEveryLayer});
}

bool BotNavigator::ClearLine(glm::vec3 from, glm::vec3 to) const {
    glm::vec2 d = Flat(to) - Flat(from);
    const float length = glm::length(d);
    if (length < 1e-4f) return true;
    d /= length;
    const glm::vec2 side(-d.y, d.x);
    for (float offset : {0.0f, kHalfLane, -kHalfLane})
        if (!ClearRay(Flat(from) + side * offset, d, length)) return false;
    return true;
}

}  // namespace game
