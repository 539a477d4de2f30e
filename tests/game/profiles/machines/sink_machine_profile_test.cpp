/*
 * Tests a sink that turns dirty trays into clean ones while the player stands in its trigger or a
 * hired helper is present. Build makes a fresh scene with a sink between a dirty and a clean
 * stack; the tests then step time, move the player or upgrade the sink, and read the stacks, the
 * timer and the visuals. The prefs store outlives a Build, so stored values must be set before it,
 * and a second Build on the same store acts as a restart. Times are checked against a tray being
 * finished once its timer is below 0.1 s.
 */
#include "game/profiles/machines/sink_machine_profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/managers/boarding_manager.h"
#include "game/profiles/machines/tray_profile.h"
#include "support/station_scene.h"

namespace game {
namespace {

const glm::vec3 kAtSink{0, 0, 0};
// Well outside the 2 x 2 trigger around kAtSink, so moving between the two points enters and
// leaves it.
const glm::vec3 kAway{6, 0, 0};

struct SinkSetup {
    float washingDelay = 0.51f;
    // Clean trays the stack starts with; counts in the tests build on it, so with the default 2
    // the first washed tray makes 3.
    int32_t dishes = 2;
    int dirty = 3;
    std::optional<BoardingState> mission = std::nullopt;  // a BoardingManager on this mission
};

class SinkMachineProfileTest : public testing::StationScene {
protected:
    // A sink with a 2 x 2 trigger at the origin, its two stacks beside it, `dirty` dirty trays
    // waiting and the player standing away from it.
    void Build(const SinkSetup& setup = {}) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        trayTemplate = &s.CreateTemplate("Tray");
        auto& look = trayTemplate->AddComponent<TrayProfile>();
        look.cleanTray = &s.CreateObject("Clean", &trayTemplate->transform());
        look.dirtyTray = &s.CreateObject("Dirty", &trayTemplate->transform());

        if (setup.mission) {
            boarding = &s.CreateObject("Boarding").AddComponent<BoardingManager>();
            // A second mission follows the tested one, so moving on shows as HireCashier.
            boarding->requiredStates = {*setup.mission, BoardingState::HireCashier};
        }

        engine::GameObject& o = s.CreateObject("Sink");
        pivot = &s.CreateObject("Basin", &o.transform()).transform();
        vfx = &s.CreateObject("Foam", &o.transform());
        helper = &s.CreateObject("Helper", &o.transform());
        // Starts hidden, so a visible helper after Build means the sink itself switched it on.
        helper->SetActive(false);
        AddTrigger(o, {2, 1, 2});
        clean = &MakeStation("CleanStack", PlayerContents::Tray, 0);
        clean->transform().SetPosition({1.5f, 0, 3});
        dirtyStack = &MakeStation("DirtyStack", PlayerContents::DirtyTray, 0);
        dirtyStack->transform().SetPosition({-1.5f, 0, 3});
        for (int i = 0; i < setup.dirty; ++i) AddDirtyTray();

        sink = &o.AddComponent<SinkMachineProfile>();
        // Becomes the suffix of the stored keys the tests use, HasHelper7 and ServeTime7.
        sink->prefsId = 7;
        sink->numberOfDishes = setup.dishes;
        sink->machinePivot = pivot;
        sink->changeInSize = 1.3f;
        sink->originalSize = 1.0f;
        sink->cleanStack = clean;
        sink->dirtyStack = dirtyStack;
        sink->washingDelayPerDish = setup.washingDelay;
        sink->dishPrefab = engine::Prefab{trayTemplate};
        sink->workerObj = helper;
        sink->workingVfx = vfx;

        player = &MakePlayer(kAway);
    }

    void AddDirtyTray() {
        engine::GameObject& tray =
            GetScene().Instantiate(*trayTemplate, {-1.5f, 0, 3}, glm::quat(1, 0, 0, 0));
        // The tray is given its dirty look before it is stacked, so a clean look later can only
        // come from washing.
        tray.GetComponent<TrayProfile>()->EnableDirtyTray();
        dirtyStack->AddToStack(tray);
    }

    int Clean() const { return static_cast<int>(clean->soupsMade.size()); }
    int Dirty() const { return static_cast<int>(dirtyStack->soupsMade.size()); }
    static bool LooksClean(const engine::GameObject& tray) {
        const auto& look = *tray.GetComponent<TrayProfile>();
        return look.cleanTray->ActiveSelf() && !look.dirtyTray->ActiveSelf();
    }
    double Now() const { return scene->GetTime().time; }

    // Steps until the clean stack holds `count` trays; returns the seconds that took.
    double StepsUntilClean(int count, int maxSteps = 500) {
        double from = Now();
        // The step limit makes a sink that never finishes fail the check below instead of looping
        // forever.
        for (int i = 0; i < maxSteps && Clean() < count; ++i) Step();
        EXPECT_EQ(Clean(), count);
        return Now() - from;
    }

