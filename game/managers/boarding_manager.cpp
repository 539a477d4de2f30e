#include "game/managers/boarding_manager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/label.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/helpers/waypoint_marker.h"
#include "game/managers/camera_changer.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/scene_instance.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/dining_table_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"

namespace game {

namespace {
void Show(const engine::Ref<engine::Transform>& point, bool shown) {
    if (engine::Transform* t = point.Get()) t->gameObject().SetActive(shown);
}

int32_t NextIndex(int32_t index) {
    return index < std::numeric_limits<int32_t>::max() ? index + 1 : index;
}
}  // namespace

void BoardingManager::Describe(engine::TypeBuilder<BoardingManager>& t) {
    t.OnePerScene();
    t.Field("requiredStates", &BoardingManager::requiredStates, engine::Required);
    t.Field("curState", &BoardingManager::curState);
    t.Field("startingCashAmount", &BoardingManager::startingCashAmount);
    t.Field("playerTransforms", &BoardingManager::playerTransforms);
    t.Field("onBoardPos", &BoardingManager::onBoardPos);
    t.Field("startPos", &BoardingManager::startPos);
    t.Field("cameraChanger", &BoardingManager::cameraChanger);
    t.Field("inGameUI", &BoardingManager::inGameUI);
    t.Field("waypointMarker", &BoardingManager::waypointMarker);
    t.Field("arrowPointer", &BoardingManager::arrowPointer);
    t.Field("startingCash", &BoardingManager::startingCash);
    t.Field("missionText", &BoardingManager::missionText);
    t.Field("tableUnlockTarget", &BoardingManager::tableUnlockTarget);
    t.Field("dineCounterUnlockTarget", &BoardingManager::dineCounterUnlockTarget);
    t.Field("machineUnlockTarget", &BoardingManager::machineUnlockTarget);
    t.Field("sinkUnlockTarget", &BoardingManager::sinkUnlockTarget);
    t.Field("soupPickPos", &BoardingManager::soupPickPos);
    t.Field("trayPickPos", &BoardingManager::trayPickPos);
    t.Field("trayPickTarget", &BoardingManager::trayPickTarget);
    t.Field("counterDineDropPos", &BoardingManager::counterDineDropPos);
    t.Field("takeDineOrderPos", &BoardingManager::takeDineOrderPos);
    t.Field("hrUnlockPos", &BoardingManager::hrUnlockPos);
    t.Field("upgradeOfficePos", &BoardingManager::upgradeOfficePos);
    t.Field("addCashierPos", &BoardingManager::addCashierPos);
    t.Field("cleanTablePos", &BoardingManager::cleanTablePos);
    t.Field("cleanDishPos", &BoardingManager::cleanDishPos);
    t.Field("trashDropPos", &BoardingManager::trashDropPos);
    t.Field("extraCounters", &BoardingManager::extraCounters);
    t.Field("allDropped", &BoardingManager::allDropped);
}

BoardingManager* BoardingManager::Instance(const engine::Scene& scene) {
    return SceneInstance<BoardingManager>::Of(scene);
}

BoardingManager::Mission BoardingManager::MissionOf(BoardingState state) {
    using B = BoardingManager;
    switch (state) {
        case BoardingState::CreateTable:
            return {"Create A Table!", &B::tableUnlockTarget, &B::tableUnlockTarget, &B::tableUnlockTarget};
        case BoardingState::CreateCounterDineIn:
            return {"Create A Counter!", &B::dineCounterUnlockTarget, &B::dineCounterUnlockTarget,
                    &B::dineCounterUnlockTarget};
        case BoardingState::CreateMachine:
            return {"Create A Bread Machine!", &B::machineUnlockTarget, &B::machineUnlockTarget,
                    &B::machineUnlockTarget};
        case BoardingState::CreateSink:
            return {"Create A Sink!", &B::sinkUnlockTarget, &B::sinkUnlockTarget, &B::sinkUnlockTarget};
        case BoardingState::PickSoupForDine:
            return {"Pick A Bread!", &B::soupPickPos, &B::soupPickPos, nullptr};
        case BoardingState::DropSoupOnDineIn:
            return {"Drop Bread On Counter!", &B::counterDineDropPos, &B::counterDineDropPos, nullptr};
        case BoardingState::PickATray:
            return {"Pick A Tray!", &B::trayPickTarget, &B::trayPickTarget, &B::trayPickPos};
        case BoardingState::DropTrayOnDineIn:
            return {"Drop Tray On Counter!", &B::counterDineDropPos, &B::counterDineDropPos, nullptr};
        case BoardingState::TakeOrderDineIn:
            return {"Take The Order!", &B::takeDineOrderPos, &B::takeDineOrderPos, &B::takeDineOrderPos};
        case BoardingState::CleanTheTable:
            return {"Clean The Table!", &B::cleanTablePos, &B::cleanTablePos, nullptr};
        case BoardingState::PickDirtyDishes:
            return {"Throw Dishes In The Sink!", &B::trashDropPos, &B::cleanDishPos, nullptr};
        case BoardingState::CleanDishes:
            return {"Clean The Dishes!", &B::cleanDishPos, &B::cleanDishPos, nullptr};
        case BoardingState::HireCashier:
            return {"Hire A Cashier!", &B::addCashierPos, &B::addCashierPos, &B::addCashierPos};
        case BoardingState::OpenHrOffice:
            return {"Open HR Office!", &B::hrUnlockPos, &B::hrUnlockPos, &B::hrUnlockPos};
        case BoardingState::OPenUpgradeOffice:
            return {"Open Upgrades Office!", &B::upgradeOfficePos, &B::upgradeOfficePos,
                    &B::upgradeOfficePos};
        default:
            throw std::out_of_range("curState");
    }
}

void BoardingManager::Awake() {
    SceneInstance<BoardingManager>::Publish(*this);
    if (WaypointMarker* marker = waypointMarker.Get())
        playerMovement = marker->gameObject().GetComponentInParent<PlayerMovement>();
    engine::PrefsStore& prefs = scene().Prefs();
    tutorialShown = prefs.GetInt(PrefKeys::TutDone, 0) == 1;
    curStateIndex = prefs.GetInt(PrefKeys::TutIndex, 0);
    HidePointers();
    GrantStartingCash();
    if (tutorialShown) {
        PlacePlayer(startPos.Get());
        return;
    }

    // A hand-edited store or a shortened sequence: never read outside the list. A negative index
    // starts from the first mission; one at or past the end counts as a script run through, and
    // finishes on the first late frame with the last entry's index saved.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(requiredStates.size(), 1u << 30));
    bool runThrough = false;
    if (curStateIndex < 0 || curStateIndex >= count) {
        engine::Log::Warning(
            gameObject().Path() + ": BoardingManager: the saved \"TutIndex\" " +
            std::to_string(curStateIndex) + " is outside requiredStates (" + std::to_string(count) +
            " entries); " +
            (curStateIndex < 0 ? "starting from the first mission" : "the onboarding counts as done"));
        runThrough = curStateIndex >= count;
        curStateIndex = runThrough ? std::max(count - 1, 0) : 0;
    }

    engine::Transform* start = startPos.Get();
    if (curStateIndex <= 0 && !runThrough) start = onBoardPos.Get();
    PlacePlayer(start);
    if (WaypointMarker* marker = waypointMarker.Get()) marker->SetEnabled(true);
    if (ArrowPointer* arrow = arrowPointer.Get()) arrow->gameObject().SetActive(true);

    curState = runThrough ? BoardingState::Complete : requiredStates[static_cast<size_t>(curStateIndex)];
    HideAllTransforms();
    if (runThrough && count > 0) EnableItemOnState(requiredStates.back());
    curReached.reserve(requiredStates.size() + 1);
    Reached(curState);
}

void BoardingManager::OnEnable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Subscribe(this, &BoardingManager::CustomerServed);
}

