#include "game/systems/collision_detection_system.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/drive_thru_counter_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void CollisionDetectionSystem::Describe(engine::TypeBuilder<CollisionDetectionSystem>& t) {
    // Hears the stations only through a trigger volume of its own object.
    t.Requires<engine::Collider>();
    t.Field("isForHelper", &CollisionDetectionSystem::isForHelper);
    t.Field("playerStackingSystem", &CollisionDetectionSystem::playerStackingSystem, engine::Required);
}

void CollisionDetectionSystem::Start() {
    dineInCustomerManager = DineInCustomerManager::Instance(scene());
    if (isForHelper) col = GetComponent<engine::Collider>();
    seatsHere.reserve(4);
}

void CollisionDetectionSystem::Update() {
    if (seatsHere.empty()) return;
    // A worker's trigger switched off hears no more leaving: it stands on no seat then.
    if ((col && !col->IsEnabled()) || !playerStackingSystem) {
        seatsHere.clear();
        return;
    }
    StackingSystem& carrier = *playerStackingSystem;
    if (carrier.playerContents == PlayerContents::Tray || carrier.playerContents == PlayerContents::Food)
        return;
    for (size_t i = 0; i < seatsHere.size(); ++i) {
        SittingPoint* seat = seatsHere[i].Get();
        StackingHandler* stack = seat ? seat->stackingHandler.Get() : nullptr;
        if (!stack || stack->IsEmpty() || carrier.IsLoadingFrom(*stack)) continue;
        CollectAtSeat(*seat, carrier);
    }
}

void CollisionDetectionSystem::CollectAtSeat(SittingPoint& seat, StackingSystem& carrier) {
    seat.ClearTheSpot();
    seat.stackingHandler->CarrierEntered(carrier);
    carrier.StartStacking(*seat.stackingHandler);
}

void CollisionDetectionSystem::OnTriggerEnter(engine::Collider& other) {
    if (!playerStackingSystem) return;
    StackingSystem& carrier = *playerStackingSystem;
    engine::GameObject& station = other.gameObject();

    if (auto* dish = station.GetComponent<DishCounter>(); dish && dish->stack) {
        dish->stack->CarrierEntered(carrier);
        if (dish->toDrop)
            carrier.StartDropping(*dish->stack);
        else
            carrier.StartStacking(*dish->stack);
    }
    if (auto* machine = station.GetComponent<SoupMachineProfile>(); machine && machine->stackingHandler) {
        machine->stackingHandler->CarrierEntered(carrier);
        carrier.StartStacking(*machine->stackingHandler);
    }
    if (auto* counter = station.GetComponent<DineInCounterProfile>()) {
        if (carrier.playerContents == PlayerContents::Tray && counter->stackingHandlerTray) {
            counter->stackingHandlerTray->CarrierEntered(carrier);
            carrier.StartDropping(*counter->stackingHandlerTray);
        }
        // Read again: the tray run above may already have changed what the carrier holds.
        if (carrier.playerContents == PlayerContents::Food && counter->stackingHandlerFood) {
            counter->stackingHandlerFood->CarrierEntered(carrier);
            carrier.StartDropping(*counter->stackingHandlerFood);
        }
    }
    if (auto* window = station.GetComponent<DriveThruCounterProfile>(); window && window->stackingHandler) {
        if (carrier.playerContents == PlayerContents::Food) {
            window->stackingHandler->CarrierEntered(carrier);
            carrier.StartDropping(*window->stackingHandler);
        }
    }
    if (auto* trash = station.GetComponent<TrashAreaProfile>(); trash && trash->stackingHandler) {
        trash->stackingHandler->CarrierEntered(carrier);
        carrier.StartDropping(*trash->stackingHandler);
    }
    if (auto* seat = station.GetComponent<SittingPoint>(); seat && seat->stackingHandler) {
        if (std::find(seatsHere.begin(), seatsHere.end(), seat) == seatsHere.end())
            seatsHere.emplace_back(*seat);
        // A seat ends this entry's tests whatever happens: an empty seat, or hands full of food
        // or clean trays, leave it booked.
        if (seat->stackingHandler->soupsMade.empty() || carrier.playerContents == PlayerContents::Tray ||
            carrier.playerContents == PlayerContents::Food)
            return;
        CollectAtSeat(*seat, carrier);
    }
    if (auto* reception = station.GetComponent<ReceptionProfile>();
        reception && reception->receptionType == ReceptionType::DriveThru) {
        if (reception->hasAHelper || !reception->foodStack) return;
        reception->foodStack->CarrierEntered(carrier);
        StartRoutine(
            "DroppingCoroutineDriveThru",
            DroppingCoroutineDriveThru(reception->foodStack, engine::Ref<ReceptionProfile>(reception)));
    } else if (reception) {
        if (reception->hasAHelper || !reception->foodStack || !reception->trayStack) return;
        reception->foodStack->CarrierEntered(carrier);
        reception->trayStack->CarrierEntered(carrier);
        StartRoutine("DroppingCoroutineDineIn",
                     DroppingCoroutineDineIn(reception->foodStack, reception->trayStack,
                                             engine::Ref<ReceptionProfile>(reception)));
    }
}

