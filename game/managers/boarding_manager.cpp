/*
 * Keeps the current mission and its index in step and saves progress so a restart resumes there.
 * Awake restores the mission from requiredStates at the saved index, while SetNextStateAs picks it
 * from the unlock type. The list therefore has to follow the order in which the switch leads, or a
 * reload would resume at a different mission.
 */
#include "game/managers/boarding_manager.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"

namespace game {

void BoardingManager::Describe(engine::TypeBuilder<BoardingManager>& t) {
    t.OnePerScene();
    t.Field("requiredStates", &BoardingManager::requiredStates, engine::Required);
    t.Field("curState", &BoardingManager::curState);
    t.Field("allDropped", &BoardingManager::allDropped);
}

void BoardingManager::Awake() {
    Instance = this;
    engine::PrefsStore& prefs = scene().Prefs();
    // Once done, the saved index no longer matters and curState keeps its scene value.
    tutorialShown = prefs.GetInt(PrefKeys::TutDone, 0) == 1;
    curStateIndex = prefs.GetInt(PrefKeys::TutIndex, 0);
    if (tutorialShown) return;
    if (curStateIndex >= 0 && static_cast<size_t>(curStateIndex) < requiredStates.size()) {
        curState = requiredStates[static_cast<size_t>(curStateIndex)];
    } else {
        // A hand-edited store or a shortened sequence: keep the scene's state rather than read
        // past the list.
        engine::Log::Warning(gameObject().Path() + ": BoardingManager saved \"TutIndex\" " +
                             std::to_string(curStateIndex) + " is outside requiredStates (" +
                             std::to_string(requiredStates.size()) + " entries)");
    }
}

void BoardingManager::SetState(BoardingState newState) {
    // Without this return a repeated request would count as another step, and a reload would
    // resume one entry too far.
    if (newState == curState) return;
    curState = newState;
    if (curStateIndex < std::numeric_limits<int32_t>::max()) ++curStateIndex;
    scene().Prefs().SetInt(PrefKeys::TutIndex, curStateIndex);
}

void BoardingManager::SetNextStateAs(UnlockType newType) {
    // Counted before the range test, so the test is about the mission being entered: with 3
    // entries, going from index 2 to 3 ends the script whatever newType is.
    if (curStateIndex < std::numeric_limits<int32_t>::max()) ++curStateIndex;
    if (curStateIndex < 0 || static_cast<size_t>(curStateIndex) >= requiredStates.size()) {
        // The script has run out: it is done. The index is not written here.
        scene().Prefs().SetInt(PrefKeys::TutDone, 1);
        curState = BoardingState::Complete;
        engine::Log::Info("Completed missions");
        return;
    }
    switch (newType) {
        case UnlockType::Door:
            curState = BoardingState::CreateTable;
            break;
        case UnlockType::Table:
            curState = BoardingState::CreateCounterDineIn;
            break;
        case UnlockType::CounterDineIn:
            curState = BoardingState::CreateMachine;
            break;
        case UnlockType::SoupMachine:
            curState = BoardingState::CreateSink;
            break;
        case UnlockType::HrOffice:
            curState = BoardingState::OPenUpgradeOffice;
            break;
        case UnlockType::UpgradeOffice:
            curState = BoardingState::Complete;
            break;
        case UnlockType::Sink:
            curState = BoardingState::PickSoupForDine;
            break;
        default:
            throw std::out_of_range("newType");
    }
    // Reached only after a mission was picked; a throw above leaves both the saved index and
    // curState as they were.
    scene().Prefs().SetInt(PrefKeys::TutIndex, curStateIndex);
}

}  // namespace game
