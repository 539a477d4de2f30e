#include "game/systems/worker/worker_system.h"

#include <algorithm>
#include <cstdio>
#include <glm/geometric.hpp>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/field_rules.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/shop_events.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"

namespace game {

namespace {
// Arrived at a station with no loading or dropping run going for this long (a run needs up to
// two physics steps to start, and waits between its steps count as going): the run was cut
// short, by another carrier leaving the station, so the worker takes the job up afresh.
constexpr float kStalledSeconds = 0.25f;
// A waiting worker keeps the claim on the station it stands at, unless another worker has asked
// for that station and this one has found nothing else to do for this long. Without it two
// workers can wait on each other's stations for good.
constexpr float kKeptClaimSeconds = 2.0f;
// A walk that has not come this much nearer its target for kNoProgressSeconds is blocked.
constexpr float kProgressMetres = 0.1f;
constexpr float kNoProgressSeconds = 5.0f;

bool IsPickState(WorkerState state) {
    return state == WorkerState::PickingBread || state == WorkerState::PickingTray ||
           state == WorkerState::PickingDirtyTray;
}
}  // namespace

void WorkerSystem::Describe(engine::TypeBuilder<WorkerSystem>& t) {
    // Two on one object would steer the same agent to two jobs.
    t.OnePerObject();
    // The agent walks this object: arrival and progress are read from its own position.
    t.Requires<engine::NavAgent>();
    // Switched on at a station so the station hears the worker; without it no job ever loads.
    t.Requires<engine::Collider>();
    // What the worker carries decides its next job; without it the worker never takes one.
    t.Requires<StackingSystem>();
    t.Field("statesWhenNoContents", &WorkerSystem::statesWhenNoContents, engine::Required);
    t.Field("statesWhenFood", &WorkerSystem::statesWhenFood, engine::Required);
    t.Field("workerAnim", &WorkerSystem::workerAnim);
    t.Field("agentSettings", &WorkerSystem::agentSettings, engine::Required);
    t.Field("moveSpeed", &WorkerSystem::moveSpeed, engine::Required, &engine::Positive<float>);
    t.Field("accuracy", &WorkerSystem::accuracy);
    t.Field("speedIncrement", &WorkerSystem::speedIncrement);
    t.Field("idleVfx", &WorkerSystem::idleVfx);
}

void WorkerSystem::Awake() {
    const float stored = scene().Prefs().GetFloat(PrefKeys::WorkerSpeed, moveSpeed);
    // An edited save can hold any number; the crowd cannot step a worker at a huge speed, and its
    // agent refuses a negative one while the worker keeps it: either leaves it unable to work.
    if (!IsUsableSpeed(stored)) {
        char text[200];
        std::snprintf(
            text, sizeof text,
            ": save key \"%s\" holds the speed %g, outside 0 to %g units a second; using the scene's %g",
            PrefKeys::WorkerSpeed.data(), static_cast<double>(stored), static_cast<double>(kMaxSpeed),
            static_cast<double>(moveSpeed));
        engine::Log::Error(gameObject().Path() + text);
        return;
    }
    moveSpeed = stored;
}

void WorkerSystem::Start() {
    workerCol = GetComponent<engine::Collider>();
    stackingSystem = GetComponent<StackingSystem>();
    workersManager = WorkersManager::Instance(scene());
    curState = WorkerState::Waiting;
    if (agentSettings) agentSettings->SetSpeed(moveSpeed);
    SetTrigger(false);
    homePos = transform().Position();
    if (const PlayerMovement* player = scene().FindObjectOfType<PlayerMovement>())
        baker = &player->transform();
    if (statesWhenNoContents.empty() || statesWhenFood.empty())
        engine::Log::Error(gameObject().Path() +
                           ": WorkerSystem needs at least one state in statesWhenNoContents and in "
                           "statesWhenFood; with none it never takes that kind of job");
}

void WorkerSystem::OnEnable() {
    ShopEvents::Of(scene()).OnIncrementSpeedWorker.Subscribe(this, &WorkerSystem::IncrementWorkerSpeed);
}

void WorkerSystem::OnDisable() {
    ShopEvents::Of(scene()).OnIncrementSpeedWorker.Unsubscribe(this, &WorkerSystem::IncrementWorkerSpeed);
    // A worker that is switched off serves nobody: its claims must not outlive it.
    if (curCounterToHandle) curCounterToHandle->ReleaseBy(*this);
    if (lastCounter) lastCounter->ReleaseBy(*this);
    curCounterToHandle.Reset();
    lastCounter.Reset();
}

void WorkerSystem::LateUpdate() {
    if (curState == WorkerState::Waiting)
        WaitingStep();
    else
        MovingStep();
    // After the step, so the effect matches the state the frame ends with. A worker walking
    // home has given its station up to another and is on its way, not idle.
    if (idleVfx) idleVfx->SetActive(curState == WorkerState::Waiting && !isGoingHome);
}

void WorkerSystem::SetStateToDefault() {
    StopAndWait();
}

void WorkerSystem::StopAndWait() {
    // A search that finds nothing on the way home does not stop the walk.
    if (isGoingHome && curState == WorkerState::Waiting) return;
    // A job that moved items ends one run of work, however it ends.
    if (curState != WorkerState::Waiting && stackingSystem &&
        stackingSystem->GetStackedItemsCount() != jobStartItems)
        ++jobsDone;
    if (curState != WorkerState::Waiting) keptClaimTime = 0;
    SetMoveBlend(0);
    curState = WorkerState::Waiting;
    if (agentSettings) agentSettings->SetStopped(true);
    stalledTime = 0;
}

void WorkerSystem::CheckForState(WorkerState newState) {
    if (curCounterToHandle && stackingSystem && stackingSystem->GetStackedItemsCount() >= 1)
        curState = newState;
}

bool WorkerSystem::Works(const CounterHandlerProfile& entry) const {
    // Walking home it has given its stations up, whatever it still names.
    if (isGoingHome && curState == WorkerState::Waiting) return false;
    if (curCounterToHandle.Get() == &entry) return true;
    // Left behind as the worker set out for its next job, until it is out of the volume.
    return lastCounter.Get() == &entry && workerCol && workerCol->IsEnabled();
}

void WorkerSystem::IncrementWorkerSpeed() {
    moveSpeed += speedIncrement;
    if (agentSettings) agentSettings->SetSpeed(moveSpeed);
    scene().Prefs().SetFloat(PrefKeys::WorkerSpeed, moveSpeed);
}

void WorkerSystem::WaitingStep() {
    if (!stackingSystem || !workersManager) return;
    ReleaseKeptClaimIfWanted();
    WalkHomeStep();
    switch (stackingSystem->playerContents) {
        case PlayerContents::None:
            EmptyHandsSearch();
            return;
        case PlayerContents::Tray:
        case PlayerContents::Food:
            FullLoadSearch();
            return;
        case PlayerContents::DirtyTray:
            DirtyTraySearch();
            return;
    }
    throw std::out_of_range("WorkerSystem: no search for contents " +
                            engine::EnumToString(stackingSystem->playerContents));
}

void WorkerSystem::ReleaseKeptClaimIfWanted() {
    CounterHandlerProfile* kept = curCounterToHandle.Get();
    // The station stood at before the last job, whose walk-out went unseen: a worker left with
    // nothing to do would otherwise hold it for good.
    CounterHandlerProfile* earlier = lastCounter.Get();
    const bool keeps = kept && kept->IsClaimedBy(*this);
    const bool keepsEarlier = earlier && earlier->IsClaimedBy(*this);
    if (!keeps && !keepsEarlier) return;
    keptClaimTime += FrameTime().deltaTime;
    if (keptClaimTime < kKeptClaimSeconds) return;
    bool gaveUp = false;
    if (keepsEarlier && earlier->isWanted) {
        earlier->Release();
        lastCounter.Reset();
        gaveUp = true;
    }
    if (keeps && kept->isWanted) {
        kept->Release();
        curCounterToHandle.Reset();
        gaveUp = true;
    }
    // Standing on the stand point it would keep the other worker from arriving.
    if (gaveUp) GoHome();
}

void WorkerSystem::GoHome() {
    isGoingHome = true;
    if (agentSettings) {
        agentSettings->SetStopped(false);
        agentSettings->SetDestination(homePos);
    }
    SetMoveBlend(1);
}

void WorkerSystem::WalkHomeStep() {
    if (!isGoingHome || !(glm::distance(transform().Position(), homePos) < accuracy)) return;
    isGoingHome = false;
    SetMoveBlend(0);
    if (agentSettings) agentSettings->SetStopped(true);
}

void WorkerSystem::EmptyHandsSearch() {
    // The scene gives at least one state; an empty list would make every draw meaningless.
    if (statesWhenNoContents.empty()) return;
    int pick = scene().GetRandom().Range(0, static_cast<int>(statesWhenNoContents.size()));
    WorkerState drawn = statesWhenNoContents[static_cast<size_t>(pick)];
    CounterHandlerProfile* entry = nullptr;
    switch (drawn) {
        case WorkerState::PickingBread:
            entry = workersManager->CheckForSoupMachine();
            break;
        case WorkerState::PickingTray:
            entry = workersManager->CheckForTrayPicking();
            break;
        case WorkerState::PickingDirtyTray:
            entry = workersManager->CheckForTrashOnSeats();
            break;
        default:
            throw std::out_of_range("WorkerSystem: statesWhenNoContents holds " +
                                    engine::EnumToString(drawn) + ", which is no pick job");
    }
    if (!entry) {
        SetStateToDefault();
        return;
    }
    Claim(*entry, drawn);
}

void WorkerSystem::FullLoadSearch() {
    if (statesWhenFood.empty()) return;
    int pick = scene().GetRandom().Range(0, static_cast<int>(statesWhenFood.size()));
    if (statesWhenFood[static_cast<size_t>(pick)] != WorkerState::DroppingOnDineInCounter) return;
    CounterHandlerProfile* entry = workersManager->CheckForDineInCounter();
    if (!entry) {
        SetStateToDefault();
        return;
    }
    Claim(*entry, WorkerState::DroppingOnDineInCounter);
}

void WorkerSystem::DirtyTraySearch() {
    if (CounterHandlerProfile* entry = workersManager->CheckForTrashThrowingArea())
        Claim(*entry, WorkerState::DropOnSink);
}

void WorkerSystem::Claim(CounterHandlerProfile& entry, WorkerState state) {
    // The claim of the station the worker stands at ends when it walks out; should an older one
    // still be held (its walk-out went unseen), it ends now, so a worker never holds three.
    if (curCounterToHandle && curCounterToHandle.Get() != &entry && curCounterToHandle->IsClaimedBy(*this)) {
        if (lastCounter && lastCounter != curCounterToHandle) lastCounter->ReleaseBy(*this);
        lastCounter = curCounterToHandle;
    }
    entry.claimedBy = engine::Ref<WorkerHandBack>(this);
    curCounterToHandle = entry;
    targetPos = ChooseStandPoint(entry);
    curState = state;
    jobStartItems = stackingSystem->GetStackedItemsCount();
    isGoingHome = false;
    bestDistance = std::numeric_limits<float>::max();
    noProgressTime = 0;
    stalledTime = 0;
    keptClaimTime = 0;
}

engine::Transform* WorkerSystem::ChooseStandPoint(const CounterHandlerProfile& entry) const {
    engine::Transform* roomiest = entry.pivotPos.Get();
    float most = roomiest ? RoomAt(roomiest->Position()) : -1.0f;
    if (most >= kStandApart) return roomiest;
    for (const auto& point : entry.standPoints) {
        if (!point) continue;
        const float room = RoomAt(point->Position());
        if (room >= kStandApart) return point.Get();
        if (room > most) {
            most = room;
            roomiest = point.Get();
        }
    }
    return roomiest;
}

float WorkerSystem::RoomAt(glm::vec3 point) const {
    const auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
    float room = std::numeric_limits<float>::max();
    if (baker) room = glm::distance(flat(point), flat(baker->Position()));
    if (!workersManager) return room;
    for (const auto& ref : workersManager->curWorkers) {
        const WorkerSystem* other = ref.Get();
        if (!other || other == this || !other->IsActiveAndEnabled()) continue;
        room = std::min(room, glm::distance(flat(point), flat(other->transform().Position())));
        // One already on its way there will stand on it.
        if (other->curState != WorkerState::Waiting && other->targetPos)
            room = std::min(room, glm::distance(flat(point), flat(other->targetPos->Position())));
    }
    return room;
}

void WorkerSystem::MovingStep() {
    CounterHandlerProfile* job = curCounterToHandle.Get();
    // A station switched off or destroyed on the way is given up, and so is its claim.
    if (!job || !job->IsActiveAndEnabled() || !targetPos) {
        GiveUpJob();
        return;
    }
    // Walking with the trigger off: out of every station, so the previous claim is over.
    if (lastCounter && workerCol && !workerCol->IsEnabled()) {
        lastCounter->ReleaseBy(*this);
        lastCounter.Reset();
    }
    glm::vec3 target = targetPos->Position();
    float d = glm::distance(transform().Position(), target);
    // Someone has stepped onto the stand point since the walk began: another may be free.
    if (!(d < accuracy) && !job->standPoints.empty() && RoomAt(target) < kStandApart) {
        engine::Transform* other = ChooseStandPoint(*job);
        if (other && other != targetPos.Get()) {
            targetPos = other;
            target = other->Position();
            d = glm::distance(transform().Position(), target);
            bestDistance = std::numeric_limits<float>::max();
            noProgressTime = 0;
        }
    }
    if (!(d < accuracy)) {
        if (agentSettings) {
            agentSettings->SetStopped(false);
            agentSettings->SetDestination(target);
        }
        SetMoveBlend(1);
        stalledTime = 0;
        if (d < bestDistance - kProgressMetres) {
            bestDistance = d;
            noProgressTime = 0;
        } else if ((noProgressTime += FrameTime().deltaTime) >= kNoProgressSeconds) {
            GiveUpJob();
        }
        return;
    }
    SetMoveBlend(0);
    SetTrigger(true);
    StackingHandler* stack = job->stackingHandler.Get();
    if (IsPickState(curState) && (!stack || stack->IsEmpty())) {
        job->Release();
        if (stack && stackingSystem) stack->CarrierLeft(*stackingSystem);
        curCounterToHandle.Reset();
        SetTrigger(false);
        StopAndWait();
        return;
    }
    if (CarryRunGoing()) {
        stalledTime = 0;
        return;
    }
    stalledTime += FrameTime().deltaTime;
    if (stalledTime >= kStalledSeconds) GiveUpJob();
}

void WorkerSystem::GiveUpJob() {
    if (curCounterToHandle) curCounterToHandle->ReleaseBy(*this);
    curCounterToHandle.Reset();
    SetTrigger(false);
    StopAndWait();
}

bool WorkerSystem::CarryRunGoing() const {
    return stackingSystem && (stackingSystem->IsRoutineRunning("StackingCoroutine") ||
                              stackingSystem->IsRoutineRunning("DroppingCoroutine"));
}

void WorkerSystem::SetMoveBlend(float value) {
    if (workerAnim) workerAnim->SetFloat(Move, value);
}

void WorkerSystem::SetTrigger(bool on) {
    if (workerCol) workerCol->SetEnabled(on);
}

}  // namespace game
