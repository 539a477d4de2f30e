#include "game/systems/stacking_system.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "engine/core/field_rules.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fx/haptics.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/label.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/tower_display.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/machines/tray_profile.h"

namespace game {

namespace {
// "Limit" + "True" for the workers' shared capacity, "Limit" + "False" for the player's.
constexpr std::string_view kLimitKey = "Limit";
// Height of an item's hop onto the carry stack.
constexpr float kHopPower = 1.0f;

bool IsTray(PlayerContents kind) {
    return kind == PlayerContents::Tray || kind == PlayerContents::DirtyTray;
}
}  // namespace

void StackingSystem::Describe(engine::TypeBuilder<StackingSystem>& t) {
    t.Field("isForAI", &StackingSystem::isForAI);
    t.Field("workerSystem", &StackingSystem::workerSystem);
    t.Field("ik", &StackingSystem::ik);
    t.Field("stackingPos", &StackingSystem::stackingPos, engine::Required);
    t.Field("maxText", &StackingSystem::maxText);
    // A carrier that takes nothing serves nobody.
    t.Field("capacity", &StackingSystem::capacity, engine::Required, &engine::Positive<int32_t>);
    t.Field("incrementAmount", &StackingSystem::incrementAmount);
    t.Field("offsetForPackage", &StackingSystem::offsetForPackage);
    t.Field("forwardOffsetForTray", &StackingSystem::forwardOffsetForTray);
    t.Field("offset", &StackingSystem::offset);
    t.Field("tweenDelay", &StackingSystem::tweenDelay);
    t.Field("coroutineDelay", &StackingSystem::coroutineDelay);
    t.Field("maxDrawnItems", &StackingSystem::maxDrawnItems, engine::NoFlags, &TowerDisplay::CheckCap);
    t.Field("countBadge", &StackingSystem::countBadge);
}

void StackingSystem::Awake() {
    capacity = scene().Prefs().GetInt(PrefKeys::Key(kLimitKey, isForAI), capacity);
    if (isForAI && !workerSystem) workerSystem = GetComponent<WorkerHandBack>();
    if (ik) ik->SetEnabled(false);
    loadingFrom.reserve(4);
    // Read before any Start: the sink writes it as it lays its set into a shop that had none.
    traysKept = scene().Prefs().HasKey(PrefKeys::TraysLaid);
    ShowCount();
}

void StackingSystem::Start() {
    audioManager = AudioManager::Instance(scene());
    if (maxText) maxText->SetActive(false);
    RestoreCarried();
}

void StackingSystem::KeepHandsAs(int32_t number, bool restore) {
    if (!isForAI || number < 0) return;
    workerNumber = number;
    restoresWorkerHands = restore;
}

void StackingSystem::RestoreCarried() {
    if (isForAI && workerNumber < 0) return;
    if (isForAI) {
        carriedKindKey = PrefKeys::Key(PrefKeys::WorkerCarriedKind, workerNumber);
        carriedCountKey = PrefKeys::Key(PrefKeys::WorkerCarriedCount, workerNumber);
    } else {
        carriedKindKey = PrefKeys::CarriedKind;
        carriedCountKey = PrefKeys::CarriedCount;
    }
    engine::PrefsStore& prefs = scene().Prefs();
    carriedKindSaved = prefs.GetInt(carriedKindKey, 0);
    carriedCountSaved = prefs.GetInt(carriedCountKey, 0);
    carriedRestored = true;
    const bool restores = isForAI ? restoresWorkerHands : true;
    if (restores && stackedItems.empty()) {
        switch (static_cast<PlayerContents>(carriedKindSaved)) {
            case PlayerContents::Food:
                LayCarried(PlayerContents::Food, carriedCountSaved);
                break;
            case PlayerContents::Tray:
            case PlayerContents::DirtyTray:
                // The player's trays were written by older games too, which laid them again from
                // the sink: only a save that keeps trays has them in hand.
                if (isForAI || traysKept)
                    LayCarried(static_cast<PlayerContents>(carriedKindSaved), carriedCountSaved);
                break;
            case PlayerContents::None:
                break;
        }
    }
    // A count cut to the capacity is written back as what the carrier now holds.
    SaveCarried();
}

void StackingSystem::LayCarried(PlayerContents kind, int32_t stored) {
    // Dirty trays have no capacity: a carrier clearing tables takes every tray there is.
    const int32_t most = kind == PlayerContents::DirtyTray
                             ? StackingHandler::kMaxRestoredItems
                             : std::min(capacity, StackingHandler::kMaxRestoredItems);
    const int32_t count = std::clamp(stored, 0, std::max(most, 0));
    engine::Prefab prefab = scene().FindTemplate(
        kind == PlayerContents::Food ? StackingHandler::kFoodTemplate : StackingHandler::kTrayTemplate);
    if (!prefab || count == 0) return;
    const float height = StepHeight(kind);
    const float forward = IsTray(kind) ? forwardOffsetForTray : 0;
    engine::Transform& point = StackPoint();
    for (int32_t i = 0; i < count; ++i) {
        engine::GameObject& item = scene().Instantiate(prefab, point.Position(), glm::quat(1, 0, 0, 0));
        if (auto* tray = item.GetComponent<TrayProfile>()) {
            if (kind == PlayerContents::DirtyTray)
                tray->EnableDirtyTray();
            else
                tray->EnableCleanTray();
        }
        item.transform().SetParent(&point, true);
        item.transform().SetLocalPosition(
            glm::vec3(0, static_cast<float>(stackedItems.size()) * height, forward));
        item.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        stackedItems.emplace_back(item);
        TowerDisplay::ItemJoined(item, stackedItems.size() - 1, maxDrawnItems);
    }
    curOffsetVal = static_cast<float>(stackedItems.size()) * height;
    playerContents = kind;
    ShowCount();
}

// Written at each change, in the same step as the station's own count.
void StackingSystem::SaveCarried() {
    if (!carriedRestored) return;
    const int32_t count = GetStackedItemsCount();
    const int32_t kind = static_cast<int32_t>(count > 0 ? playerContents : PlayerContents::None);
    engine::PrefsStore& prefs = scene().Prefs();
    if (kind != carriedKindSaved) {
        carriedKindSaved = kind;
        prefs.SetInt(carriedKindKey, kind);
    }
    if (count != carriedCountSaved) {
        carriedCountSaved = count;
        prefs.SetInt(carriedCountKey, count);
    }
}

void StackingSystem::OnEnable() {
    ShopEvents::Of(scene()).OnIncrementLimitPlayer.Subscribe(this, &StackingSystem::IncrementCapacityPlayer);
    ShopEvents::Of(scene()).OnIncrementLimitWorker.Subscribe(this, &StackingSystem::IncrementCapacityWorker);
}

void StackingSystem::OnDisable() {
    // Its routines stop with it.
    loadingFrom.clear();
    ShopEvents::Of(scene()).OnIncrementLimitPlayer.Unsubscribe(this,
                                                               &StackingSystem::IncrementCapacityPlayer);
    ShopEvents::Of(scene()).OnIncrementLimitWorker.Unsubscribe(this,
                                                               &StackingSystem::IncrementCapacityWorker);
}

void StackingSystem::LateUpdate() {
    // Derived from the stack each frame, so no push or pop has to switch the solver itself.
    if (ik) ik->SetEnabled(!stackedItems.empty());
}

void StackingSystem::StartStacking(StackingHandler& stackingHandler) {
    // Noted before the first step, which runs inside the call and may already end the run.
    loadingFrom.emplace_back(stackingHandler);
    StartRoutine("StackingCoroutine", StackingCoroutine(engine::Ref<StackingHandler>(stackingHandler)));
    if (isForAI) return;
    BoardingManager* boarding = BoardingManager::Instance(scene());
    if (!boarding) return;
    if (boarding->curState == BoardingState::CleanTheTable && playerContents == PlayerContents::DirtyTray)
        boarding->SetState(BoardingState::PickDirtyDishes);
    if (boarding->allDropped) return;
    if (boarding->curState == BoardingState::PickSoupForDine &&
        stackingHandler.contents == PlayerContents::Food)
        boarding->SetState(BoardingState::DropSoupOnDineIn);
    if (boarding->curState == BoardingState::PickATray && stackingHandler.contents == PlayerContents::Tray)
        boarding->SetState(BoardingState::DropTrayOnDineIn);
}

void StackingSystem::StartDropping(StackingHandler& stackingHandler) {
    StartRoutine("DroppingCoroutine", DroppingCoroutine(engine::Ref<StackingHandler>(stackingHandler)));
    if (isForAI) return;
    BoardingManager* boarding = BoardingManager::Instance(scene());
    if (!boarding) return;
    if (boarding->curState == BoardingState::PickDirtyDishes) boarding->SetState(BoardingState::CleanDishes);
    if (boarding->curState == BoardingState::DropSoupOnDineIn) boarding->SetState(BoardingState::PickATray);
    if (boarding->curState == BoardingState::DropTrayOnDineIn)
        boarding->SetState(BoardingState::TakeOrderDineIn);
}

engine::Routine StackingSystem::StackingCoroutine(engine::Ref<StackingHandler> stackingHandler) {
    for (;;) {
        // Fetched anew each step: the station may be gone after a wait.
        StackingHandler* station = stackingHandler.Get();
        if (!station || !station->IsCarrierPresent(*this)) {
            hasPlayedAudio = false;
            LoadingEnded(stackingHandler);
            co_return;
        }
        // Dirty trays are not limited: a carrier clearing tables takes every tray there is.
        if (GetStackedItemsCount() >= capacity && playerContents != PlayerContents::DirtyTray) {
            HandBackToWorker();
            if (maxText) maxText->SetActive(true);
            hasPlayedAudio = false;
            LoadingEnded(stackingHandler);
            co_return;
        }
        if (playerContents != PlayerContents::None && playerContents != station->contents) {
            LoadingEnded(stackingHandler);
            co_return;
        }

        if (station->IsEmpty()) {
            // The player waits at the station for items to arrive; a worker looks for other work.
            if (isForAI) {
                HandBackToWorker();
                LoadingEnded(stackingHandler);
                co_return;
            }
        } else if (engine::Ref<engine::GameObject> item = station->GetLastSoupItem()) {
            float height = StepHeight(station->contents);
            if (!isForAI) {
                PlayPickOnce();
                Pulse();
            }
            stackedItems.push_back(item);
            TowerDisplay::ItemJoined(*item, stackedItems.size() - 1, maxDrawnItems);
            glm::vec3 target(0, curOffsetVal, IsTray(station->contents) ? forwardOffsetForTray : 0);
            engine::Transform& node = item->transform();
            node.SetParent(&StackPoint(), true);
            // A tween still running on the item (its hop onto the station) would fight this one.
            auto& tweens = engine::Tweens::Of(scene());
            tweens.Kill(node);
            tweens.LocalJump(node, target, kHopPower, 1, tweenDelay).SetEase(engine::Ease::Linear);
            tweens.LocalRotate(node, glm::vec3(0), 0);
            // Derived from the count (one kind at a time), so rounding never builds up.
            curOffsetVal = static_cast<float>(stackedItems.size()) * height;
            playerContents = station->contents;
            ShowCount();
            SaveCarried();
        }
        co_await engine::Wait(coroutineDelay);
    }
}

engine::Routine StackingSystem::DroppingCoroutine(engine::Ref<StackingHandler> stackingHandler) {
    for (;;) {
        StackingHandler* station = stackingHandler.Get();
        if (!station || !station->IsCarrierPresent(*this)) {
            hasPlayedAudio = false;
            co_return;
        }
        if (maxText) maxText->SetActive(false);
        if (stackedItems.empty()) {
            playerContents = PlayerContents::None;
            curOffsetVal = 0;
            HandBackToWorker();
            hasPlayedAudio = false;
            co_return;
        }
        if (station->contents != playerContents) {
            hasPlayedAudio = false;
            co_return;
        }
        float height = StepHeight(playerContents);
        engine::Ref<engine::GameObject> item = stackedItems.back();
        if (!isForAI) Pulse();
        stackedItems.pop_back();
        if (item) TowerDisplay::ItemLeft(*item);
        curOffsetVal = static_cast<float>(stackedItems.size()) * height;
        ShowCount();
        // Empty hands hold nothing: a kind left over from the last drop would make seats refuse
        // them and tray stacks refuse to load for a carrier that walked off before the next step.
        if (stackedItems.empty()) playerContents = PlayerContents::None;
        if (!isForAI) PlayPickOnce();
        station->AddToStack(item);
        SaveCarried();
        co_await engine::Wait(coroutineDelay);
    }
}

bool StackingSystem::IsLoadingFrom(const StackingHandler& stackingHandler) const {
    for (const auto& s : loadingFrom)
        if (s.Get() == &stackingHandler) return true;
    return false;
}

void StackingSystem::LoadingEnded(const engine::Ref<StackingHandler>& stackingHandler) {
    auto it = std::find(loadingFrom.begin(), loadingFrom.end(), stackingHandler);
    if (it != loadingFrom.end()) loadingFrom.erase(it);
}

float StackingSystem::StepHeight(PlayerContents kind) const {
    // There is no default case, so compilers can warn when a new kind is not handled; a value
    // outside the listed ones reaches the throw.
    switch (kind) {
        case PlayerContents::None:
        case PlayerContents::Food:
            return offset;
        case PlayerContents::Tray:
        case PlayerContents::DirtyTray:
            return offsetForPackage;
    }
    throw std::out_of_range("StackingSystem: no step height for contents " + engine::EnumToString(kind));
}

void StackingSystem::ShowCount() {
    // Placed as the loading step places the item at the cap, of the kind carried now.
    const float top = static_cast<float>(maxDrawnItems) * StepHeight(playerContents);
    TowerDisplay::ShowBadge(countBadge.Get(), stackedItems.size(), maxDrawnItems,
                            glm::vec3(0, top, IsTray(playerContents) ? forwardOffsetForTray : 0));
}

engine::Transform& StackingSystem::StackPoint() {
    // Without a stackingPos, items are parented to the carrier itself.
    return stackingPos ? *stackingPos : transform();
}

void StackingSystem::HandBackToWorker() {
    // Does nothing for the player, so the routines call it without checking who carries.
    if (isForAI && workerSystem) workerSystem->SetStateToDefault();
}

void StackingSystem::PlayPickOnce() {
    if (hasPlayedAudio) return;
    // A run started in the very first physics step comes before Start has fetched it.
    if (!audioManager) audioManager = AudioManager::Instance(scene());
    if (audioManager) audioManager->PlaySound("Pick");
    hasPlayedAudio = true;
}

void StackingSystem::Pulse() {
    engine::Haptics::Of(scene()).RigidImpact();
}

void StackingSystem::IncrementCapacityPlayer() {
    // Every carrier subscribes to both limit events, and isForAI picks the one it acts on.
    if (!isForAI) RaiseCapacity(false);
}

void StackingSystem::IncrementCapacityWorker() {
    if (isForAI) RaiseCapacity(true);
}

int32_t StackingSystem::CapacityAfterUpgrade() const {
    // Saturates: a long run of upgrades must not overflow the 32-bit capacity.
    int64_t raised = static_cast<int64_t>(capacity) + incrementAmount;
    if (raised > std::numeric_limits<int32_t>::max()) raised = std::numeric_limits<int32_t>::max();
    if (raised < std::numeric_limits<int32_t>::min()) raised = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(raised);
}

void StackingSystem::RaiseCapacity(bool forWorkers) {
    capacity = CapacityAfterUpgrade();
    scene().Prefs().SetInt(PrefKeys::Key(kLimitKey, forWorkers), capacity);
}

}  // namespace game
