#include "game/managers/dine_in_customer_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/scene_instance.h"
#include "game/managers/shop_events.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/dining_table_profile.h"

namespace game {

void DineInCustomerManager::Describe(engine::TypeBuilder<DineInCustomerManager>& t) {
    t.OnePerScene();
    t.Field("availableTables", &DineInCustomerManager::availableTables);
    t.Field("customerPrefab", &DineInCustomerManager::customerPrefab, engine::Required);
    t.Field("maxCustomersAtOnce", &DineInCustomerManager::maxCustomersAtOnce);
    t.Field("spawnPos", &DineInCustomerManager::spawnPos, engine::Required);
    t.Field("exitingPos", &DineInCustomerManager::exitingPos, engine::Required);
    t.Field("noSeatError", &DineInCustomerManager::noSeatError);
    t.Field("customerPlacingOffset", &DineInCustomerManager::customerPlacingOffset);
    t.Field("spawnDelay", &DineInCustomerManager::spawnDelay);
    t.Field("startXOffset", &DineInCustomerManager::startXOffset);
    t.Field("startZOffset", &DineInCustomerManager::startZOffset);
}

DineInCustomerManager* DineInCustomerManager::Instance(const engine::Scene& scene) {
    return SceneInstance<DineInCustomerManager>::Of(scene);
}

void DineInCustomerManager::Awake() {
    SceneInstance<DineInCustomerManager>::Publish(*this);
    startSystem = scene().Prefs().GetInt(PrefKeys::HasCounterDineIn, 0) != 0;
}

void DineInCustomerManager::OnEnable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Subscribe(this, &DineInCustomerManager::SpawnNextCustomer);
}

void DineInCustomerManager::OnDisable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Unsubscribe(this,
                                                               &DineInCustomerManager::SpawnNextCustomer);
}

void DineInCustomerManager::Start() {
    // Has to happen before the first spawn, or that customer would be sent to a zero offset
    // instead of the configured start.
    ResetSlots();
    if (noSeatError) noSeatError->SetActive(false);
}

void DineInCustomerManager::ResetSlots() {
    curZVal = startZOffset;
    reachingOffset = glm::vec3(startXOffset, 0, startZOffset);
}

// Places run towards negative z for a positive spacing: with startZOffset 2 and
// customerPlacingOffset 1.5 they lie at 2, 0.5 and -1. Only z changes.
void DineInCustomerManager::NextSlot() {
    curZVal -= customerPlacingOffset;
    reachingOffset.z = curZVal;
}

void DineInCustomerManager::LateUpdate() {
    // The signed 64-bit comparison makes a zero or negative maximum mean no timed customers. The
    // countdown also stands still while the queue is full.
    if (!startSystem || static_cast<int64_t>(customers.size()) >= maxCustomersAtOnce) return;
    // curTimer starts at 0, so the first customer comes without a wait. A delay of 2 seconds is
    // over once less than 0.1 is left, after roughly 1.9 seconds.
    if (curTimer < 0.1f) {
        curTimer = spawnDelay;
        SpawnCustomer();
    } else {
        curTimer -= FrameTime().deltaTime;
    }
}

void DineInCustomerManager::SpawnCustomer() {
    // A template that is no customer would leave a useless copy behind on every attempt.
    engine::GameObject* root = customerPrefab.Get();
    if (!root || !root->GetComponent<CustomerProfile>()) {
        if (!templateRefused)
            engine::Log::Error("customer template \"" + (root ? root->Name() : std::string("(none)")) +
                               "\" has no CustomerProfile; no customers will come");
        templateRefused = true;
        return;
    }
    engine::GameObject& made =
        scene().Instantiate(customerPrefab, spawnPos->Position(), spawnPos->Rotation());
    CustomerProfile* customer = made.GetComponent<CustomerProfile>();
    customers.emplace_back(customer);
    customer->SetReachingAndLeavingPos(reachingOffset, exitingPos);
    NextSlot();
}

void DineInCustomerManager::SpawnNextCustomer() {
    // Only a serve raises this, and a serve needs someone in the queue; an empty queue here has
    // nothing to seat.
    if (customers.empty()) return;
    engine::Ref<CustomerProfile> served = customers.front();
    customers.erase(customers.begin());
    engine::Transform* seat = nullptr;
    // List order is seating preference: the first table that offers a spot wins, and destroyed
    // tables are passed over.
    for (auto& table : availableTables) {
        if (!table) continue;
        if (engine::Transform* spot = table->CheckForSittingPosition()) {
            if (auto* point = spot->gameObject().GetComponent<SittingPoint>()) point->curCustomer = served;
            seat = spot;
            break;
        }
    }
    if (!seat) {
        engine::Log::Info("No Space");
        return;
    }
    if (served) served->SetTableTarget(*seat);
    // The cursor goes back to the front so that everyone still waiting moves up one place and the
    // newcomer lands directly behind them.
    ResetSlots();
    for (auto& customer : customers) {
        if (customer) customer->SetReachingAndLeavingPos(reachingOffset, exitingPos);
        NextSlot();
    }
    // The cap is not tested here because the serve has just freed a place: a queue of 4 drops to 3
    // and returns to 4. The timer is left as it is.
    SpawnCustomer();
}

bool DineInCustomerManager::IsPlaceAvailableAtTable() const {
    if (availableTables.empty()) return false;
    const DiningTableProfile* stopAt = nullptr;
    for (auto& table : availableTables) {
        if (!table) continue;
        stopAt = table.Get();
        if (table->AnySpotAvailable()) break;
    }
    // The loop ends at the first table with a free spot or, failing that, at the last live one, so
    // asking that table again gives the answer for the whole list. With no live table stopAt stays
    // null and the answer is false.
    return stopAt && stopAt->AnySpotAvailable();
}

void DineInCustomerManager::AddTableToTheCounter(DiningTableProfile& tableProfile) {
    availableTables.emplace_back(tableProfile);
}

void DineInCustomerManager::PlayAnger() {
    for (auto& c : customers)
        if (c) c->PlayRandomAngerParticles();
}

void DineInCustomerManager::StopAll() {
    for (auto& c : customers)
        if (c) c->StopAllAnim();
}

}  // namespace game
