#pragma once
// Moves its object over the navmesh as one agent of the scene's crowd. The agent is in the crowd
// while the component is enabled (on an active object); disabled, it is out of the crowd and its
// object stays wherever the game puts it. Enabled again, it joins at the object's position with
// the speed, stopped flag and destination it had.
//
// Each frame, after Start and before Update, the crowd steps and the object follows its agent:
// position, and a facing that turns toward the direction of travel at angularSpeed. Update and
// LateUpdate see this frame's positions; a destination given in them is walked to from the next
// frame on. An object moved by the game (set position, tween) takes its agent along.
#include <glm/vec3.hpp>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/nav/nav_world.h"

namespace engine {

class NavSystem;

class NavAgent : public Component {
public:
    float speed = 3.5f;           // metres per second
    float radius = 0.4f;          // metres, for keeping clear of other agents
    float angularSpeed = 720.0f;  // degrees per second the object turns to face where it walks

    // A point off the mesh is replaced by the nearest point on it. False when the point is not
    // finite or no floor lies near it; the agent then stands.
    bool SetDestination(glm::vec3 point);
    // The point the agent walks to, once on the mesh.
    std::optional<glm::vec3> Destination() const;
    // Takes effect at once, also mid-walk.
    void SetSpeed(float metresPerSecond);
    // Stopped: the agent stands still where it is and keeps its destination for when it resumes.
    bool IsStopped() const { return stopped; }
    void SetStopped(bool stop);
    glm::vec3 Velocity() const;
    // In the crowd and standing on the mesh.
    bool IsOnMesh() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavAgent>& t);

private:
    friend class NavSystem;
    // The game moved the object since the agent last placed it: move the agent there.
    void TakeObjectPosition();
    void FollowAgent(float dt);
    NavAgentParams Params() const;

    NavSystem* nav = nullptr;  // the scene's system outlives every component
    NavAgentId agent;
    bool stopped = false;
    std::optional<glm::vec3> destination;
    glm::vec3 placedAt{0.0f};
};

}  // namespace engine
