#pragma once
// The onboarding script: leads a new player mission by mission from an empty shop to a running
// one. For the current mission it shows the caption, aims the waypoint pointer and the floor
// arrow at the mission's place and shows that place; the mission index is saved after every
// step, so a restart resumes there, and a finished script never runs again.
//
// Missions end through the carry stack, the reception counter and the sink (SetState), every
// paid-off unlock zone (SetNextStateAs) and the dine-in served event. Callers act only while
// Instance is set.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/boarding_state.h"
#include "game/enumerators/player_contents.h"
#include "game/enumerators/unlock_type.h"

namespace engine {
class GameObject;
class Label;
class Transform;
}  // namespace engine

namespace game {

class ArrowPointer;
class CameraChanger;
class CashGenerationSystem;
class PlayerMovement;
class ReceptionProfile;
class SinkMachineProfile;
class StackingSystem;
class WaypointMarker;

class BoardingManager : public engine::Component {
public:
    // How long the highlight camera holds the new mission's place, in real seconds.
    static constexpr float kHighlightSeconds = 1.0f;

    // The scene's onboarding script, published when it wakes; nullptr when the scene has none.
    static BoardingManager* Instance(const engine::Scene& scene);

    std::vector<BoardingState> requiredStates;
    BoardingState curState = BoardingState::CreateTable;
    int32_t curStateIndex = 0;
    int32_t startingCashAmount = 0;
    engine::Ref<engine::Transform> playerTransforms;
    engine::Ref<engine::Transform> onBoardPos;
    engine::Ref<engine::Transform> startPos;
    engine::Ref<CameraChanger> cameraChanger;
    engine::Ref<engine::GameObject> inGameUI;
    engine::Ref<WaypointMarker> waypointMarker;
    engine::Ref<ArrowPointer> arrowPointer;
    engine::Ref<CashGenerationSystem> startingCash;
    engine::Ref<engine::Label> missionText;
    engine::Ref<PlayerMovement> playerMovement;
    engine::Ref<engine::Transform> tableUnlockTarget;
    engine::Ref<engine::Transform> dineCounterUnlockTarget;
    engine::Ref<engine::Transform> machineUnlockTarget;
    engine::Ref<engine::Transform> sinkUnlockTarget;
    engine::Ref<engine::Transform> soupPickPos;
    engine::Ref<engine::Transform> trayPickPos;
    engine::Ref<engine::Transform> trayPickTarget;
    engine::Ref<engine::Transform> counterDineDropPos;
    engine::Ref<engine::Transform> takeDineOrderPos;
    engine::Ref<engine::Transform> hrUnlockPos;
    engine::Ref<engine::Transform> upgradeOfficePos;
    engine::Ref<engine::Transform> addCashierPos;
    engine::Ref<engine::Transform> cleanTablePos;
    engine::Ref<engine::Transform> cleanDishPos;
    engine::Ref<engine::Transform> trashDropPos;
    std::vector<engine::Ref<engine::GameObject>> extraCounters;
    bool tutorialShown = false;
    // When set, loading items does not complete the bread and tray pick-up missions.
    bool allDropped = false;

    // Each mission that became current in this run and the scene time it did, the one resumed
    // at creation first (at 0). Kept for the run report; nothing reads it back.
    struct ReachedMission {
        BoardingState state;
        double atSeconds;
    };
    const std::vector<ReachedMission>& ReachedMissions() const { return curReached; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    // Advances one step to newState and saves the index; asking for the current state does
    // nothing. Callers test curState first.
    void SetState(BoardingState newState);
    // Advances one step after an unlock zone of type newType has been paid off; the type alone
    // picks the next mission. A type with no mission (CounterDriveThru, PackageMachine) throws
    // std::out_of_range and changes nothing. Past the last entry it finishes the script.
    void SetNextStateAs(UnlockType newType);

    static void Describe(engine::TypeBuilder<BoardingManager>& t);

private:
    // What the late step does for one mission: its caption, where the two pointers aim and
    // which object it shows (members of this class; null for none).
    struct Mission {
        const char* caption;
        engine::Ref<engine::Transform> BoardingManager::*waypointTarget;
        engine::Ref<engine::Transform> BoardingManager::*arrowTarget;
        engine::Ref<engine::Transform> BoardingManager::*shown;
    };
    static Mission MissionOf(BoardingState state);
    // What the caption and pointers show for `state`: its own mission, or, while its step cannot
    // be taken yet, the step that leads there (the mission itself does not change).
    Mission GuideFor(BoardingState state) const;
    Mission GuideToClearing() const;
    Mission GuideToServing() const;
    bool Holding(PlayerContents kind) const;
    bool EmptyHanded() const;
    // A mission whose step the baker has already taken ends at once.
    void CompleteWhatIsDone();

    void CustomerServed();
    void HideAllTransforms();
    void EnableItemOnState(BoardingState stateToCheck);
    void ShowHighlight();
    void EndHighlight();
    void FinishScript();
    void ShowExtraCounters();
    void PlacePlayer(engine::Transform* at);
    void HidePointers();
    void SetCaption(const char* caption);
    void Reached(BoardingState state);
    void GrantStartingCash();
    void CountStartingCash();

    std::vector<ReachedMission> curReached;
    // What the guide looks at, found before the first frame: the baker's carry stack, the dine-in
    // counters and the sinks.
    engine::Ref<StackingSystem> playerStack;
    std::vector<engine::Ref<ReceptionProfile>> dineInCounters;
    std::vector<engine::Ref<SinkMachineProfile>> sinks;
    // Notes of the starting grant not yet picked up, and the pile's landed count last seen.
    int32_t grantLeft = 0;
    int64_t grantLandedSeen = 0;
};

}  // namespace game
