#include "game/profiles/machines/soup_machine_profile.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/fill_image.h"
#include "game/enumerators/player_contents.h"
#include "game/helpers/pref_keys.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void SoupMachineProfile::Describe(engine::TypeBuilder<SoupMachineProfile>& t) {
    t.Field("prefId", &SoupMachineProfile::prefId);
    t.Field("machinePivot", &SoupMachineProfile::machinePivot);
    t.Field("workingDelay", &SoupMachineProfile::workingDelay);
    t.Field("freeSyncDelay", &SoupMachineProfile::freeSyncDelay);
    t.Field("changeInSize", &SoupMachineProfile::changeInSize);
    t.Field("originalSize", &SoupMachineProfile::originalSize);
    t.Field("foodProfile", &SoupMachineProfile::foodProfile, engine::Required);
    t.Field("workingVfx", &SoupMachineProfile::workingVfx);
    t.Field("stackingHandler", &SoupMachineProfile::stackingHandler, engine::Required);
    t.Field("soupMakingLimit", &SoupMachineProfile::soupMakingLimit);
    t.Field("workingFillerImage", &SoupMachineProfile::workingFillerImage);
    t.Field("maxText", &SoupMachineProfile::maxText);
    t.Field("triggeringCol", &SoupMachineProfile::triggeringCol);
}

void SoupMachineProfile::Awake() {
    if (workingVfx) workingVfx->SetActive(false);
    // The key names the output kind plus the index, read as a member again: Food with prefId 1
    // is "DirtyTray", with prefId 2 it is "4". Summed wide, so a large prefId cannot overflow.
    int64_t kind = int64_t{static_cast<int32_t>(stackingHandler->contents)} + prefId;
    prefKey = kind >= 0 && kind < engine::EnumCount<PlayerContents>()
                  ? engine::EnumToString(static_cast<PlayerContents>(kind))
                  : std::to_string(kind);
    engine::PrefsStore& prefs = scene().Prefs();
    workingDelay = prefs.GetFloat(PrefKeys::Key("WorkingTime", prefKey), workingDelay);
    soupMakingLimit = prefs.GetInt(PrefKeys::Key("Limit", prefKey), soupMakingLimit);
    // The output laid again from the save is this machine's bread, and no more than it may hold.
    stackingHandler->itemPrefab = foodProfile;
    stackingHandler->itemLimit = soupMakingLimit;
}

void SoupMachineProfile::Start() {
    if (maxText) maxText->SetActive(false);
    SetState(MachineState::Working);
    // The trigger stays off until the first Free state, which comes only after an item has been
    // made.
    if (triggeringCol) triggeringCol->SetEnabled(false);
    curTimer = workingDelay;
    SetFill(0);
}

void SoupMachineProfile::Update() {
    if (workingVfx) workingVfx->SetActive(curState == MachineState::Working);
}

void SoupMachineProfile::LateUpdate() {
    MachineStatesHandler();
}

void SoupMachineProfile::MachineStatesHandler() {
    switch (curState) {
        case MachineState::Free:
            FreeState();
            return;
        case MachineState::Working:
            WorkingState();
            return;
        case MachineState::Triggering:
            return;
    }
    throw std::out_of_range("curState");
}

bool SoupMachineProfile::StackIsFull() const {
    // Compared as signed 64-bit, so a negative limit is not turned into a huge unsigned one. A
    // limit of zero or less always reads as full.
    return static_cast<int64_t>(stackingHandler->soupsMade.size()) >= soupMakingLimit;
}

void SoupMachineProfile::FreeState() {
    if (triggeringCol) triggeringCol->SetEnabled(true);
    if (!StackIsFull()) {
        if (maxText) maxText->SetActive(false);
        // Changes only the machine's own state; the stack's copy keeps its value until the next
        // SetState.
        curState = MachineState::Working;
    }
}

void SoupMachineProfile::WorkingState() {
    if (curTimer >= 0.1f) {
        curTimer -= FrameTime().deltaTime;
        if (workingFillerImage)
            SetFill(workingFillerImage->FillAmount() + FrameTime().deltaTime / workingDelay);
        return;
    }
    // The output may have been laid full from the save after this machine started working. An
    // empty output still gets its first item, whatever the limit, as it always has.
    if (StackIsFull() && !stackingHandler->IsEmpty()) {
        curTimer = workingDelay;
        SetFill(0);
        SetState(MachineState::Free);
        if (maxText) maxText->SetActive(true);
        return;
    }
    auto& tweens = engine::Tweens::Of(scene());
    if (machinePivot) {
        tweens.Kill(*machinePivot);
        engine::Ref<engine::Transform> pivot = machinePivot;
        engine::Scene* s = &scene();
        float back = originalSize;
        tweens.ScaleZ(*machinePivot, changeInSize, 0.15f)
            .SetEase(engine::Ease::InBack)
            .OnComplete([pivot, s, back] {
                if (pivot) engine::Tweens::Of(*s).ScaleZ(*pivot, back, 0.15f);
            });
    }
    curTimer = workingDelay;
    SetFill(0);
    engine::GameObject& item =
        scene().Instantiate(foodProfile, transform().Position(), glm::quat(1, 0, 0, 0));
    stackingHandler->AddToStack(item);
    SetState(MachineState::Free);
    if (StackIsFull()) {
        if (maxText) maxText->SetActive(true);
        return;
    }
    engine::Ref<SoupMachineProfile> self(this);
    // Real seconds: the restart must not stall when the game's time is scaled down. Once
    // upgrades make an item faster than this delay, the stack may have filled before the call
    // lands; restarting then would make one item past the limit on every refill.
    tweens.DelayedCall(
        freeSyncDelay,
        [self] {
            if (self && !self->StackIsFull()) self->SetState(MachineState::Working);
        },
        true);
}

void SoupMachineProfile::SetState(MachineState state) {
    curState = state;
    if (stackingHandler) stackingHandler->curState = state;
}

void SoupMachineProfile::SetFill(float amount) {
    if (workingFillerImage) workingFillerImage->SetFillAmount(amount);
}

void SoupMachineProfile::UpgradeTheItem() {
    // A limit read back from an edited save could sit at the top of the range.
    soupMakingLimit = soupMakingLimit > std::numeric_limits<int32_t>::max() - 2
                          ? std::numeric_limits<int32_t>::max()
                          : soupMakingLimit + 2;
    workingDelay *= 0.8f;
    if (stackingHandler) stackingHandler->itemLimit = soupMakingLimit;
    engine::PrefsStore& prefs = scene().Prefs();
    prefs.SetFloat(PrefKeys::Key("WorkingTime", prefKey), workingDelay);
    prefs.SetInt(PrefKeys::Key("Limit", prefKey), soupMakingLimit);
}

bool SoupMachineProfile::OnCarrierEnter(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (!stackingHandler) return true;
    stackingHandler->CarrierEntered(carrier);
    carrier.StartStacking(*stackingHandler);
    return true;
}

void SoupMachineProfile::OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    trigger.Release(gameObject());
    if (stackingHandler) stackingHandler->CarrierLeft(carrier);
}

void SoupMachineProfile::Describe(ShopLook& look) const {
    const size_t bread = StackingHandler::CountIn(stackingHandler);
    if (!look.fullestMachine || bread > look.fullestMachineBread) {
        look.fullestMachine = &gameObject();
        look.fullestMachineBread = bread;
    }
}

}  // namespace game
