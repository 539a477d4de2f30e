#pragma once
// One hired worker: a navigation agent that runs the carry-and-drop loop on its own. Waiting, it
// asks the job board for a station of the kind it needs (a pick job when empty-handed, the
// dine-in counter when carrying bread or trays, the sink's drop area with dirty trays), walks to
// the station's stand point with its trigger off and switches the trigger on at arrival; its
// carry stack and hand-off trigger then move the items as they do for the player, and the
// carry stack hands it back to waiting when the run ends.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/describe.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/enumerators/worker_state.h"
#include "game/systems/worker/worker_hand_back.h"

namespace engine {
class Collider;
class NavAgent;
class Transform;
}  // namespace engine

namespace game {

class CounterHandlerProfile;
class StackingSystem;
class WorkersManager;

class WorkerSystem : public WorkerHandBack {
public:
    static constexpr int Move = engine::Animator::StringToHash("MoveBlend");
    // The fastest stored speed a worker takes up; beyond it, or below zero, the save was edited.
    static constexpr float kMaxSpeed = 1000.0f;
    static bool IsUsableSpeed(float speed) { return speed >= 0.0f && speed <= kMaxSpeed; }
    // How far a stand point must be from every other body (worker or baker) to count as free:
    // the figure across its arms, and a little air.
    static constexpr float kStandApart = 1.0f;

    WorkerState curState = WorkerState::Waiting;
    // Repeating a value makes it more likely.
    std::vector<WorkerState> statesWhenNoContents;
    // Only DroppingOnDineInCounter leads to a delivery; any other value skips that frame.
    std::vector<WorkerState> statesWhenFood;
    engine::Ref<engine::Animator> workerAnim;
    engine::Ref<engine::NavAgent> agentSettings;
    // The stand point walked to: the job's pivotPos, or one of its standPoints when that is taken.
    engine::Ref<engine::Transform> targetPos;
    engine::Ref<CounterHandlerProfile> curCounterToHandle;
    engine::Ref<engine::Collider> workerCol;
    float moveSpeed = 0;  // units per second
    float accuracy = 0;   // arrival radius, in three dimensions
    float speedIncrement = 0;
    engine::Ref<engine::GameObject> idleVfx;
    engine::Ref<WorkersManager> workersManager;
    engine::Ref<StackingSystem> stackingSystem;

    // The station this worker claimed before its current job, until it has walked out of it.
    engine::Ref<CounterHandlerProfile> lastCounter;
    // Loading and dropping runs that moved items.
    long jobsDone = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Stop and wait: keeps the claim, the current entry and the trigger as they are.
    void SetStateToDefault() override;
    void CheckForState(WorkerState newState);
    // Whether this worker is on its way to the station or at it: its job, or the one it is still
    // walking out of. A claim held on any other station serves nobody.
    bool Works(const CounterHandlerProfile& entry) const;

    static void Describe(engine::TypeBuilder<WorkerSystem>& t);

private:
    void IncrementWorkerSpeed();

    void WaitingStep();
    void EmptyHandsSearch();
    void FullLoadSearch();
    void DirtyTraySearch();
    void Claim(CounterHandlerProfile& entry, WorkerState state);
    void MovingStep();
    // The first of the job's stand points that no other body stands on or walks to; when all are
    // taken, the one with the most room.
    engine::Transform* ChooseStandPoint(const CounterHandlerProfile& entry) const;
    float RoomAt(glm::vec3 point) const;
    void GiveUpJob();
    void StopAndWait();
    void ReleaseKeptClaimIfWanted();
    bool CarryRunGoing() const;
    void SetMoveBlend(float value);
    void SetTrigger(bool on);

    void GoHome();
    void WalkHomeStep();

    // Where the worker was hired: it goes back there when it gives a station up to another.
    glm::vec3 homePos{0};
    // The baker, whom workers keep clear of at a station like one another.
    engine::Ref<engine::Transform> baker;
    bool isGoingHome = false;
    int jobStartItems = 0;
    // Nearest the worker has come to its target on this walk, and the seconds since it last came
    // nearer: a walk blocked for good (a crowd in the way) is given up.
    float bestDistance = 0;
    float noProgressTime = 0;
    // Seconds at the station with no loading or dropping run going.
    float stalledTime = 0;
    // Seconds spent waiting on the current claim.
    float keptClaimTime = 0;
};

}  // namespace game
