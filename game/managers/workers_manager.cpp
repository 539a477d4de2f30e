#include "game/managers/workers_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/scene_instance.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"

namespace game {

namespace {
constexpr std::string_view kLimitKey = "Limit";
}  // namespace

void WorkersManager::Describe(engine::TypeBuilder<WorkersManager>& t) {
    // The workers find the manager through Instance; a second one would take it over.
    t.OnePerScene();
    t.Field("workerPrefab", &WorkersManager::workerPrefab, engine::Required);
    t.Field("maxWorkerAllowed", &WorkersManager::maxWorkerAllowed);
    t.Field("spawnPositions", &WorkersManager::spawnPositions);
}

WorkersManager* WorkersManager::Instance(const engine::Scene& scene) {
    return SceneInstance<WorkersManager>::Of(scene);
}

void WorkersManager::Awake() {
    SceneInstance<WorkersManager>::Publish(*this);
    workersInTheScene = scene().Prefs().GetInt(PrefKeys::WorkersCount, 0);
    if (static_cast<int64_t>(spawnPositions.size()) < maxWorkerAllowed) {
        engine::Log::Error(gameObject().Path() + ": WorkersManager has " +
                           std::to_string(spawnPositions.size()) + " spawnPositions for maxWorkerAllowed " +
                           std::to_string(maxWorkerAllowed) + "; hiring stops at " +
                           std::to_string(spawnPositions.size()) + " workers");
    }
}

void WorkersManager::OnEnable() {
    ShopEvents::Of(scene()).OnAddWorker.Subscribe(this, &WorkersManager::AddWorker);
    ShopEvents::Of(scene()).OnIncrementSpeedWorker.Subscribe(this, &WorkersManager::StoreWorkerSpeedUpgrade);
    ShopEvents::Of(scene()).OnIncrementLimitWorker.Subscribe(this, &WorkersManager::StoreWorkerLimitUpgrade);
}

void WorkersManager::OnDisable() {
    ShopEvents::Of(scene()).OnAddWorker.Unsubscribe(this, &WorkersManager::AddWorker);
    ShopEvents::Of(scene()).OnIncrementSpeedWorker.Unsubscribe(this,
                                                               &WorkersManager::StoreWorkerSpeedUpgrade);
    ShopEvents::Of(scene()).OnIncrementLimitWorker.Unsubscribe(this,
                                                               &WorkersManager::StoreWorkerLimitUpgrade);
}

void WorkersManager::Start() {
    // The stored count is written only by hiring, so it fits; a hand-edited one may not, and
    // then only the workers that have a spawn point and fit the limit come back.
    int32_t wanted = std::max<int32_t>(workersInTheScene, 0);
    if (wanted > HireLimit()) {
        engine::Log::Warning(gameObject().Path() + ": \"WorkersCount\" is " +
                             std::to_string(workersInTheScene) + " but only " + std::to_string(HireLimit()) +
                             " workers fit; the rest are not re-created");
        wanted = HireLimit();
    }
    for (int32_t i = 0; i < wanted; ++i)
        if (!SpawnWorker(true)) break;
}

// The smaller of the allowed number and the spawn points, never below zero: 5 allowed with 3
// points gives 3, and -1 allowed gives 0.
int32_t WorkersManager::HireLimit() const {
    return std::max<int32_t>(
        0, std::min<int32_t>(maxWorkerAllowed, static_cast<int32_t>(spawnPositions.size())));
}

void WorkersManager::AddWorker() {
    auto n = static_cast<int32_t>(curWorkers.size());
    if (n >= maxWorkerAllowed) return;
    if (n >= HireLimit()) {
        engine::Log::Error(gameObject().Path() + ": WorkersManager has no spawn point for worker " +
                           std::to_string(n + 1) + "; nobody is hired");
        return;
    }
    if (SpawnWorker(false))
        scene().Prefs().SetInt(PrefKeys::WorkersCount, static_cast<int32_t>(curWorkers.size()));
}

bool WorkersManager::SpawnWorker(bool comingBack) {
    engine::Transform* at = spawnPositions[curWorkers.size()].Get();
    if (!at) {
        engine::Log::Error(gameObject().Path() + ": WorkersManager spawn point " +
                           std::to_string(curWorkers.size()) + " no longer exists; nobody is hired");
        return false;
    }
    engine::GameObject& made = scene().Instantiate(workerPrefab, at->Position(), at->Rotation());
    WorkerSystem* worker = made.GetComponent<WorkerSystem>();
    if (!worker) {
        engine::Log::Error(gameObject().Path() + ": worker template \"" + made.Name() +
                           "\" has no WorkerSystem");
        scene().Destroy(made);
        return false;
    }
    if (auto* hands = made.GetComponent<StackingSystem>())
        hands->KeepHandsAs(static_cast<int32_t>(curWorkers.size()), comingBack);
    curWorkers.emplace_back(worker);
    return true;
}

void WorkersManager::AddNewCounter(CounterHandlerProfile& counterHandlerProfile) {
    engine::Ref<CounterHandlerProfile> entry(counterHandlerProfile);
    // A counter that registers again keeps its single entry and its position, which matters
    // because FindCounter prefers earlier entries.
    if (std::find(allCounters.begin(), allCounters.end(), entry) != allCounters.end()) return;
    allCounters.push_back(entry);
}

CounterHandlerProfile* WorkersManager::FindCounter(CounterType type, bool needsItems) {
    CounterHandlerProfile* found = nullptr;
    for (auto& ref : allCounters) {
        CounterHandlerProfile* entry = ref.Get();
        // A station that was destroyed or switched off is never offered.
        if (!entry || entry->counterType != type || !entry->IsActiveAndEnabled()) continue;
        if (needsItems && (!entry->stackingHandler || entry->stackingHandler->IsEmpty())) continue;
        if (!entry->isMarkedByAi) {
            found = entry;
            break;
        }
    }
    // A held station is wanted only while a request for its kind goes unanswered: one that
    // another station has answered, now or since, asks nothing of the workers holding them.
    for (auto& ref : allCounters) {
        CounterHandlerProfile* entry = ref.Get();
        if (entry == found) break;
        if (!entry || entry->counterType != type || !entry->IsActiveAndEnabled() || !entry->isMarkedByAi)
            continue;
        if (needsItems && (!entry->stackingHandler || entry->stackingHandler->IsEmpty())) continue;
        entry->isWanted = found == nullptr;
    }
    if (!found) return nullptr;
    found->isMarkedByAi = true;
    found->isWanted = false;
    return found;
}

CounterHandlerProfile* WorkersManager::CheckForSoupMachine() {
    // Bread is fetched only while a counter has room for it: a worker holding bread has nowhere
    // else to put it, and workers all waiting with full hands would leave the tables uncleared.
    bool anyCounter = false;
    bool room = false;
    for (auto& ref : allCounters) {
        const CounterHandlerProfile* entry = ref.Get();
        if (!entry || entry->counterType != CounterType::DineInCounter || !entry->IsActiveAndEnabled())
            continue;
        anyCounter = true;
        room = room || !entry->IsStocked();
    }
    // Only counters that are all stocked hold bread back. With no active dine-in counter at all,
    // the search goes ahead.
    if (anyCounter && !room) return nullptr;
    return FindCounter(CounterType::BreadCounter, true);
}
CounterHandlerProfile* WorkersManager::CheckForTrayPicking() {
    return FindCounter(CounterType::TrayCounter, true);
}
CounterHandlerProfile* WorkersManager::CheckForTrashOnSeats() {
    return FindCounter(CounterType::SeatingCounter, true);
}
CounterHandlerProfile* WorkersManager::CheckForDineInCounter() {
    // Stations where things are put down are asked for without the item test, since an empty one
    // is just as good a target.
    return FindCounter(CounterType::DineInCounter, false);
}
CounterHandlerProfile* WorkersManager::CheckForTrashThrowingArea() {
    return FindCounter(CounterType::DirtyCounter, false);
}
CounterHandlerProfile* WorkersManager::CheckForDriveThruCounter() {
    return FindCounter(CounterType::DriveThurCounter, false);
}
CounterHandlerProfile* WorkersManager::CheckForSoupPackageThrowing() {
    return FindCounter(CounterType::SoupPackageDroppingCounter, false);
}

// Destroyed workers are skipped, so their jobs drop out of the total and it can fall.
long WorkersManager::JobsDone() const {
    long total = 0;
    for (auto& worker : curWorkers)
        if (worker) total += worker->jobsDone;
    return total;
}

int WorkersManager::LiveWorkers() const {
    return static_cast<int>(std::count_if(curWorkers.begin(), curWorkers.end(),
                                          [](const auto& w) { return w && w->IsActiveAndEnabled(); }));
}

namespace {
template <class T>
const T* FirstLive(const std::vector<engine::Ref<WorkerSystem>>& workers) {
    for (const auto& w : workers)
        if (w && w->IsActiveAndEnabled())
            if (const T* found = w->gameObject().GetComponent<T>()) return found;
    return nullptr;
}
}  // namespace

float WorkersManager::WorkerSpeed() const {
    if (const WorkerSystem* live = FirstLive<WorkerSystem>(curWorkers)) return live->moveSpeed;
    const WorkerSystem* model = workerPrefab ? workerPrefab.Get()->GetComponent<WorkerSystem>() : nullptr;
    if (!model) return 0;
    // The first hire refuses an unusable stored speed; the upgrade builds on what it will walk at.
    const float stored = scene().Prefs().GetFloat(PrefKeys::WorkerSpeed, model->moveSpeed);
    return WorkerSystem::IsUsableSpeed(stored) ? stored : model->moveSpeed;
}

float WorkersManager::WorkerSpeedAfterUpgrade() const {
    const WorkerSystem* model = FirstLive<WorkerSystem>(curWorkers);
    if (!model && workerPrefab) model = workerPrefab.Get()->GetComponent<WorkerSystem>();
    return WorkerSpeed() + (model ? model->speedIncrement : 0.0f);
}

int32_t WorkersManager::WorkerCapacity() const {
    if (const StackingSystem* live = FirstLive<StackingSystem>(curWorkers)) return live->capacity;
    const StackingSystem* model = workerPrefab ? workerPrefab.Get()->GetComponent<StackingSystem>() : nullptr;
    if (!model) return 0;
    return scene().Prefs().GetInt(PrefKeys::Key(kLimitKey, true), model->capacity);
}

int32_t WorkersManager::WorkerCapacityAfterUpgrade() const {
    const StackingSystem* model = FirstLive<StackingSystem>(curWorkers);
    if (!model && workerPrefab) model = workerPrefab.Get()->GetComponent<StackingSystem>();
    const int64_t raised = static_cast<int64_t>(WorkerCapacity()) + (model ? model->incrementAmount : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(raised, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void WorkersManager::StoreWorkerSpeedUpgrade() {
    if (LiveWorkers() > 0) return;  // the workers apply it and store it themselves
    if (!workerPrefab || !workerPrefab.Get()->GetComponent<WorkerSystem>()) return;
    scene().Prefs().SetFloat(PrefKeys::WorkerSpeed, WorkerSpeedAfterUpgrade());
}

void WorkersManager::StoreWorkerLimitUpgrade() {
    if (LiveWorkers() > 0) return;
    if (!workerPrefab || !workerPrefab.Get()->GetComponent<StackingSystem>()) return;
    scene().Prefs().SetInt(PrefKeys::Key(kLimitKey, true), WorkerCapacityAfterUpgrade());
}

}  // namespace game
