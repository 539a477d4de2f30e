#pragma once
// The hired workers and their job board. Hiring copies the worker template to the next spawn
// point, up to maxWorkerAllowed, and stores the count so the same workers come back on the next
// launch. The board is the list of stations workers serve, in registration order; a worker asks
// it for the first free station of a kind, and the board claims that station for it.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/enumerators/counter_type.h"

namespace game {

class CounterHandlerProfile;
class WorkerSystem;

class WorkersManager : public engine::Component {
public:
    // The scene's worker roster, published when it wakes; nullptr when the scene has none.
    static WorkersManager* Instance(const engine::Scene& scene);

    std::vector<engine::Ref<CounterHandlerProfile>> allCounters;
    std::vector<engine::Ref<WorkerSystem>> curWorkers;
    engine::Prefab workerPrefab;
    int32_t maxWorkerAllowed = 0;
    // Worker k (0-based, in hiring order) starts at element k.
    std::vector<engine::Ref<engine::Transform>> spawnPositions;
    int32_t workersInTheScene = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Appends the entry unless it is already on the board.
    void AddNewCounter(CounterHandlerProfile& counterHandlerProfile);

    // Each returns the first free entry of its kind, already claimed, or nullptr. The three pick
    // finders offer a station only while its stack holds an item.
    CounterHandlerProfile* CheckForSoupMachine();
    CounterHandlerProfile* CheckForTrayPicking();
    CounterHandlerProfile* CheckForTrashOnSeats();
    CounterHandlerProfile* CheckForDineInCounter();
    CounterHandlerProfile* CheckForTrashThrowingArea();
    CounterHandlerProfile* CheckForDriveThruCounter();
    CounterHandlerProfile* CheckForSoupPackageThrowing();

    // Runs that workers have completed (a load or a drop that moved items), for the run report.
    long JobsDone() const;
    // Workers that hiring can still place: the smaller of maxWorkerAllowed and the spawn points.
    int32_t HireLimit() const;
    int32_t WorkerCount() const { return static_cast<int32_t>(curWorkers.size()); }
    // What workers walk at and carry now, hired or still to come, and after the next upgrade of
    // each: the numbers the upgrades apply.
    float WorkerSpeed() const;
    float WorkerSpeedAfterUpgrade() const;
    int32_t WorkerCapacity() const;
    int32_t WorkerCapacityAfterUpgrade() const;

    static void Describe(engine::TypeBuilder<WorkersManager>& t);

private:
    void AddWorker();
    // `comingBack`: a worker of the saved shop, whose hands hold again what the save says; a new
    // hire starts empty-handed.
    bool SpawnWorker(bool comingBack);
    CounterHandlerProfile* FindCounter(CounterType type, bool needsItems);
    int LiveWorkers() const;
    // A worker upgrade bought before anyone is hired is stored for the workers to come.
    void StoreWorkerSpeedUpgrade();
    void StoreWorkerLimitUpgrade();
};

}  // namespace game
