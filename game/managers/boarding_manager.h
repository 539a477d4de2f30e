#pragma once
// The onboarding script: the mission sequence, the current mission and its saved index.
// Other components advance it only while it exists (Instance is set).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/boarding_state.h"
#include "game/enumerators/unlock_type.h"

namespace game {

class BoardingManager : public engine::Component {
public:
    static inline engine::Ref<BoardingManager> Instance;

    std::vector<BoardingState> requiredStates;
    BoardingState curState = BoardingState::CreateTable;
    int32_t curStateIndex = 0;
    bool tutorialShown = false;
    // When set, loading items does not complete the bread and tray pick-up missions.
    bool allDropped = false;

    void Awake() override;

    // Advances one step to newState and saves the index; asking for the current state does
    // nothing. Callers test curState first.
    void SetState(BoardingState newState);

    // Advances one step after an unlock zone of type newType has been paid off; the type alone
    // picks the next mission. CounterDriveThru and PackageMachine are no missions and throw
    // std::out_of_range after the step is counted. This covers the mission order and its
    // saved index only; the highlight camera, captions and mission objects come with the rest
    // of the onboarding.
    void SetNextStateAs(UnlockType newType);

    static void Describe(engine::TypeBuilder<BoardingManager>& t);
};

}  // namespace game
