#include "game/profiles/customers/customer_profile.h"

#include <stdexcept>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/core/field_rules.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fx/particle_effect.h"
#include "engine/nav/nav_agent.h"
#include "engine/tween/tweens.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/shop_events.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"

namespace game {

namespace {
// The front queue slot lies at or beyond this world z; every other slot below it.
constexpr float kFrontSlotZ = 2.5f;
}  // namespace

// The hash is computed on the first call and shared by all customers; Sit and Stand work the same
// way.
int CustomerProfile::Move() {
    static const int id = engine::Animator::StringToHash("MoveBlend");
    return id;
}
int CustomerProfile::Sit() {
    static const int id = engine::Animator::StringToHash("Sit");
    return id;
}
int CustomerProfile::Stand() {
    static const int id = engine::Animator::StringToHash("Stand");
    return id;
}

void CustomerProfile::Describe(engine::TypeBuilder<CustomerProfile>& t) {
    t.OnePerObject();
    t.Requires<engine::NavAgent>();
    t.Field("agentSettings", &CustomerProfile::agentSettings, engine::Required);
    t.Field("customerAnim", &CustomerProfile::customerAnim);
    t.Field("moveSpeed", &CustomerProfile::moveSpeed, engine::Required, &engine::Positive<float>);
    // Within this distance a customer has arrived: at 0 it never does.
    t.Field("checkingDistance", &CustomerProfile::checkingDistance, engine::NoFlags,
            &engine::Positive<float>);
    t.Field("mealEatingDelay", &CustomerProfile::mealEatingDelay);
    t.Field("chaosDelay", &CustomerProfile::chaosDelay);
    t.Field("ik", &CustomerProfile::ik);
    t.Field("angryParticles", &CustomerProfile::angryParticles);
    t.Field("stackPos", &CustomerProfile::stackPos, engine::Required);
    t.Field("trashPrefab", &CustomerProfile::trashPrefab, engine::Required);
    t.Field("orderBubble", &CustomerProfile::orderBubble);
}

void CustomerProfile::OnEnable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Subscribe(this, &CustomerProfile::ResetAnger);
}
void CustomerProfile::OnDisable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Unsubscribe(this, &CustomerProfile::ResetAnger);
}

void CustomerProfile::Start() {
    if (agentSettings) agentSettings->SetSpeed(moveSpeed);
    curTimer = mealEatingDelay;
    timerForChaos = chaosDelay;
    SetIk(false);
    StopAllAnim();
}

void CustomerProfile::SetMoveBlend(float value) {
    if (customerAnim) customerAnim->SetFloat(Move(), value);
}

void CustomerProfile::SetIk(bool on) {
    if (ik) ik->SetEnabled(on);
}

// Straight-line distance in all three axes, height included, and strictly less than
// checkingDistance; a checkingDistance of 0 would never count as arrived.
bool CustomerProfile::Arrived(const glm::vec3& target) const {
    return glm::distance(transform().Position(), target) < checkingDistance;
}

// Despite its name, offsetToReach is used as a world position: it is the agent's destination and
// is compared with the customer's own position.
void CustomerProfile::SetReachingAndLeavingPos(const glm::vec3& offsetToReach,
                                               engine::Ref<engine::Transform> exitPos) {
    exitingPos = exitPos;
    curState = CustomerState::ReachingCounter;
    reachingOffset = offsetToReach;
    if (agentSettings) {
        agentSettings->SetStopped(false);
        agentSettings->SetDestination(reachingOffset);
    }
    SetMoveBlend(1);
}

// A target without a SittingPoint still works as a seat, but the tray stays with the customer and
// no trash or cash is left there.
void CustomerProfile::SetTableTarget(engine::Transform& target) {
    tablePos = target;
    sittingPoint = target.gameObject().GetComponent<SittingPoint>();
    if (agentSettings) {
        agentSettings->SetStopped(false);
        agentSettings->SetDestination(target.Position());
    }
    curState = CustomerState::HeadingToTable;
}

void CustomerProfile::SetStateToServing() {
    curState = CustomerState::IsWaitingToBeServed;
}

// Patience runs only while the customer stands at the counter. With a chaosDelay of 10, anger
// comes after about 9.9 seconds, then the timer rests until ResetAnger or EnableIk clears isAngry.
void CustomerProfile::Update() {
    if (isAngry ||
        (curState != CustomerState::ReachedCounter && curState != CustomerState::IsWaitingToBeServed))
        return;
    if (timerForChaos < 0.1f) {
        isAngry = true;
        timerForChaos = chaosDelay;
        PlayRandomAngerParticles();
    } else {
        timerForChaos -= FrameTime().deltaTime;
    }
}

void CustomerProfile::ShowOrderBubble() {
    if (!orderBubble) return;
    const bool waiting = !isServed && (curState == CustomerState::ReachedCounter ||
                                       curState == CustomerState::IsWaitingToBeServed);
    if (orderBubble->ActiveSelf() != waiting) orderBubble->SetActive(waiting);
}

