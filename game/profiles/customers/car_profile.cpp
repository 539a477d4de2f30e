#include "game/profiles/customers/car_profile.h"

#include "engine/core/field_rules.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tweens.h"

namespace game {

void CarProfile::Describe(engine::TypeBuilder<CarProfile>& t) {
    // Two would each drive the car forward every frame.
    t.OnePerObject();
    // The turn, the window and the road's end are bare trigger volumes: the car hears them only
    // through a collider of its own on a body.
    t.Requires<engine::RigidBody>();
    t.Requires<engine::Collider>();
    t.Field("carCheckingPos", &CarProfile::carCheckingPos, engine::Required);
    t.Field("graphics", &CarProfile::graphics);
    t.Field("carLayer", &CarProfile::carLayer);
    t.Field("moveSpeed", &CarProfile::moveSpeed, engine::Required, &engine::Positive<float>);
    t.Field("turnDelay", &CarProfile::turnDelay);
    t.Field("checkingDistance", &CarProfile::checkingDistance);
    t.Field("orderPos", &CarProfile::orderPos);
    t.Field("takeAwayBag", &CarProfile::takeAwayBag);
    t.Field("orderBubble", &CarProfile::orderBubble);
}

void CarProfile::Start() {
    curState = CustomerState::ReachingCounter;
    curSpeed = moveSpeed;
    if (graphics.empty()) return;
    int pick = scene().GetRandom().Range(0, static_cast<int>(graphics.size()));
    if (graphics[static_cast<size_t>(pick)]) graphics[static_cast<size_t>(pick)]->SetActive(true);
}

void CarProfile::LateUpdate() {
    if (orderBubble) {
        const bool waiting = hasReached && !isServed;
        if (orderBubble->ActiveSelf() != waiting) orderBubble->SetActive(waiting);
    }
    engine::Transform& t = transform();
    t.SetPosition(t.Position() + t.Forward() * (curSpeed * FrameTime().deltaTime));
}

void CarProfile::FixedUpdate() {
    if (!carCheckingPos) return;
    const engine::Transform& eye = *carCheckingPos;
    if (engine::Physics::Raycast(scene(), eye.Position(), eye.Forward(), checkingDistance, carLayer)) {
        curSpeed = 0;
    } else if (!hasReached) {
        // Past the window the speed is the manager's business: a clear ray does not restart a
        // car waiting to be served.
        curSpeed = moveSpeed;
    }
}

void CarProfile::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& marker = other.gameObject();
    if (marker.CompareTag("CarTurn")) {
        if (turnTaken) return;
        turnTaken = true;
        engine::Tweens::Of(scene())
            .LocalRotate(transform(), glm::vec3(0, -180, 0), turnDelay)
            .SetEase(engine::Ease::Linear);
    }
    if (marker.CompareTag("CarPoint") && !hasReached) {
        curState = CustomerState::IsWaitingToBeServed;
        hasReached = true;
        curSpeed = 0;
    }
    // Cars are removed at the road's end, so the scene does not fill up with cars driving on for
    // ever; the manager drops a removed car it still lists.
    if (marker.CompareTag("CarEnd")) scene().Destroy(gameObject());
}

void CarProfile::TakeOrder(engine::GameObject& food) {
    engine::Transform* hold = orderPos ? orderPos.Get() : &transform();
    food.transform().SetParent(hold, true);
    auto& tweens = engine::Tweens::Of(scene());
    // The loaf may still be hopping onto the counter's stack; that hop would outlast this one.
    tweens.Kill(food.transform());
    tweens.LocalJump(food.transform(), glm::vec3(0), 1, 1, 0.15f).SetEase(engine::Ease::Linear);
    tweens.LocalRotate(food.transform(), glm::vec3(0), 0).SetEase(engine::Ease::Linear);
    if (takeAwayBag) takeAwayBag->SetActive(true);
}

}  // namespace game