void CollisionDetectionSystem::OnTriggerExit(engine::Collider& other) {
    if (!playerStackingSystem) return;
    // Only this carrier leaves: the runs of other carriers still at the station go on.
    StackingSystem& carrier = *playerStackingSystem;
    engine::GameObject& station = other.gameObject();
    if (auto* dish = station.GetComponent<DishCounter>()) {
        Release(station);
        if (dish->stack) dish->stack->CarrierLeft(carrier);
    }
    if (auto* machine = station.GetComponent<SoupMachineProfile>()) {
        Release(station);
        if (machine->stackingHandler) machine->stackingHandler->CarrierLeft(carrier);
    }
    if (auto* counter = station.GetComponent<DineInCounterProfile>()) {
        Release(station);
        // This carrier stays at the tray stack: its tray drop in progress runs on until its hands
        // are empty.
        if (counter->stackingHandlerFood) counter->stackingHandlerFood->CarrierLeft(carrier);
    }
    if (auto* window = station.GetComponent<DriveThruCounterProfile>(); window && window->stackingHandler) {
        window->stackingHandler->CarrierLeft(carrier);
    }
    if (auto* trash = station.GetComponent<TrashAreaProfile>()) {
        Release(station);
        if (trash->stackingHandler) trash->stackingHandler->CarrierLeft(carrier);
    }
    if (auto* reception = station.GetComponent<ReceptionProfile>(); reception && reception->foodStack)
        reception->foodStack->CarrierLeft(carrier);
    if (auto* seat = station.GetComponent<SittingPoint>()) {
        std::erase(seatsHere, engine::Ref<SittingPoint>(*seat));
        Release(station);
        if (seat->stackingHandler) seat->stackingHandler->CarrierLeft(carrier);
    }
}

void CollisionDetectionSystem::Release(engine::GameObject& station) {
    if (!isForHelper) return;
    auto* entry = station.GetComponent<CounterHandlerProfile>();
    if (!entry) return;
    // Only this worker's own claim ends: another worker may be at work on the same station.
    WorkerHandBack* worker = playerStackingSystem ? playerStackingSystem->workerSystem.Get() : nullptr;
    if (worker)
        entry->ReleaseBy(*worker);
    else
        entry->Release();
    if (!col) col = GetComponent<engine::Collider>();
    if (col) col->SetEnabled(false);
}

engine::Routine CollisionDetectionSystem::DroppingCoroutineDineIn(engine::Ref<StackingHandler> food,
                                                                  engine::Ref<StackingHandler> tray,
                                                                  engine::Ref<ReceptionProfile> counter) {
    for (;;) {
        // A cashier hired while the player stands here takes over: the two never serve at one
        // counter.
        StackingSystem* carrier = playerStackingSystem.Get();
        if (!food || !tray || !counter || !carrier || !food->IsCarrierPresent(*carrier) ||
            counter->hasAHelper)
            co_return;
        if (!counter->cashGenerationSystem) co_return;
        // An empty counter does not end the visit: bread or trays dropped meanwhile (by this
        // carrier at the drop counter beside it, or by a worker) are served without stepping off
        // and on again.
        counter->ServeStep(*food, *tray, *counter->cashGenerationSystem);
        co_await engine::Wait(0.05f);
    }
}

// Like the dine-in loop this one outlasts an empty stack: the carrier's own drop run fills it
// during the visit, and cars keep arriving while the player stands at the window.
engine::Routine CollisionDetectionSystem::DroppingCoroutineDriveThru(engine::Ref<StackingHandler> food,
                                                                     engine::Ref<ReceptionProfile> counter) {
    for (;;) {
        StackingSystem* carrier = playerStackingSystem.Get();
        if (!food || !counter || !carrier || !food->IsCarrierPresent(*carrier) || counter->hasAHelper)
            co_return;
        if (counter->cashGenerationSystem) counter->ServeCarStep(*food, *counter->cashGenerationSystem);
        co_await engine::Wait(0.05f);
    }
}

}  // namespace game