    // A tray is finished on the first washing frame after the timer has fallen below 0.1 s.
    static void ExpectTrayTime(double seconds, float timer) {
        // For a timer of 0.51 the tray must take more than 0.41 s and at most 0.41 s plus two
        // steps; the last term absorbs rounding in the clock.
        EXPECT_GT(seconds, timer - 0.1);
        EXPECT_LE(seconds, timer - 0.1 + 2 * kStep + 1e-6);
    }

    // These point into the current scene and are set again by Build, so a pointer copied before a
    // rebuild must not be used after it.
    engine::GameObject* trayTemplate = nullptr;
    engine::Transform* pivot = nullptr;
    engine::GameObject* vfx = nullptr;
    engine::GameObject* helper = nullptr;
    StackingHandler* clean = nullptr;
    StackingHandler* dirtyStack = nullptr;
    // Set only when the setup names a mission.
    BoardingManager* boarding = nullptr;
    SinkMachineProfile* sink = nullptr;
    PlayerMovement* player = nullptr;
};

TEST_F(SinkMachineProfileTest, WithNobodyAtTheSinkTraysStayDirtyAndTheTimerStands) {
    Build();
    // A worker standing in the trigger is not the player.
    MakeWorkerBody(kAtSink);
    StepSeconds(2.0);
    EXPECT_EQ(Dirty(), 3);
    EXPECT_EQ(Clean(), 2);
    EXPECT_FALSE(sink->isPlayerTriggering);
    // Still the full washing time: waiting trays alone do not run the timer down.
    EXPECT_FLOAT_EQ(sink->curTimer, 0.51f);
    EXPECT_FALSE(vfx->ActiveSelf());
    EXPECT_FLOAT_EQ(pivot->LocalScale().x, 1.0f);
}

TEST_F(SinkMachineProfileTest, PlayerWashesOneTrayAtATimeAndLeavingPausesTheTrayInProgress) {
    Build();
    Step(3);
    engine::Ref<engine::GameObject> top = dirtyStack->soupsMade.back();
    // Taken before the player is moved, so the measured time includes the step in which the
    // trigger notices him.
    double from = Now();
    Place(*player, kAtSink);
    Step();
    EXPECT_TRUE(sink->isPlayerTriggering);
    Step(5);
    EXPECT_TRUE(vfx->ActiveSelf());
    EXPECT_GT(pivot->LocalScale().x, 1.0f);  // the washing pulse runs

    StepsUntilClean(3);
    // Measured from the player's arrival, not with the value StepsUntilClean returns, because six
    // steps of washing had already run before that call.
    ExpectTrayTime(Now() - from, 0.51f);
    EXPECT_EQ(Dirty(), 2);
    // The top dirty tray went over, clean now.
    EXPECT_EQ(clean->soupsMade.back(), top);
    EXPECT_TRUE(LooksClean(*top));
    ExpectTrayTime(StepsUntilClean(4), 0.51f);

    // Part way through the third tray the player walks off: washing stops, the time left stays.
    Step(8);
    float left = sink->curTimer;
    // Makes sure the third tray is well under way; otherwise resuming could not be told from
    // starting again at 0.51.
    ASSERT_LT(left, 0.4f);
    Place(*player, kAway);
    Step();
    EXPECT_FALSE(sink->isPlayerTriggering);
    StepSeconds(1.0);
    EXPECT_EQ(Clean(), 4);
    EXPECT_EQ(Dirty(), 1);
    // Exact equality also means that the step in which the player left took nothing off the timer.
    EXPECT_FLOAT_EQ(sink->curTimer, left);
    EXPECT_FALSE(vfx->ActiveSelf());
    // Restarted every idle frame, the settling tween closes in on the rest size.
    EXPECT_NEAR(pivot->LocalScale().x, 1.0f, 1e-4f);

    // Back again: the tray finishes on what was left, not on a full washing time.
    Place(*player, kAtSink);
    ExpectTrayTime(StepsUntilClean(5), left);
    EXPECT_EQ(Dirty(), 0);
    StepSeconds(1.0);
    EXPECT_FALSE(vfx->ActiveSelf());
    // With the last tray done the timer is back at the full time and stays there, as nothing is
    // left to wash.
    EXPECT_FLOAT_EQ(sink->curTimer, 0.51f);
}

TEST_F(SinkMachineProfileTest, AHiredHelperWashesAloneWheneverATrayWaits) {
    // Must be stored before Build, since the helper is expected to be active as soon as Build
    // returns.
    prefs->SetInt("HasHelper7", 1);
    Build({.dirty = 2});
    EXPECT_TRUE(sink->hasWorker);
    EXPECT_TRUE(helper->ActiveSelf());
    // Long enough for both trays: two times roughly 0.41 s is about 0.82 s. The player stays away
    // throughout.
    StepSeconds(1.0);
    EXPECT_EQ(Dirty(), 0);
    EXPECT_EQ(Clean(), 4);

    // Idle with nothing to wash; a tray dropped later is washed on its own.
    StepSeconds(1.0);
    EXPECT_FALSE(vfx->ActiveSelf());
    AddDirtyTray();
    ExpectTrayTime(StepsUntilClean(5), 0.51f);
    EXPECT_TRUE(LooksClean(*clean->soupsMade.back()));
}

TEST_F(SinkMachineProfileTest, FirstUpgradeHiresTheHelperLaterOnesShortenTheTimeAndBothAreKept) {
    Build({.washingDelay = 1.0f, .dirty = 1});
    EXPECT_FALSE(sink->hasWorker);
    EXPECT_FALSE(helper->ActiveSelf());
    Place(*player, kAtSink);
    // Runs part of the first tray, so the checks below can show that upgrades leave the timer of a
    // tray in progress alone.
    Step(10);
    float left = sink->curTimer;

    sink->UpgradeTheItem();
    EXPECT_TRUE(sink->hasWorker);
    EXPECT_TRUE(helper->ActiveSelf());
    // The first upgrade only hires; the washing time stays 1.0, yet it is already written to the
    // store.
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 1.0f);
    EXPECT_FLOAT_EQ(sink->curTimer, left);
    EXPECT_EQ(prefs->GetInt("HasHelper7", 0), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("ServeTime7", 0), 1.0f);

