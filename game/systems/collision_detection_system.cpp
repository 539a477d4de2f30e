#include "game/systems/collision_detection_system.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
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

size_t CollisionDetectionSystem::StationsOf(engine::GameObject& object, Stations& out) {
    found.clear();
    object.GetComponents(found);
    size_t n = 0;
    // In their order, the first of a kind when an object holds two: few enough to sort in place.
    for (CarrierStation* station : found) {
        if (n == out.size()) break;
        size_t at = n++;
        for (; at > 0 && out[at - 1]->CarrierOrder() > station->CarrierOrder(); --at) out[at] = out[at - 1];
        out[at] = station;
    }
    return n;
}

void CollisionDetectionSystem::OnTriggerEnter(engine::Collider& other) {
    if (!playerStackingSystem) return;
    StackingSystem& carrier = *playerStackingSystem;
    Stations stations{};
    const size_t n = StationsOf(other.gameObject(), stations);
    for (size_t i = 0; i < n; ++i)
        if (!stations[i]->OnCarrierEnter(*this, carrier)) return;
}

void CollisionDetectionSystem::OnTriggerExit(engine::Collider& other) {
    if (!playerStackingSystem) return;
    // Only this carrier leaves: the runs of other carriers still at the station go on.
    StackingSystem& carrier = *playerStackingSystem;
    Stations stations{};
    const size_t n = StationsOf(other.gameObject(), stations);
    for (size_t i = 0; i < n; ++i) stations[i]->OnCarrierExit(*this, carrier);
}

void CollisionDetectionSystem::StandOnSeat(SittingPoint& seat) {
    if (std::find(seatsHere.begin(), seatsHere.end(), &seat) == seatsHere.end()) seatsHere.emplace_back(seat);
}

void CollisionDetectionSystem::LeaveSeat(SittingPoint& seat) {
    std::erase(seatsHere, engine::Ref<SittingPoint>(seat));
}

void CollisionDetectionSystem::ServeDineIn(ReceptionProfile& counter) {
    StartRoutine("DroppingCoroutineDineIn", DroppingCoroutineDineIn(counter.foodStack, counter.trayStack,
                                                                    engine::Ref<ReceptionProfile>(counter)));
}

void CollisionDetectionSystem::ServeCars(ReceptionProfile& counter) {
    StartRoutine("DroppingCoroutineDriveThru",
                 DroppingCoroutineDriveThru(counter.foodStack, engine::Ref<ReceptionProfile>(counter)));
}

// Does nothing for the player or for a station without a CounterHandlerProfile; in both cases the
// collider stays enabled. A helper with no known worker falls back to the general Release, which
// names none.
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
