/*
 * Links a scene object to an agent in the NavSystem's world, in both directions. OnEnable creates
 * the agent from the component's stored settings and OnDisable removes it, so the settings must
 * outlast the agent. TakeObjectPosition carries a move made by the game to the agent, and
 * FollowAgent carries the agent's walk back to the object. Both rely on placedAt, the last
 * position the two agreed on, to tell these moves apart.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/nav/nav_system.h"

namespace engine {
namespace {

// Slower than this the agent is standing, and its facing is left alone.
constexpr float kFacingMinSpeed = 0.05f;
// Further than this from where the agent last put it, the object was moved by the game.
constexpr float kMovedByGame = 1e-3f;

bool Usable(float value) {
    return std::isfinite(value) && value >= 0.0f;
}

}  // namespace

NavAgentParams NavAgent::Params() const {
    NavAgentParams params;
    // Each value falls back on its own: a NaN speed with radius 0.4 keeps the 0.4. Zero counts as
    // usable.
    if (Usable(speed)) params.speed = speed;
    if (Usable(radius)) params.radius = radius;
    if (!Usable(speed) || !Usable(radius)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': speed " + std::to_string(speed) +
                   " or radius " + std::to_string(radius) + " is not usable; the defaults are used");
    }
    return params;
}

void NavAgent::OnEnable() {
    nav = &scene().System<NavSystem>();
    NavWorld& world = nav->World();
    agent = world.AddAgent(transform().Position(), Params());
    // The agent is new each time, so a stop or destination set earlier has to be handed to it
    // again.
    world.SetStopped(agent, stopped);
    if (destination) world.SetDestination(agent, *destination);
    placedAt = world.Position(agent);
    nav->Track(*this);
    // Off the mesh the object stays where it is.
    if (world.IsOnMesh(agent)) transform().SetPosition(placedAt);
}

void NavAgent::OnDisable() {
    if (!nav) return;
    nav->World().RemoveAgent(agent);
    nav->Untrack(*this);
    agent = {};
}

bool NavAgent::SetDestination(glm::vec3 point) {
    if (!IsFinite(point)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': the destination is not finite; ignored");
        return false;
    }
    // Stored before the agent is checked, so a call made too early is not lost: it returns true
    // without trying a path, and OnEnable passes the point on.
    destination = point;
    if (!nav || !nav->World().IsValid(agent)) return true;
    return nav->World().SetDestination(agent, point);
}

std::optional<glm::vec3> NavAgent::Destination() const {
    if (nav && nav->World().IsValid(agent)) return nav->World().Destination(agent);
    return destination;
}

void NavAgent::SetSpeed(float metresPerSecond) {
    if (!Usable(metresPerSecond)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': speed " + std::to_string(metresPerSecond) +
                   " is not usable; kept " + std::to_string(speed));
        return;
    }
    speed = metresPerSecond;
    if (nav) nav->World().SetSpeed(agent, speed);
}

void NavAgent::SetStopped(bool stop) {
    stopped = stop;
    if (nav) nav->World().SetStopped(agent, stop);
}

glm::vec3 NavAgent::Velocity() const {
    return nav ? nav->World().Velocity(agent) : glm::vec3(0.0f);
}

bool NavAgent::IsOnMesh() const {
    return nav && nav->World().IsOnMesh(agent);
}

void NavAgent::TakeObjectPosition() {
    const glm::vec3 position = transform().Position();
    // The small tolerance keeps rounding in the transform from looking like a move: 0.0005 off is
    // ignored, 0.5 off warps the agent.
    if (glm::distance(position, placedAt) <= kMovedByGame) return;
    nav->World().Warp(agent, position);
    placedAt = position;
}

void NavAgent::FollowAgent(float dt) {
    const NavWorld& world = nav->World();
    if (!world.IsOnMesh(agent)) return;
    Transform& t = transform();
    placedAt = world.Position(agent);
    t.SetPosition(placedAt);
    glm::vec3 heading = world.Velocity(agent);
    // Height is dropped so that walking up a slope does not tilt the object.
    heading.y = 0.0f;
    // Written as a negated comparison so that a NaN angularSpeed also skips the turn, as zero and
    // negative values do.
    if (glm::length(heading) < kFacingMinSpeed || !(angularSpeed > 0.0f)) return;
    t.SetRotation(RotateTowards(t.Rotation(), LookRotation(heading), angularSpeed * dt));
}

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
    t.OnePerObject();
    t.Field("speed", &NavAgent::speed);
    t.Field("radius", &NavAgent::radius);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
}

}  // namespace engine
