#pragma once
// The floor patch of a trigger volume as the autoplay player reads it: where to aim for it and
// whether the player stands inside it. Read afresh from the collider at each use, so a station
// that moves or scales is never seen where it was.
#include <glm/glm.hpp>

#include "engine/nav/nav_world.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class BotArea {
public:
    BotArea() = default;
    explicit BotArea(const engine::Collider& collider);
    // The first switched-on trigger on the object, if it has one.
    static BotArea TriggerOf(const engine::GameObject& object);
    // Where a player stands to use the object: a machine's or a pay zone's own trigger, else the
    // object's first trigger.
    static BotArea Of(const engine::GameObject& target);

    bool IsValid() const { return valid; }
    // The middle of the patch, on the floor.
    glm::vec3 Centre() const { return centre; }
    // Inside, and at least `margin` in from the sides (from the rim, for a circle). A patch
    // narrower than twice the margin counts its middle line as inside.
    bool Contains(glm::vec3 point, float margin = 0) const;
    // The point of the patch nearest to `point`, kept `margin` in from the sides.
    glm::vec3 Nearest(glm::vec3 point, float margin = 0) const;
    // How far `point` lies outside the patch on the floor; 0 inside.
    float Distance(glm::vec3 point) const;
    // The patch grown by `grow` as a solid box standing on the floor, for planning walks round it.
    engine::NavBox AsObstacle(float grow) const;

private:
    bool valid = false;
    bool circle = false;
    glm::vec3 centre{0};
    glm::vec2 axisX{1, 0};  // the box's local x on the floor, a unit vector
    glm::vec2 half{0};      // half sizes along its local x and z; a circle's radius in x
};

}  // namespace game
