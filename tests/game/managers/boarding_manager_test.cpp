/*
 * Checks how the tutorial's missions advance and resume. The store holds the index and a done flag
 * across scenes, so calling Make again acts as a new run that starts from what was saved. SetState
 * and SetNextStateAs both move the index forward; the mission itself comes from the argument, not
 * from the entry at that index.
 */
#include "game/managers/boarding_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class BoardingManagerTest : public testing::GameFixture {
protected:
    BoardingManager& Make() {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        BoardingManager& b = s.CreateObject("Boarding").AddComponent<BoardingManager>();
        b.requiredStates = {BoardingState::CreateTable,     BoardingState::CreateCounterDineIn,
                            BoardingState::CreateMachine,   BoardingState::CreateSink,
                            BoardingState::PickSoupForDine, BoardingState::DropSoupOnDineIn,
                            BoardingState::PickATray};
        // This is the scene's own state. It stays when nothing is resumed, and a valid saved index
        // replaces it with requiredStates[index].
        b.curState = BoardingState::Complete;
        return b;
    }
};

TEST_F(BoardingManagerTest, ResumesAtTheSavedMissionAndEachStepAdvancesAndSavesTheIndex) {
    prefs->SetInt("TutIndex", 4);
    BoardingManager* b = &Make();
    EXPECT_EQ(BoardingManager::Instance, b);
    EXPECT_EQ(b->curStateIndex, 4);
    EXPECT_EQ(b->curState, BoardingState::PickSoupForDine);
    EXPECT_FALSE(b->tutorialShown);

    b->SetState(BoardingState::DropSoupOnDineIn);
    EXPECT_EQ(b->curState, BoardingState::DropSoupOnDineIn);
    EXPECT_EQ(b->curStateIndex, 5);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 5);

    // Asking for the mission already current is no step.
    b->SetState(BoardingState::DropSoupOnDineIn);
    EXPECT_EQ(b->curStateIndex, 5);

    b = &Make();
    EXPECT_EQ(b->curState, BoardingState::DropSoupOnDineIn);
}

TEST_F(BoardingManagerTest, AFinishedOrUnreadableScriptKeepsTheScenesState) {
    prefs->SetInt("TutDone", 1);
    // The script has 7 entries, 0 to 6, so 15 cannot be resumed. While TutDone is 1 this does not
    // matter; with 0 it is logged.
    prefs->SetInt("TutIndex", 15);
    BoardingManager* b = &Make();
    EXPECT_TRUE(b->tutorialShown);
    EXPECT_EQ(b->curState, BoardingState::Complete);

    prefs->SetInt("TutDone", 0);
    engine::Log::Capture log;
    b = &Make();
    EXPECT_FALSE(b->tutorialShown);
    EXPECT_EQ(b->curState, BoardingState::Complete);
    EXPECT_TRUE(log.Contains("TutIndex"));
}

// An unlock advances one step to the mission its type leads to, whatever the current one; a
// type that is no mission throws after counting the step; past the last entry the script is done.
TEST_F(BoardingManagerTest, UnlocksAdvanceByTheZonesTypeAndFinishPastTheLastMission) {
    BoardingManager* b = &Make();
    b->SetNextStateAs(UnlockType::Table);
    EXPECT_EQ(b->curState, BoardingState::CreateCounterDineIn);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 1);
    // Entry 2 is CreateMachine, yet a sink leads to PickSoupForDine: the index counts steps and
    // does not choose the mission.
    b->SetNextStateAs(UnlockType::Sink);
    EXPECT_EQ(b->curState, BoardingState::PickSoupForDine);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 2);
    EXPECT_THROW(b->SetNextStateAs(UnlockType::CounterDriveThru), std::out_of_range);
    EXPECT_EQ(b->curState, BoardingState::PickSoupForDine);
    EXPECT_EQ(b->curStateIndex, 3);
    // The exception comes before the save, so the index is 3 in memory and still 2 in the store.
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 2);

    // 6 is the last entry; one more step reaches 7, the number of entries, and ends the script.
    prefs->SetInt("TutIndex", 6);
    b = &Make();
    b->SetNextStateAs(UnlockType::UpgradeOffice);
    EXPECT_EQ(b->curState, BoardingState::Complete);
    EXPECT_EQ(prefs->GetInt("TutDone", 0), 1);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 6) << "the end branch does not write the index";
}

}  // namespace
}  // namespace game
