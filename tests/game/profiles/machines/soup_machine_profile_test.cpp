#include "game/profiles/machines/soup_machine_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/fill_image.h"
#include "support/station_scene.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct MachineSetup {
    float workingDelay = 1.0f;
    int32_t limit = 5;
    int32_t prefId = 0;
    float freeSyncDelay = 0.3f;
    PlayerContents contents = PlayerContents::Food;
};

class SoupMachineProfileTest : public testing::StationScene {
protected:
    // A machine at (3, 0, 0) whose output stack stands apart at (5, 0, 2), so a new item's
    // starting place tells where it was made.
    void Build(const MachineSetup& setup = {}) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        loaf = &s.CreateTemplate("Loaf");
        engine::GameObject& o = s.CreateObject("Machine");
        o.transform().SetPosition({3, 0, 0});
        pivot = &s.CreateObject("Pivot", &o.transform()).transform();
        vfx = &s.CreateObject("Steam", &o.transform());
        maxText = &s.CreateObject("Max", &o.transform());
        fill = &s.CreateObject("Fill", &o.transform()).AddComponent<engine::FillImage>();
        trigger = &AddTrigger(o, {2, 1, 2});
        stack = &MakeStation("Output", setup.contents, 0);
        stack->transform().SetPosition({5, 0, 2});

        machine = &o.AddComponent<SoupMachineProfile>();
        machine->prefId = setup.prefId;
        machine->machinePivot = pivot;
        machine->workingDelay = setup.workingDelay;
        machine->freeSyncDelay = setup.freeSyncDelay;
        machine->changeInSize = 1.4f;
        machine->originalSize = 1.0f;
        machine->foodProfile = engine::Prefab{loaf};
        machine->workingVfx = vfx;
        machine->stackingHandler = stack;
        machine->soupMakingLimit = setup.limit;
        machine->workingFillerImage = fill;
        machine->maxText = maxText;
        machine->triggeringCol = trigger;
    }

    int Items() const { return static_cast<int>(stack->soupsMade.size()); }
    void Frame() { scene->Frame(kFrame); }
    double Now() const { return scene->GetTime().time; }

    // Runs frames until the stack holds `count` items; returns the seconds that took.
    double FramesUntil(int count, int maxFrames = 1000) {
        double from = Now();
        for (int i = 0; i < maxFrames && Items() < count; ++i) Frame();
        EXPECT_EQ(Items(), count);
        return Now() - from;
    }

    engine::GameObject* loaf = nullptr;
    engine::Transform* pivot = nullptr;
    engine::GameObject* vfx = nullptr;
    engine::GameObject* maxText = nullptr;
    engine::FillImage* fill = nullptr;
    engine::Collider* trigger = nullptr;
    StackingHandler* stack = nullptr;
    SoupMachineProfile* machine = nullptr;
};

// An item lands on the first late frame after the timer has fallen below 0.1 s.
void ExpectItemTime(double seconds, float delay, float frame = kFrame) {
    EXPECT_GT(seconds, delay - 0.1);
    EXPECT_LE(seconds, delay - 0.1 + 2 * frame + 1e-6);
}

