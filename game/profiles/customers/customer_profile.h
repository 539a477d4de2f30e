#pragma once
// One walk-in customer: walks to its queue slot, is called up at the front slot, waits to be
// served, carries its tray to a seat, eats, leaves a dirty tray and pays at the table, and walks
// out, where it is switched off. Grows angry while it stands unserved.
//
// A customer that has left is kept, switched off, only while its seat still names it (the seat
// is not offered again until its tray is collected); then it is destroyed, so a long session does
// not pile up every guest it ever had.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/enumerators/customer_state.h"

namespace engine {
class Animator;
class IkSolver;
class NavAgent;
class ParticleEffect;
}  // namespace engine

namespace game {

class SittingPoint;

class CustomerProfile : public engine::Component {
public:
    bool isServed = false;
    CustomerState curState = CustomerState::ReachingCounter;
    engine::Ref<engine::NavAgent> agentSettings;
    engine::Ref<engine::Animator> customerAnim;
    float moveSpeed = 0;
    float checkingDistance = 0;
    float mealEatingDelay = 0;
    float chaosDelay = 0;
    engine::Ref<engine::Transform> exitingPos;
    engine::Ref<engine::Transform> tablePos;
    engine::Ref<engine::IkSolver> ik;
    std::vector<engine::Ref<engine::ParticleEffect>> angryParticles;
    engine::Ref<engine::Transform> stackPos;
    engine::Ref<engine::GameObject> trayItem;
    engine::Ref<engine::GameObject> foodItem;
    glm::vec3 reachingOffset{0};
    engine::Prefab trashPrefab;
    engine::Ref<SittingPoint> sittingPoint;
    // A bubble over the head that shows the order while the customer waits to be served.
    engine::Ref<engine::GameObject> orderBubble;
    float curTimer = 0;
    float timerForChaos = 0;
    bool isSelected = false;
    bool isAngry = false;

    // Animation parameter ids shared by all customers.
    static int Move();
    static int Sit();
    static int Stand();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void SetReachingAndLeavingPos(const glm::vec3& offsetToReach, engine::Ref<engine::Transform> exitPos);
    void SetTableTarget(engine::Transform& target);
    void EnableIk();
    void PlayRandomAngerParticles();
    void StopAllAnim();
    CustomerState GetCustomerState() const { return curState; }
    void SetStateToServing();
    void ResetAnger();
    // Walked out of the shop: switched off, waiting only for its seat to let go of it.
    bool HasLeft() const;
    // The seat no longer names this customer: a customer that has left goes for good.
    void SeatLetGo();

    static void Describe(engine::TypeBuilder<CustomerProfile>& t);

private:
    bool Arrived(const glm::vec3& target) const;
    void SetMoveBlend(float value);
    void SetIk(bool on);
    void ShowOrderBubble();
    void SitDown();
    void LeaveTable();
};

}  // namespace game
