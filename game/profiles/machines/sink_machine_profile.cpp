#include "game/profiles/machines/sink_machine_profile.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/boarding_manager.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"

namespace game {

void SinkMachineProfile::Describe(engine::TypeBuilder<SinkMachineProfile>& t) {
    t.Requires<engine::Collider>();
    t.Field("prefsId", &SinkMachineProfile::prefsId);
    t.Field("numberOfDishes", &SinkMachineProfile::numberOfDishes);
    t.Field("machinePivot", &SinkMachineProfile::machinePivot);
    t.Field("changeInSize", &SinkMachineProfile::changeInSize);
    t.Field("originalSize", &SinkMachineProfile::originalSize);
    t.Field("cleanStack", &SinkMachineProfile::cleanStack, engine::Required);
    t.Field("dirtyStack", &SinkMachineProfile::dirtyStack, engine::Required);
    t.Field("washingDelayPerDish", &SinkMachineProfile::washingDelayPerDish);
    t.Field("dishPrefab", &SinkMachineProfile::dishPrefab);
    t.Field("workerObj", &SinkMachineProfile::workerObj);
    t.Field("workingVfx", &SinkMachineProfile::workingVfx);
}

void SinkMachineProfile::Awake() {
    if (workingVfx) workingVfx->SetActive(false);
    engine::PrefsStore& prefs = scene().Prefs();
    washingDelayPerDish = prefs.GetFloat(PrefKeys::Key("ServeTime", prefsId), washingDelayPerDish);
    hasWorker = prefs.GetInt(PrefKeys::Key("HasHelper", prefsId), 0) != 0;
    if (hasWorker && workerObj) workerObj->SetActive(true);
    traysKept = prefs.HasKey(PrefKeys::TraysLaid);
}

void SinkMachineProfile::Start() {
    curTimer = washingDelayPerDish;
    tut = BoardingManager::Instance(scene());
    if (traysKept) {
        // The stacks and carriers lay their own trays in their Start, some after this one.
        topUpDue = true;
        return;
    }
    SpawnCleanDishes(numberOfDishes);
    if (dishPrefab && numberOfDishes > 0) scene().Prefs().SetInt(PrefKeys::TraysLaid, 1);
}

int32_t SinkMachineProfile::TraysInTheShop() const {
    const engine::Scene& s = scene();
    int64_t trays = 0;
    for (const StackingHandler* stack : s.FindObjectsOfType<StackingHandler>())
        if (stack->contents == PlayerContents::Tray || stack->contents == PlayerContents::DirtyTray)
            trays += static_cast<int64_t>(stack->soupsMade.size());
    for (const StackingSystem* carrier : s.FindObjectsOfType<StackingSystem>())
        if (carrier->playerContents == PlayerContents::Tray ||
            carrier->playerContents == PlayerContents::DirtyTray)
            trays += carrier->GetStackedItemsCount();
    return static_cast<int32_t>(std::min<int64_t>(trays, std::numeric_limits<int32_t>::max()));
}

void SinkMachineProfile::SpawnCleanDishes(int32_t count) {
    if (!dishPrefab || !cleanStack) return;
    for (int32_t i = 0; i < count; ++i) {
        engine::GameObject& dish =
            scene().Instantiate(dishPrefab, transform().Position(), glm::quat(1, 0, 0, 0));
        if (auto* tray = dish.GetComponent<TrayProfile>()) tray->EnableCleanTray();
        cleanStack->AddToStack(dish);
    }
}

void SinkMachineProfile::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().GetComponent<PlayerMovement>()) isPlayerTriggering = true;
}

void SinkMachineProfile::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().GetComponent<PlayerMovement>()) isPlayerTriggering = false;
}

void SinkMachineProfile::Update() {
    if (topUpDue) {
        topUpDue = false;
        const int32_t held = TraysInTheShop();
        SpawnCleanDishes(numberOfDishes - held);
        if (held > numberOfDishes)
            engine::Log::Warning(gameObject().Path() + ": the save lays " + std::to_string(held) +
                                 " trays, more than the sink's set of " + std::to_string(numberOfDishes));
    }
    auto& tweens = engine::Tweens::Of(scene());
    // Idle: nobody to wash, or nothing to wash. The pause keeps the tray's remaining time.
    if ((!hasWorker && !isPlayerTriggering) || dirtyStack->soupsMade.empty()) {
        if (workingVfx) workingVfx->SetActive(false);
        if (machinePivot) {
            tweens.Kill(*machinePivot);
            tweens.ScaleX(*machinePivot, originalSize, 0.1f).SetEase(engine::Ease::Linear);
        }
        return;
    }
    if (curTimer < 0.1f) {
        if (workingVfx) workingVfx->SetActive(false);
        curTimer = washingDelayPerDish;
        engine::Ref<engine::GameObject> tray = dirtyStack->GetLastSoupItem();
        if (tray) {
            if (auto* look = tray->GetComponent<TrayProfile>()) look->EnableCleanTray();
            cleanStack->AddToStack(*tray);
        }
        if (machinePivot) {
            tweens.Kill(*machinePivot);
            tweens.ScaleX(*machinePivot, originalSize, 0.1f).SetEase(engine::Ease::Linear);
        }
        animPlayed = false;
        if (tut && tut->curState == BoardingState::CleanDishes) tut->SetState(BoardingState::HireCashier);
        return;
    }
    curTimer -= FrameTime().deltaTime;
    if (workingVfx) workingVfx->SetActive(true);
    if (!animPlayed) {
        animPlayed = true;
        if (machinePivot)
            tweens.ScaleX(*machinePivot, changeInSize, 0.25f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void SinkMachineProfile::UpgradeTheItem() {
    // The first upgrade brings the helper and leaves the delay alone. Each later one cuts the
    // delay by a fifth: 2 s becomes 1.6 s, then 1.28 s. A countdown already running keeps its old
    // length.
    if (hasWorker) {
        washingDelayPerDish *= 0.8f;
    } else {
        hasWorker = true;
        if (workerObj) workerObj->SetActive(true);
    }
    engine::PrefsStore& prefs = scene().Prefs();
    prefs.SetInt(PrefKeys::Key("HasHelper", prefsId), 1);
    prefs.SetFloat(PrefKeys::Key("ServeTime", prefsId), washingDelayPerDish);
}

void SinkMachineProfile::Describe(ShopLook& look) const {
    if (look.sink) return;
    look.sink = &gameObject();
    look.sinkDirty = StackingHandler::CountIn(dirtyStack);
    look.sinkHasWorker = hasWorker;
}

}  // namespace game
