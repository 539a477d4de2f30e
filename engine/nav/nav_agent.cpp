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
    if (Usable(speed)) params.speed = speed;
    if (Usable(radius)) params.radius = radius;
    if (!Usable(speed) || !Usable(radius)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': speed " + std::to_string(speed) +
                   " or radius " + std::to_string(radius) + " is not usable; the defaults are used");
    }
    return params;
}

void NavAgent::OnEnable() {
    curNav = &scene().System<NavSystem>();
    NavWorld& world = curNav->World();
    curAgent = world.AddAgent(transform().Position(), Params());
    world.SetStopped(curAgent, curStopped);
    if (curDestination) world.SetDestination(curAgent, *curDestination);
    curPlacedAt = world.Position(curAgent);
    curNav->Track(*this);
    if (world.IsOnMesh(curAgent)) transform().SetPosition(curPlacedAt);
}

void NavAgent::OnDisable() {
    if (!curNav) return;
    curNav->World().RemoveAgent(curAgent);
    curNav->Untrack(*this);
    curAgent = {};
}

bool NavAgent::SetDestination(glm::vec3 destination) {
    if (!IsFinite(destination)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': the destination is not finite; ignored");
        return false;
    }
    curDestination = destination;
    if (!curNav || !curNav->World().IsValid(curAgent)) return true;
    return curNav->World().SetDestination(curAgent, destination);
}

std::optional<glm::vec3> NavAgent::Destination() const {
    if (curNav && curNav->World().IsValid(curAgent)) return curNav->World().Destination(curAgent);
    return curDestination;
}

void NavAgent::SetSpeed(float metresPerSecond) {
    if (!Usable(metresPerSecond)) {
        Log::Error("NavAgent on '" + gameObject().Path() + "': speed " + std::to_string(metresPerSecond) +
                   " is not usable; kept " + std::to_string(speed));
        return;
    }
    speed = metresPerSecond;
    if (curNav) curNav->World().SetSpeed(curAgent, speed);
}

void NavAgent::SetStopped(bool stopped) {
    curStopped = stopped;
    if (curNav) curNav->World().SetStopped(curAgent, stopped);
}

glm::vec3 NavAgent::Velocity() const {
    return curNav ? curNav->World().Velocity(curAgent) : glm::vec3(0.0f);
}

bool NavAgent::IsOnMesh() const {
    return curNav && curNav->World().IsOnMesh(curAgent);
}

void NavAgent::TakeObjectPosition() {
    const glm::vec3 position = transform().Position();
    if (glm::distance(position, curPlacedAt) <= kMovedByGame) return;
    curNav->World().Warp(curAgent, position);
    curPlacedAt = position;
}

void NavAgent::FollowAgent(float dt) {
    const NavWorld& world = curNav->World();
    if (!world.IsOnMesh(curAgent)) return;
    Transform& t = transform();
    curPlacedAt = world.Position(curAgent);
    t.SetPosition(curPlacedAt);
    glm::vec3 heading = world.Velocity(curAgent);
    heading.y = 0.0f;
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
