#pragma once
// One drive-thru car: drives along its own forward at a fixed speed, keeps its distance to the
// car ahead with a forward ray, turns once at the first "CarTurn" volume and stops at the
// "CarPoint" window until the drive-thru manager lets it go. Past the window it drives on to the
// "CarEnd" volume at the end of the road, where it is removed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "game/enumerators/customer_state.h"

namespace game {

class CarProfile : public engine::Component {
public:
    CustomerState curState = CustomerState::ReachingCounter;
    engine::Ref<engine::Transform> carCheckingPos;
    std::vector<engine::Ref<engine::GameObject>> graphics;
    engine::LayerMask carLayer;
    float moveSpeed = 0;  // scene units per second
    float turnDelay = 0;  // seconds
    float checkingDistance = 0;
    // Where the served bread rides (the car itself when unset), and the take-away bag shown
    // there once the car has been served.
    engine::Ref<engine::Transform> orderPos;
    engine::Ref<engine::GameObject> takeAwayBag;
    // A bubble over the car that shows the order while it waits at the window.
    engine::Ref<engine::GameObject> orderBubble;
    float curSpeed = 0;
    bool turnTaken = false;
    bool hasReached = false;
    bool isServed = false;

    void Start() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartMoving() { curSpeed = moveSpeed; }
    CustomerState GetCustomerState() const { return curState; }
    // The bread handed through the window hops in, and the take-away bag shows.
    void TakeOrder(engine::GameObject& food);

    static void Describe(engine::TypeBuilder<CarProfile>& t);
};

}  // namespace game