void BoardingManager::OnDisable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Unsubscribe(this, &BoardingManager::CustomerServed);
}

void BoardingManager::Start() {
    if (tutorialShown) return;
    for (StackingSystem* stack : scene().FindObjectsOfType<StackingSystem>(true))
        if (!stack->isForAI) {
            playerStack = stack;
            break;
        }
    for (ReceptionProfile* counter : scene().FindObjectsOfType<ReceptionProfile>(true))
        if (counter->receptionType == ReceptionType::DineIn) dineInCounters.emplace_back(counter);
    for (SinkMachineProfile* sink : scene().FindObjectsOfType<SinkMachineProfile>(true))
        sinks.emplace_back(sink);
}

void BoardingManager::LateUpdate() {
    CountStartingCash();
    if (tutorialShown) return;
    CompleteWhatIsDone();
    if (curState == BoardingState::Complete) {
        FinishScript();
        return;
    }
    const Mission own = MissionOf(curState);
    const Mission guide = GuideFor(curState);
    SetCaption(guide.caption);
    if (WaypointMarker* marker = waypointMarker.Get()) marker->target = this->*guide.waypointTarget;
    if (ArrowPointer* arrow = arrowPointer.Get()) arrow->target = this->*guide.arrowTarget;
    if (own.shown) Show(this->*own.shown, true);
}

