#include "game/bot/bot_area.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/unlock_profile.h"

namespace game {

BotArea::BotArea(const engine::Collider& collider) {
    const engine::Transform& t = collider.transform();
    const glm::vec3 world = t.TransformPoint(collider.center);
    centre = glm::vec3(world.x, 0, world.z);
    const glm::vec3 rightEnd = t.TransformPoint(collider.center + glm::vec3(0.5f, 0, 0));
    const glm::vec3 frontEnd = t.TransformPoint(collider.center + glm::vec3(0, 0, 0.5f));
    const glm::vec2 right(rightEnd.x - world.x, rightEnd.z - world.z);
    const glm::vec2 front(frontEnd.x - world.x, frontEnd.z - world.z);
    const float unitX = glm::length(right);
    const float unitZ = glm::length(front);
    // An axis flattened to nothing leaves the patch invalid, and keeps the division below from
    // dividing by zero.
    if (unitX <= 0 || unitZ <= 0) return;
    axisX = right / unitX;
    // The lengths of half a local unit carry the object's scale.
    if (collider.shape == engine::ShapeKind::Circle) {
        circle = true;
        // A radius of 1.5 at scale 2 has half units 1 long, giving 1.5 * 2 * 1 = 3. The larger
        // scale wins, so the circle stays round.
        half = glm::vec2(collider.radius * 2 * std::max(unitX, unitZ));
    } else {
        // The half unit already halves the size: 4 wide at scale 1.5 gives 4 * 0.75 = 3, half of
        // the scaled width 6.
        half = glm::vec2(collider.size.x * unitX, collider.size.z * unitZ);
    }
    valid = true;
}

BotArea BotArea::Of(const engine::GameObject& target) {
    if (const SoupMachineProfile* machine = target.GetComponent<SoupMachineProfile>())
        if (const engine::Collider* c = machine->triggeringCol.Get()) return BotArea(*c);
    if (const UnlockProfile* zone = target.GetComponent<UnlockProfile>())
        if (const engine::Collider* c = zone->unlockCol.Get()) return BotArea(*c);
    return TriggerOf(target);
}

BotArea BotArea::TriggerOf(const engine::GameObject& object) {
    for (const auto& component : object.Components())
        if (const auto* c = dynamic_cast<const engine::Collider*>(component.get());
            c && c->isTrigger && c->IsActiveAndEnabled())
            return BotArea(*c);
    // With no active trigger the caller gets an invalid patch.
    return {};
}

bool BotArea::Contains(glm::vec3 point, float margin) const {
    if (!valid) return false;
    const glm::vec2 d(point.x - centre.x, point.z - centre.z);
    if (circle) return glm::length(d) <= std::max(half.x - margin, 0.0f);
    // The second axis is the first turned a quarter; its sign does not matter, as the patch is
    // symmetric about its centre.
    const glm::vec2 axisZ(-axisX.y, axisX.x);
    const float x = glm::dot(d, axisX);
    const float z = glm::dot(d, axisZ);
    return std::abs(x) <= std::max(half.x - margin, 0.0f) && std::abs(z) <= std::max(half.y - margin, 0.0f);
}

glm::vec3 BotArea::Nearest(glm::vec3 point, float margin) const {
    if (!valid) return point;
    const glm::vec2 d(point.x - centre.x, point.z - centre.z);
    glm::vec2 local;
    if (circle) {
        const float r = std::max(half.x - margin, 0.0f);
        const float len = glm::length(d);
        // Dividing only when len exceeds r, which is at least 0, keeps a point at the very centre
        // from dividing by zero.
        local = len > r ? d * (r / len) : d;
        return centre + glm::vec3(local.x, 0, local.y);
    }
    const glm::vec2 axisZ(-axisX.y, axisX.x);
    const float x =
        std::clamp(glm::dot(d, axisX), -std::max(half.x - margin, 0.0f), std::max(half.x - margin, 0.0f));
    const float z =
        std::clamp(glm::dot(d, axisZ), -std::max(half.y - margin, 0.0f), std::max(half.y - margin, 0.0f));
    const glm::vec2 p = axisX * x + axisZ * z;
    return centre + glm::vec3(p.x, 0, p.y);
}

float BotArea::Distance(glm::vec3 point) const {
    const glm::vec3 n = Nearest(point);
    return glm::length(glm::vec2(point.x - n.x, point.z - n.z));
}

engine::NavBox BotArea::AsObstacle(float grow) const {
    // A circle becomes the square around it: radius 2 grown by 0.4 gives half sides of 2.4.
    const glm::vec2 extent = (circle ? glm::vec2(half.x) : half) + glm::vec2(grow);
    // NavBox turns +x to (cos, 0, -sin) of its yaw.
    const float yaw = std::atan2(-axisX.y, axisX.x);
    // Raised by its half height, the box spans heights 0 to 1.
    return engine::NavBox{centre + glm::vec3(0, 0.5f, 0), glm::vec3(extent.x, 0.5f, extent.y), yaw,
                          "pay zone"};
}

}  // namespace game
