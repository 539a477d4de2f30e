#pragma once
// The stack a carrier (the player, or a worker with isForAI) holds in front of it: one kind of
// item at a time, up to a capacity that upgrades raise. At a station it loads items from the
// station's stack, or drops its own onto it, one item per step, coroutineDelay apart, for as long
// as the carrier stays at the station (the station stack counts it among its carriers present).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/ik_solver.h"
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"
#include "game/enumerators/player_contents.h"
#include "game/managers/audio_manager.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/worker/worker_hand_back.h"

namespace engine {
class Label;
}

namespace game {

class StackingSystem : public engine::Component {
public:
    // The kind of the carried items; None exactly while the stack is empty.
    PlayerContents playerContents = PlayerContents::None;
    bool isForAI = false;
    // Told when a run ends; when the scene leaves it empty, the one on this object is used.
    engine::Ref<WorkerHandBack> workerSystem;
    // On exactly while the stack holds items.
    engine::Ref<engine::IkSolver> ik;
    engine::Ref<engine::Transform> stackingPos;
    engine::Ref<engine::GameObject> maxText;
    std::vector<engine::Ref<engine::GameObject>> stackedItems;
    int32_t capacity = 0;
    int32_t incrementAmount = 0;
    float offsetForPackage = 0;
    float forwardOffsetForTray = 0;
    float offset = 0;
    float tweenDelay = 0;
    float coroutineDelay = 0;
    engine::Ref<AudioManager> audioManager;
    float curOffsetVal = 0;
    bool hasPlayedAudio = false;
    // Items drawn at most (0: all); the rest are counted on countBadge, a world label under
    // stackingPos that the stack places over its drawn tower (TowerDisplay).
    int32_t maxDrawnItems = 0;
    engine::Ref<engine::Label> countBadge;
    // The stations of the loading runs going now, one entry a run.
    std::vector<engine::Ref<StackingHandler>> loadingFrom;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Start a loading or dropping run at a station stack; the first step runs inside the call.
    void StartStacking(StackingHandler& stackingHandler);
    void StartDropping(StackingHandler& stackingHandler);
    int32_t GetStackedItemsCount() const { return static_cast<int32_t>(stackedItems.size()); }
    // A loading run of this stack is going at that station.
    bool IsLoadingFrom(const StackingHandler& stackingHandler) const;

    // A worker's hands are kept under `number` (its hiring order); `restore` lays again what the
    // save says they held (a worker coming back at a launch), or else they start empty and the
    // save is told so (a new hire). Called before the worker's first frame.
    void KeepHandsAs(int32_t number, bool restore);

    void IncrementCapacityPlayer();
    // The capacity the next capacity upgrade gives.
    int32_t CapacityAfterUpgrade() const;
    void IncrementCapacityWorker();

    static void Describe(engine::TypeBuilder<StackingSystem>& t);

private:
    engine::Routine StackingCoroutine(engine::Ref<StackingHandler> stackingHandler);
    engine::Routine DroppingCoroutine(engine::Ref<StackingHandler> stackingHandler);

    void LoadingEnded(const engine::Ref<StackingHandler>& stackingHandler);
    float StepHeight(PlayerContents kind) const;
    engine::Transform& StackPoint();
    void HandBackToWorker();
    void PlayPickOnce();
    void Pulse();
    void RaiseCapacity(bool forWorkers);
    void ShowCount();
    // The carried stack is kept in the save (kind and count) and laid again at the next launch,
    // never above its capacity (dirty trays have none): the player's always, a worker's once its
    // manager says under which number (KeepHandsAs). The player's carried trays are laid only
    // from a save that keeps trays (an older one gets them back from the sink).
    void SaveCarried();
    void RestoreCarried();
    void LayCarried(PlayerContents kind, int32_t count);

    std::string carriedKindKey;
    std::string carriedCountKey;
    int32_t carriedKindSaved = 0;
    int32_t carriedCountSaved = 0;
    int32_t workerNumber = -1;  // a worker's hands are kept under this number (-1: not kept)
    bool restoresWorkerHands = false;
    bool traysKept = false;        // the save held TraysLaid when the shop woke
    bool carriedRestored = false;  // nothing is written before the save has been read
};

}  // namespace game