// In the order the carry stack tests them when a loading run starts.
void BoardingManager::CompleteWhatIsDone() {
    if (curState == BoardingState::CleanTheTable && Holding(PlayerContents::DirtyTray))
        SetState(BoardingState::PickDirtyDishes);
    if (allDropped) return;
    if (curState == BoardingState::PickSoupForDine && Holding(PlayerContents::Food))
        SetState(BoardingState::DropSoupOnDineIn);
    if (curState == BoardingState::PickATray && Holding(PlayerContents::Tray))
        SetState(BoardingState::DropTrayOnDineIn);
}

bool BoardingManager::Holding(PlayerContents kind) const {
    const StackingSystem* stack = playerStack.Get();
    return stack && stack->GetStackedItemsCount() > 0 && stack->playerContents == kind;
}

bool BoardingManager::EmptyHanded() const {
    return playerStack && playerStack->GetStackedItemsCount() == 0;
}

BoardingManager::Mission BoardingManager::GuideFor(BoardingState state) const {
    switch (state) {
        case BoardingState::PickSoupForDine:
            // A stack holds one kind: what is in hand goes first.
            if (Holding(PlayerContents::Tray)) return MissionOf(BoardingState::DropTrayOnDineIn);
            if (Holding(PlayerContents::DirtyTray)) return MissionOf(BoardingState::PickDirtyDishes);
            break;
        case BoardingState::PickATray:
            if (Holding(PlayerContents::Food)) return MissionOf(BoardingState::DropSoupOnDineIn);
            if (Holding(PlayerContents::DirtyTray)) return MissionOf(BoardingState::PickDirtyDishes);
            break;
        case BoardingState::DropSoupOnDineIn:
            // Nothing to drop, after a restart: carried items are not kept.
            if (EmptyHanded()) return MissionOf(BoardingState::PickSoupForDine);
            break;
        case BoardingState::DropTrayOnDineIn:
            if (EmptyHanded()) return MissionOf(BoardingState::PickATray);
            break;
        case BoardingState::TakeOrderDineIn:
            return GuideToServing();
        case BoardingState::CleanTheTable:
            return GuideToClearing();
        case BoardingState::PickDirtyDishes:
            if (playerStack && !Holding(PlayerContents::DirtyTray)) return GuideToClearing();
            break;
        case BoardingState::CleanDishes: {
            // Without a sink or the baker's stack to look at, the mission speaks for itself.
            if (sinks.empty() || !playerStack) break;
            for (const auto& sink : sinks)
                if (sink && sink->dirtyStack && !sink->dirtyStack->IsEmpty()) return MissionOf(state);
            if (Holding(PlayerContents::DirtyTray)) return MissionOf(BoardingState::PickDirtyDishes);
            // No dish at the sink, after a restart: the next one comes off a table.
            return GuideToClearing();
        }
        default:
            break;
    }
    return MissionOf(state);
}

// The way to a dirty tray on a seat: hands free of what the seats refuse, a guest who has eaten,
// and before that one who has been served.
BoardingManager::Mission BoardingManager::GuideToClearing() const {
    if (Holding(PlayerContents::Food)) return MissionOf(BoardingState::DropSoupOnDineIn);
    if (Holding(PlayerContents::Tray)) return MissionOf(BoardingState::DropTrayOnDineIn);
    const DineInCustomerManager* manager = DineInCustomerManager::Instance(scene());
    if (!manager || !playerStack) return MissionOf(BoardingState::CleanTheTable);
    bool eating = false;
    for (const auto& table : manager->availableTables) {
        if (!table) continue;
        for (const auto& seat : table->sittingPoints) {
            if (!seat) continue;
            if (seat->stackingHandler && !seat->stackingHandler->IsEmpty())
                return MissionOf(BoardingState::CleanTheTable);
            if (seat->isOccupied && seat->curCustomer && seat->curCustomer->gameObject().ActiveInHierarchy())
                eating = true;
        }
    }
    if (eating)
        return {"Let The Guest Eat!", &BoardingManager::cleanTablePos, &BoardingManager::cleanTablePos,
                nullptr};
    return GuideToServing();
}