    sink->UpgradeTheItem();
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 0.8f);
    sink->UpgradeTheItem();
    // Each later upgrade multiplies by 0.8, giving 1.0, 0.8, 0.64. The product is written in the
    // same order as the upgrades apply it, to match in float.
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 1.0f * 0.8f * 0.8f);
    EXPECT_FLOAT_EQ(sink->curTimer, left);
    EXPECT_EQ(prefs->GetInt("HasHelper7", 0), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("ServeTime7", 0), 1.0f * 0.8f * 0.8f);

    // A restart on the same store: the helper is back and washes at the stored pace.
    Build({.washingDelay = 1.0f, .dirty = 1});
    EXPECT_TRUE(sink->hasWorker);
    EXPECT_TRUE(helper->ActiveSelf());
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 1.0f * 0.8f * 0.8f);
    // The player is away in the new scene, so the helper does this alone, in a little over 0.54 s.
    ExpectTrayTime(StepsUntilClean(3), 0.64f);
}

TEST_F(SinkMachineProfileTest, BelowATenthOfASecondEveryWashingFrameFinishesATray) {
    prefs->SetInt("HasHelper7", 1);
    // The timer starts at 0.05, already under the 0.1 s threshold, so no frame is spent waiting.
    prefs->SetFloat("ServeTime7", 0.05f);
    Build({.dishes = 0, .dirty = 4});
    for (int frame = 1; frame <= 4; ++frame) {
        Step();
        // With no clean trays at the start, the count equals the number of frames run, the first
        // one included.
        EXPECT_EQ(Clean(), frame);
    }
    // Further frames with an empty dirty stack must not produce trays.
    Step(3);
    EXPECT_EQ(Clean(), 4);
}

TEST_F(SinkMachineProfileTest, StartsWithItsCleanTraysAndWithNoneOnlyWashingFillsTheStack) {
    for (int32_t dishes : {0, 3}) {
        SCOPED_TRACE("numberOfDishes " + std::to_string(dishes));
        Build({.dishes = dishes, .dirty = 1});
        Step();
        ASSERT_EQ(Clean(), dishes);
        for (const auto& tray : clean->soupsMade) {
            // The starting trays have to be copies; stacking the template itself would also give
            // the right count.
            EXPECT_NE(tray.Get(), trayTemplate);
            EXPECT_FALSE(tray->IsTemplate());
            EXPECT_TRUE(LooksClean(*tray));
        }
        Place(*player, kAtSink);
        StepsUntilClean(dishes + 1);
    }
}

TEST_F(SinkMachineProfileTest, AFinishedTrayMovesTheOnboardingOnOnlyDuringCleanDishes) {
    struct Case {
        BoardingState mission;
        BoardingState after;
        // The value expected under TutIndex: 1 matches the place of HireCashier in requiredStates.
        // Empty means the key must not be written.
        std::optional<int> savedIndex;
    };
    for (Case c : {Case{BoardingState::CleanDishes, BoardingState::HireCashier, 1},
                   Case{BoardingState::PickDirtyDishes, BoardingState::PickDirtyDishes, std::nullopt}}) {
        SCOPED_TRACE(engine::EnumToString(c.mission));
        // The old scene goes before its store is replaced. The new store is empty, so the index
        // saved by the first case cannot reach the second, which expects no key.
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("HasHelper7", 1);
        Build({.dirty = 2, .mission = c.mission});
        ASSERT_EQ(boarding->curState, c.mission);
        StepsUntilClean(3);
        EXPECT_EQ(boarding->curState, c.after);
        // A second finished tray must change nothing: in the first case the mission is by then
        // HireCashier, no longer CleanDishes.
        StepsUntilClean(4);
        EXPECT_EQ(boarding->curState, c.after);
        if (c.savedIndex)
            EXPECT_EQ(prefs->GetInt("TutIndex", -1), *c.savedIndex);
        else
            EXPECT_FALSE(prefs->HasKey("TutIndex"));
    }
}

}  // namespace
}  // namespace game
