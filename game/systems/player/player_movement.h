#pragma once
// The player's controller. The character always runs forward along its own facing while the
// stick is deflected and turns towards the stick direction at a limited rate; the deflection
// only picks the walk blend. Cash piles, zones, offices and the sink recognise the player by
// this component.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/resource_type.h"

namespace engine {
class RigidBody;
class Transform;
class VirtualStick;
}  // namespace engine

namespace game {

class PlayerAnimation;

class PlayerMovement : public engine::Component {
public:
    // A stored speed beyond this (scene units a second) is refused at load: far above any run of
    // upgrades, well inside what a physics step accepts.
    static constexpr float kMaxSpeed = 1000.0f;

    engine::Ref<engine::RigidBody> rb;
    float speed = 5.0f;
    float turnSpeed = 0;
    float animLerpSpeed = 0;
    float incrementAmount = 0;
    engine::Ref<PlayerAnimation> playerAnimation;
    bool useSkewedInput = false;
    engine::Ref<engine::VirtualStick> joystick;
    engine::Ref<engine::Transform> cashSpawnPos;

    glm::vec3 input{0};
    float curSpeed = 0;
    float curRotSpeed = 0;
    float animSpeed = 0;
    // An office sheet is open over the baker: nothing but its close lets the baker move.
    bool sheetOpen = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void StopMovement(ResourceType obj);
    // Does nothing while a sheet is open: a highlight ending under a sheet leaves the baker held.
    void ResumeMovement();
    void IncreaseSpeed();
    // The speed the next speed upgrade gives.
    float SpeedAfterUpgrade() const { return speed + incrementAmount; }

    static void Describe(engine::TypeBuilder<PlayerMovement>& t);

private:
    void OpenSheet(ResourceType obj);
    void CloseSheet();
    void GatherInputs();
    void Look();
    void Move();
};

}  // namespace game