// The way to serving a guest: the counter stocked with bread and a tray.
BoardingManager::Mission BoardingManager::GuideToServing() const {
    bool food = false;
    bool trays = false;
    for (const auto& counter : dineInCounters) {
        if (!counter) continue;
        const bool hasFood = counter->foodStack && !counter->foodStack->IsEmpty();
        const bool hasTray = counter->trayStack && !counter->trayStack->IsEmpty();
        if (hasFood && hasTray) return MissionOf(BoardingState::TakeOrderDineIn);
        food = food || hasFood;
        trays = trays || hasTray;
    }
    if (dineInCounters.empty() || !playerStack) return MissionOf(BoardingState::TakeOrderDineIn);
    if (Holding(PlayerContents::Food)) return MissionOf(BoardingState::DropSoupOnDineIn);
    if (Holding(PlayerContents::Tray)) return MissionOf(BoardingState::DropTrayOnDineIn);
    if (Holding(PlayerContents::DirtyTray)) return MissionOf(BoardingState::PickDirtyDishes);
    return MissionOf(food && !trays ? BoardingState::PickATray : BoardingState::PickSoupForDine);
}

void BoardingManager::FinishScript() {
    SetCaption("");
    if (waypointMarker) waypointMarker->SetEnabled(false);
    engine::PrefsStore& prefs = scene().Prefs();
    prefs.SetInt(PrefKeys::TutDone, 1);
    prefs.SetInt(PrefKeys::TutIndex, curStateIndex);
    HidePointers();
    engine::Log::Info("Completed missions");
    ShowExtraCounters();
    tutorialShown = true;
}

void BoardingManager::SetState(BoardingState newState) {
    if (newState == curState) return;
    curState = newState;
    curStateIndex = NextIndex(curStateIndex);
    scene().Prefs().SetInt(PrefKeys::TutIndex, curStateIndex);
    Reached(newState);
    if (newState == BoardingState::OpenHrOffice) ShowHighlight();
}

void BoardingManager::SetNextStateAs(UnlockType newType) {
    const int32_t next = NextIndex(curStateIndex);
    if (static_cast<size_t>(next) < requiredStates.size()) {
        BoardingState state;
        bool highlight = true;
        switch (newType) {
            case UnlockType::Door:
                state = BoardingState::CreateTable;
                break;
            case UnlockType::Table:
                state = BoardingState::CreateCounterDineIn;
                break;
            case UnlockType::CounterDineIn:
                state = BoardingState::CreateMachine;
                break;
            case UnlockType::SoupMachine:
                state = BoardingState::CreateSink;
                highlight = false;
                break;
            case UnlockType::HrOffice:
                state = BoardingState::OPenUpgradeOffice;
                break;
            case UnlockType::UpgradeOffice:
                state = BoardingState::Complete;
                break;
            case UnlockType::Sink:
                state = BoardingState::PickSoupForDine;
                break;
            default:
                // A zone with no mission: the step is not counted, so the index saved by the
                // next step still maps to the mission then current.
                throw std::out_of_range("newType");
        }
        curStateIndex = next;
        curState = state;
        Reached(state);
        if (highlight) ShowHighlight();
        scene().Prefs().SetInt(PrefKeys::TutIndex, curStateIndex);
        return;
    }
    // Past the last entry: the script is done. The index moves on in memory only.
    curStateIndex = next;
    scene().Prefs().SetInt(PrefKeys::TutDone, 1);
    if (!tutorialShown) Reached(BoardingState::Complete);
    curState = BoardingState::Complete;
    SetCaption(" ");
    engine::Log::Info("Completed missions");
    ShowExtraCounters();
}

void BoardingManager::CustomerServed() {
    if (curState == BoardingState::TakeOrderDineIn) SetState(BoardingState::CleanTheTable);
}

void BoardingManager::HideAllTransforms() {
    for (auto* point :
         {&takeDineOrderPos, &trayPickPos, &tableUnlockTarget, &dineCounterUnlockTarget, &machineUnlockTarget,
          &sinkUnlockTarget, &hrUnlockPos, &upgradeOfficePos, &addCashierPos})
        Show(*point, false);
    for (const auto& counter : extraCounters)
        if (engine::GameObject* o = counter.Get()) o->SetActive(false);
    const size_t done = std::min(static_cast<size_t>(std::max(curStateIndex, 0)), requiredStates.size());
    for (size_t j = 0; j < done; ++j) EnableItemOnState(requiredStates[j]);
}