TEST_F(SoupMachineProfileTest, FreshMachineMakesItsFirstItemATenthBeforeTheDelayAndOnlyThenOpensItsTrigger) {
    Build({.workingDelay = 1.05f});
    EXPECT_FALSE(vfx->ActiveSelf());

    Frame();
    EXPECT_LT(fill->FillAmount(), 0.02f);
    EXPECT_FALSE(maxText->ActiveSelf());
    EXPECT_FALSE(trigger->IsEnabled());
    EXPECT_EQ(machine->curState, MachineState::Working);
    EXPECT_EQ(stack->curState, MachineState::Working);
    EXPECT_TRUE(vfx->ActiveSelf());

    float lastFill = 0;
    bool triggerOpened = false;
    for (int i = 0; i < 200 && Items() == 0; ++i) {
        lastFill = fill->FillAmount();
        Frame();
        triggerOpened = triggerOpened || trigger->IsEnabled();
    }
    ASSERT_EQ(Items(), 1);
    ExpectItemTime(Now(), 1.05f);
    EXPECT_FALSE(triggerOpened);
    // The fill stands a little short of full when the item is made, then starts again.
    EXPECT_GT(lastFill, 0.85f);
    EXPECT_LT(lastFill, 1.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
    EXPECT_EQ(machine->curState, MachineState::Free);
    EXPECT_EQ(stack->curState, MachineState::Free);

    // A new copy of the template, made at the machine and not yet hopped onto the stack.
    engine::GameObject& item = *stack->soupsMade[0];
    EXPECT_NE(&item, loaf);
    EXPECT_FALSE(item.IsTemplate());
    EXPECT_EQ(item.transform().Parent(), stack->stackPivot.Get());
    EXPECT_LT(glm::distance(item.transform().Position(), glm::vec3(3, 0, 0)), 1e-5f);

    // The late frame after: trigger on, working again; the stack's own state waits for the
    // restart call.
    Frame();
    EXPECT_TRUE(trigger->IsEnabled());
    EXPECT_EQ(machine->curState, MachineState::Working);
    EXPECT_EQ(stack->curState, MachineState::Free);
    EXPECT_FALSE(maxText->ActiveSelf());
}

TEST_F(SoupMachineProfileTest, StopsAtItsLimitWithMaxShownAndAlwaysMakesTheFirstItem) {
    struct Case {
        int32_t limit;
        int made;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        Build({.workingDelay = 0.3f, .limit = c.limit, .freeSyncDelay = 0.05f});
        Run(3.0);
        EXPECT_EQ(Items(), c.made);
        EXPECT_TRUE(maxText->ActiveSelf());
        EXPECT_EQ(machine->curState, MachineState::Free);
        EXPECT_TRUE(trigger->IsEnabled());
        EXPECT_FALSE(vfx->ActiveSelf());
    }
}

TEST_F(SoupMachineProfileTest, TakingFromAFullStackRestartsWithAFullTimerAndAnEmptyFill) {
    Build({.workingDelay = 0.55f, .limit = 2});
    Run(2.0);
    ASSERT_EQ(Items(), 2);
    ASSERT_TRUE(maxText->ActiveSelf());

    engine::Ref<engine::GameObject> taken = stack->GetLastSoupItem();
    scene->Destroy(*taken);
    double from = Now();
    Frame();
    EXPECT_FALSE(maxText->ActiveSelf());
    EXPECT_EQ(machine->curState, MachineState::Working);
    EXPECT_FLOAT_EQ(machine->curTimer, 0.55f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);

    FramesUntil(2);
    double took = Now() - from;
    EXPECT_GT(took, 0.45);
    EXPECT_LE(took, 0.45 + 3 * kFrame + 1e-6);
    EXPECT_TRUE(maxText->ActiveSelf());

    // Full again; an upgrade that raises the limit above the count restarts it too.
    Run(1.0);
    ASSERT_EQ(Items(), 2);
    machine->UpgradeTheItem();
    Frame();
    EXPECT_FALSE(maxText->ActiveSelf());
    EXPECT_EQ(machine->curState, MachineState::Working);
    Run(2.0);
    EXPECT_EQ(Items(), 4);
}

// Upgrades shorten the production time below the restart delay: restart calls scheduled before
// the stack filled land after it is full, and must not make an item then, neither while it
// fills nor on any later refill.
TEST_F(SoupMachineProfileTest, UpgradedMachineNeverMakesMoreThanItsLimit) {
    struct Case {
        int upgrades;
        float freeSyncDelay;
        int32_t limit;  // after the upgrades
    };
    for (Case c : {Case{1, 0.9f, 22}, Case{5, 0.6f, 30}, Case{8, 2.0f, 36}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        scene.reset();
        prefs = engine::PrefsStore::InMemory();  // each machine starts from the scene's values
        Build({.workingDelay = 1.0f, .limit = 20, .freeSyncDelay = c.freeSyncDelay});
        for (int i = 0; i < c.upgrades; ++i) machine->UpgradeTheItem();
        ASSERT_EQ(machine->soupMakingLimit, c.limit);
        ASSERT_LT(machine->workingDelay, c.freeSyncDelay);
        int most = 0;
        for (int refill = 0; refill < 4; ++refill) {
            for (int frame = 0; frame < 60 * 40; ++frame) {
                Frame();
                most = std::max(most, Items());
            }
            EXPECT_EQ(Items(), c.limit) << "refill " << refill;
            EXPECT_TRUE(maxText->ActiveSelf());
            // A carrier takes a few, and the machine fills the stack again.
            for (int taken = 0; taken < 3 + refill * 4; ++taken) scene->Destroy(*stack->GetLastSoupItem());
        }
        EXPECT_EQ(most, c.limit);
    }
}

TEST_F(SoupMachineProfileTest, BelowATenthOfASecondItMakesAnItemEverySecondLateFrame) {
    // The restart call waits a second, so inside the window only the Free handler restarts.
    Build({.workingDelay = 0.15f, .limit = 50, .freeSyncDelay = 1.0f});
    machine->UpgradeTheItem();
    machine->UpgradeTheItem();
    ASSERT_LT(machine->workingDelay, 0.1f);
    EXPECT_EQ(machine->soupMakingLimit, 54);

    std::vector<int> counts;
    std::vector<MachineState> states;
    for (int i = 0; i < 10; ++i) {
        Frame();
        counts.push_back(Items());
        states.push_back(machine->curState);
    }
    using S = MachineState;
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(states, (std::vector<S>{S::Free, S::Working, S::Free, S::Working, S::Free, S::Working, S::Free,
                                      S::Working, S::Free, S::Working}));
}

TEST_F(SoupMachineProfileTest, UpgradeKeepsTheItemInProgressAndItsValuesComeBackAfterARestart) {
    Build({.workingDelay = 1.0f, .limit = 2});
    Run(0.5);
    float left = machine->curTimer;
    float filled = fill->FillAmount();
    ASSERT_GT(left, 0.4f);

    machine->UpgradeTheItem();
    EXPECT_FLOAT_EQ(machine->workingDelay, 0.8f);
    EXPECT_EQ(machine->soupMakingLimit, 4);
    EXPECT_FLOAT_EQ(machine->curTimer, left);
    EXPECT_FLOAT_EQ(fill->FillAmount(), filled);
    EXPECT_FLOAT_EQ(prefs->GetFloat("WorkingTimeFood", 0), 0.8f);
    EXPECT_EQ(prefs->GetInt("LimitFood", 0), 4);
    ExpectItemTime(FramesUntil(1), left);

    machine->UpgradeTheItem();
    // A restart: the same scene values on the same store.
    Build({.workingDelay = 1.0f, .limit = 2});
    EXPECT_FLOAT_EQ(machine->workingDelay, 1.0f * 0.8f * 0.8f);
    EXPECT_EQ(machine->soupMakingLimit, 6);
    // The loaf made before the restart is laid again at once; the next one takes the new delay.
    Frame();
    EXPECT_EQ(Items(), 1);
    ExpectItemTime(FramesUntil(2) + kFrame, 0.64f);
    Run(8.0);
    EXPECT_EQ(Items(), 6);
}

TEST_F(SoupMachineProfileTest, KeysNameTheOutputKindPlusTheIndexAsAMember) {
    struct Case {
        PlayerContents contents;
        int32_t prefId;
        std::string suffix;
    };
    const Case cases[] = {
        {PlayerContents::Food, 0, "Food"},
        {PlayerContents::Food, 1, "DirtyTray"},
        {PlayerContents::Food, 2, "4"},
        {PlayerContents::Tray, 2, "DirtyTray"},
        // Past the 32-bit range the sum is still written as its decimal value.
        {PlayerContents::Food, std::numeric_limits<int32_t>::max(), "2147483649"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetFloat("WorkingTime" + c.suffix, 0.7f);
        prefs->SetInt("Limit" + c.suffix, 9);
        Build({.workingDelay = 2.0f, .limit = 1, .prefId = c.prefId, .contents = c.contents});
        EXPECT_EQ(machine->prefKey, c.suffix);
        EXPECT_FLOAT_EQ(machine->workingDelay, 0.7f);
        EXPECT_EQ(machine->soupMakingLimit, 9);

        machine->UpgradeTheItem();
        EXPECT_FLOAT_EQ(prefs->GetFloat("WorkingTime" + c.suffix, 0), 0.7f * 0.8f);
        EXPECT_EQ(prefs->GetInt("Limit" + c.suffix, 0), 11);
        if (c.suffix != std::to_string(c.prefId)) {
            EXPECT_FALSE(prefs->HasKey("WorkingTime" + std::to_string(c.prefId)));
            EXPECT_FALSE(prefs->HasKey("Limit" + std::to_string(c.prefId)));
        }
    }
}

TEST_F(SoupMachineProfileTest, RestartCallCountsRealSecondsWhileGameTimeStands) {
    Build({.workingDelay = 0.5f, .limit = 5, .freeSyncDelay = 0.3f});
    FramesUntil(1);
    ASSERT_EQ(stack->curState, MachineState::Free);

    scene->GetTime().timeScale = 0;
    engine::EngineLoop::RunFrames(*scene, 15, kFrame);  // 0.25 real seconds
    EXPECT_EQ(machine->curState, MachineState::Working);
    EXPECT_EQ(stack->curState, MachineState::Free);
    engine::EngineLoop::RunFrames(*scene, 6, kFrame);  // 0.35
    EXPECT_EQ(stack->curState, MachineState::Working);
    // Game time stood still: no progress on the next item.
    EXPECT_EQ(Items(), 1);
    EXPECT_FLOAT_EQ(machine->curTimer, 0.5f);
}

TEST_F(SoupMachineProfileTest, EachItemPulsesThePivotDepthInBackThenReturns) {
    Build({.workingDelay = 0.5f, .limit = 5, .freeSyncDelay = 0.1f});
    FramesUntil(1);
    float minZ = 1, maxZ = 1;
    double peakAt = 0, from = Now();
    for (int i = 0; i < 21; ++i) {  // 0.35 s, before the next item
        Frame();
        float z = pivot->LocalScale().z;
        if (z > maxZ) {
            maxZ = z;
            peakAt = Now() - from;
        }
        if (Now() - from < 0.075) minZ = std::min(minZ, z);
    }
    ASSERT_EQ(Items(), 1);
    EXPECT_LT(minZ, 1.0f);  // in-back draws back before it grows
    EXPECT_NEAR(maxZ, 1.4f, 1e-4f);
    EXPECT_NEAR(peakAt, 0.15, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(pivot->LocalScale().z, 1.0f);
    EXPECT_FLOAT_EQ(pivot->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(pivot->LocalScale().y, 1.0f);
}

}  // namespace
}  // namespace game