void CustomerProfile::LateUpdate() {
    ShowOrderBubble();
    switch (curState) {
        case CustomerState::ReachingCounter:
            if (Arrived(reachingOffset)) {
                SetMoveBlend(0);
                if (agentSettings) agentSettings->SetStopped(true);
                curState = CustomerState::ReachedCounter;
            }
            return;
        case CustomerState::ReachedCounter:
            // Only the front slot is called up; the test looks at the slot, not the position.
            if (reachingOffset.z >= kFrontSlotZ && !isSelected) {
                isSelected = true;
                engine::Ref<CustomerProfile> self(this);
                engine::Tweens::Of(scene()).DelayedCall(
                    1.0f,
                    [self] {
                        if (self) self->SetStateToServing();
                    },
                    true);
            }
            return;
        case CustomerState::IsWaitingToBeServed:
            return;
        case CustomerState::HeadingToTable:
            if (tablePos && Arrived(tablePos->Position()))
                SitDown();
            else
                SetMoveBlend(1);
            return;
        case CustomerState::HavingMeal:
            if (curTimer < 0.1f)
                LeaveTable();
            else
                curTimer -= FrameTime().deltaTime;
            return;
        case CustomerState::FinishedMeal:
            if (exitingPos && Arrived(exitingPos->Position())) {
                gameObject().SetActive(false);
                const SittingPoint* seat = sittingPoint.Get();
                if (!seat || seat->curCustomer.Get() != this) scene().Destroy(gameObject());
            }
            return;
    }
    throw std::out_of_range("curState");
}

// FinishedMeal alone also covers the walk to the exit; being inactive as well shows that the exit
// was reached.
bool CustomerProfile::HasLeft() const {
    return curState == CustomerState::FinishedMeal && !gameObject().ActiveSelf();
}

// A customer still walking out is left alone here: once the seat names someone else, LateUpdate
// destroys it at the exit.
void CustomerProfile::SeatLetGo() {
    if (HasLeft()) scene().Destroy(gameObject());
}

void CustomerProfile::SitDown() {
    SetMoveBlend(0);
    SetIk(false);
    if (customerAnim) {
        customerAnim->SetTrigger(Sit());
        customerAnim->SetLayerWeight(1, 1);
    }
    if (agentSettings) {
        agentSettings->SetStopped(true);
        // The agent is switched off so that it does not steer against the tweens that settle the
        // customer onto the seat. LeaveTable switches it on again.
        agentSettings->SetEnabled(false);
    }
    curState = CustomerState::HavingMeal;
    auto& tweens = engine::Tweens::Of(scene());
    // With the seat as parent, moving and turning to local zero puts the customer exactly on the
    // seat, facing its way.
    transform().SetParent(tablePos.Get(), true);
    tweens.LocalMove(transform(), glm::vec3(0), 0.15f).SetEase(engine::Ease::Linear);
    tweens.LocalRotate(transform(), glm::vec3(0), 0).SetEase(engine::Ease::Linear);
    if (trayItem && sittingPoint && sittingPoint->stackingHandler) {
        StackingHandler& seatStack = *sittingPoint->stackingHandler;
        engine::Transform* spot = seatStack.stackPivot ? seatStack.stackPivot.Get() : &seatStack.transform();
        engine::Transform& tray = trayItem->transform();
        // The tray rests on the seat's stack without joining its list: carriers can't take it
        // while the meal lasts.
        tray.SetParent(spot, true);
        tweens.LocalJump(tray, glm::vec3(0), 1, 1, 0.15f);
        tweens.LocalRotate(tray, glm::vec3(0), 0);
    }
}

void CustomerProfile::LeaveTable() {
    curState = CustomerState::FinishedMeal;
    curTimer = mealEatingDelay;
    if (agentSettings) agentSettings->SetEnabled(true);
    if (customerAnim) customerAnim->SetLayerWeight(1, 0);
    if (trayItem) scene().Destroy(*trayItem);
    if (sittingPoint && sittingPoint->stackingHandler && trashPrefab) {
        engine::GameObject& trash =
            scene().Instantiate(trashPrefab, transform().Position(), glm::quat(1, 0, 0, 0));
        if (auto* look = trash.GetComponent<TrayProfile>()) look->EnableDirtyTray();
        sittingPoint->stackingHandler->AddToStack(trash);
    }
    if (customerAnim) customerAnim->SetTrigger(Stand());
    SetMoveBlend(1);
    if (agentSettings) {
        agentSettings->SetStopped(false);
        if (exitingPos) agentSettings->SetDestination(exitingPos->Position());
    }
    if (sittingPoint && sittingPoint->cashGenerationSystem) {
        CashLedger::Of(scene()).NotesPaid(10);
        CashLedger::Of(scene()).PaidWithoutBaker(10 *
                                                 int64_t{sittingPoint->cashGenerationSystem->cashPerPickUp});
        sittingPoint->cashGenerationSystem->AddCash(10);
    }
}

void CustomerProfile::PlayRandomAngerParticles() {
    // An empty list has no index to draw; the customer just stays quiet.
    if (angryParticles.empty()) return;
    int i = scene().GetRandom().Range(0, static_cast<int>(angryParticles.size()));
    if (angryParticles[static_cast<size_t>(i)]) angryParticles[static_cast<size_t>(i)]->Play();
}

void CustomerProfile::StopAllAnim() {
    for (auto& p : angryParticles)
        if (p) p->Stop();
}

// Restores full patience, so a customer who was about to get angry waits a whole chaosDelay again.
void CustomerProfile::ResetAnger() {
    isAngry = false;
    timerForChaos = chaosDelay;
    StopAllAnim();
}

// Leaves timerForChaos as it is; the served event that follows in the counter's step resets it
// through ResetAnger.
void CustomerProfile::EnableIk() {
    SetIk(true);
    isAngry = false;
    StopAllAnim();
}

}  // namespace game