void BoardingManager::EnableItemOnState(BoardingState stateToCheck) {
    switch (stateToCheck) {
        case BoardingState::CreateTable:
            Show(tableUnlockTarget, true);
            break;
        case BoardingState::CreateCounterDineIn:
            Show(dineCounterUnlockTarget, true);
            break;
        case BoardingState::CreateMachine:
            Show(machineUnlockTarget, true);
            break;
        case BoardingState::TakeOrderDineIn:
            Show(takeDineOrderPos, true);
            break;
        case BoardingState::HireCashier:
            Show(addCashierPos, true);
            break;
        case BoardingState::OpenHrOffice:
            Show(hrUnlockPos, true);
            break;
        case BoardingState::OPenUpgradeOffice:
            Show(upgradeOfficePos, true);
            break;
        case BoardingState::CreateSink:
            Show(sinkUnlockTarget, true);
            break;
        case BoardingState::PickATray:
            Show(trayPickPos, true);
            break;
        case BoardingState::PickSoupForDine:
        case BoardingState::DropSoupOnDineIn:
        case BoardingState::CleanTheTable:
        case BoardingState::PickDirtyDishes:
        case BoardingState::Complete:
        case BoardingState::DropTrayOnDineIn:
        case BoardingState::CleanDishes:
            break;
        default:
            throw std::out_of_range("stateToCheck");
    }
}

void BoardingManager::ShowHighlight() {
    if (CameraChanger* changer = cameraChanger.Get())
        changer->EnableHighLightCamera(true, arrowPointer ? &arrowPointer->transform() : nullptr);
    if (inGameUI) inGameUI->SetActive(false);
    if (playerMovement) playerMovement->StopMovement(ResourceType::Player);
    engine::Ref<BoardingManager> self(this);
    // Real seconds: the look lasts as long whatever the game's time scale.
    engine::Tweens::Of(scene()).DelayedCall(
        kHighlightSeconds,
        [self] {
            if (BoardingManager* manager = self.Get()) manager->EndHighlight();
        },
        true);
}

void BoardingManager::EndHighlight() {
    if (CameraChanger* changer = cameraChanger.Get()) changer->EnableHighLightCamera(false, nullptr);
    if (inGameUI) inGameUI->SetActive(true);
    if (playerMovement) playerMovement->ResumeMovement();
}

void BoardingManager::ShowExtraCounters() {
    for (const auto& counter : extraCounters)
        if (engine::GameObject* o = counter.Get()) o->SetActive(true);
}

void BoardingManager::PlacePlayer(engine::Transform* at) {
    engine::Transform* root = playerTransforms.Get();
    if (!root || !at) return;
    engine::Tweens::Of(scene()).Move(*root, at->Position(), 0).SetEase(engine::Ease::Linear);
}

void BoardingManager::HidePointers() {
    if (WaypointMarker* marker = waypointMarker.Get()) {
        marker->SetEnabled(false);
        if (marker->markerPivot) marker->markerPivot->gameObject().SetActive(false);
    }
    if (ArrowPointer* arrow = arrowPointer.Get()) arrow->gameObject().SetActive(false);
}

void BoardingManager::SetCaption(const char* caption) {
    engine::Label* label = missionText.Get();
    // Compared first: the caption is set every frame and rarely changes.
    if (label && label->text != caption) label->SetText(caption);
}

// The starting banknotes are granted until they are picked up, not once per launch at the first
// mission: a restart there would hand them out again. A save with no count yet (nothing picked up,
// or kept from before the count) is granted them at the first mission only.
void BoardingManager::GrantStartingCash() {
    CashGenerationSystem* pile = startingCash.Get();
    if (!pile) return;
    pile->keepsNotes = false;
    engine::PrefsStore& prefs = scene().Prefs();
    const int32_t full = std::max(startingCashAmount, 0);
    int32_t left = 0;
    if (prefs.HasKey(PrefKeys::StartCashLeft))
        left = std::clamp(prefs.GetInt(PrefKeys::StartCashLeft, 0), 0, full);
    else if (!tutorialShown && curStateIndex <= 0)
        left = full;
    grantLeft = left;
    grantLandedSeen = pile->notesLanded;
    CashLedger::Of(scene()).StartingNotesLaid(left);
    pile->AddCashInStart(left);
}

// Counted as they land on the player, so a note in the air at a restart is laid out again.
void BoardingManager::CountStartingCash() {
    if (grantLeft <= 0) return;
    CashGenerationSystem* pile = startingCash.Get();
    if (!pile || pile->notesLanded == grantLandedSeen) return;
    const int64_t landed = pile->notesLanded - grantLandedSeen;
    grantLandedSeen = pile->notesLanded;
    grantLeft = static_cast<int32_t>(std::max<int64_t>(grantLeft - landed, 0));
    scene().Prefs().SetInt(PrefKeys::StartCashLeft, grantLeft);
}

void BoardingManager::Reached(BoardingState state) {
    curReached.push_back({state, scene().GetTime().time});
}

}  // namespace game
