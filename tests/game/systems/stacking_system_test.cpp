#include "game/systems/stacking_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/anim/ik_solver.h"
#include "engine/fx/audio.h"
#include "engine/fx/audio_source.h"
#include "engine/fx/haptics.h"
#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
#include "game/managers/audio_manager.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/dish_counter.h"
#include "support/carry_scene.h"

namespace game {
namespace {

class StackingSystemTest : public testing::CarryScene {
protected:
    // The scene's sound player with the one row the carry stack uses.
    void MakeAudio() {
        engine::GameObject& o = GetScene().CreateObject("Audio");
        engine::AudioSource& source = o.AddComponent<engine::AudioSource>();
        AudioManager& audio = o.AddComponent<AudioManager>();
        // The row's name and its clip differ in case: the carry stack asks for "Pick", while
        // Picks() below counts plays of the clip "pick".
        audio.sounds.push_back(Sounds{"Pick", engine::AudioClip{"pick"}, &source});
    }

    long Picks() {
        auto plays = engine::Audio::Of(GetScene()).NullDevice()->Plays();
        return std::count_if(plays.begin(), plays.end(), [](const auto& p) { return p.clip == "pick"; });
    }
    // A total for the whole scene, loads and drops together: ten items picked up and put down
    // again make 20.
    int64_t Pulses() { return engine::Haptics::Of(GetScene()).PulseCount(); }
    // Lets Start run, as a frame does before any trigger in play.
    void Settle() { engine::EngineLoop::RunFrames(GetScene(), 1); }

    static void Load(StackingSystem& carrier, StackingHandler& station) {
        station.CarrierEntered(carrier);
        carrier.StartStacking(station);
    }
    static void Drop(StackingSystem& carrier, StackingHandler& station) {
        station.CarrierEntered(carrier);
        carrier.StartDropping(station);
    }
    static bool Loading(const StackingSystem& c) { return c.IsRoutineRunning("StackingCoroutine"); }
    static bool Dropping(const StackingSystem& c) { return c.IsRoutineRunning("DroppingCoroutine"); }
};

TEST_F(StackingSystemTest, PlayerLoadsOneItemAStepFromTheFirstAtOnceWithOnePickARunAndAPulseAnItem) {
    StackingSystem* player;
    StackingHandler* machine;
    StackingHandler* other;
    {
        auto build = GetScene().Build();
        MakeAudio();
        player = &MakeCarrier("Player", false, 10);
        machine = &MakeStation("Machine", PlayerContents::Food, 3);
        other = &MakeStation("Other", PlayerContents::Food, 1);
    }
    Settle();
    Load(*player, *machine);
    EXPECT_EQ(player->GetStackedItemsCount(), 1);
    EXPECT_EQ(Picks(), 1);
    EXPECT_EQ(Pulses(), 1);

    Run(0.05);
    EXPECT_EQ(player->GetStackedItemsCount(), 1);
    Run(0.05);
    EXPECT_EQ(player->GetStackedItemsCount(), 2);
    Run(0.1);
    EXPECT_EQ(player->GetStackedItemsCount(), 3);
    EXPECT_EQ(player->playerContents, PlayerContents::Food);

    // An empty station keeps the player's run waiting for the next item, which is taken
    // while it is still hopping onto the station and lands on the carry stack all the same.
    Run(0.3);
    EXPECT_TRUE(Loading(*player));
    machine->tweenDelay = 1.0f;
    engine::GameObject& fresh = MakeItem("Fresh");
    machine->AddToStack(fresh);
    Run(0.1);
    EXPECT_EQ(player->GetStackedItemsCount(), 4);
    EXPECT_EQ(Pulses(), 4);
    EXPECT_EQ(Picks(), 1);

    // Leaving the station ends the run at its next step; the next run sounds again.
    machine->CarrierLeft(*player);
    Run(0.1);
    EXPECT_FALSE(Loading(*player));
    Load(*player, *other);
    EXPECT_EQ(player->GetStackedItemsCount(), 5);
    EXPECT_EQ(Picks(), 2);
    Run(1.0);
    EXPECT_NEAR(glm::distance(fresh.transform().LocalPosition(), glm::vec3(0, 0.9f, 0)), 0, 1e-5f);
}

// The hands hold nothing from the last drop on; the run itself ends one step later.
TEST_F(StackingSystemTest, TenItemsDropInAboutNineTenthsOfASecondAndTheRunEndsOneStepLater) {
    StackingSystem* player;
    StackingHandler* machine;
    StackingHandler* counter;
    {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 10);
        machine = &MakeStation("Machine", PlayerContents::Food, 10);
        counter = &MakeStation("Counter", PlayerContents::Food, 0);
    }
    Settle();
    Load(*player, *machine);
    Run(1.0);
    machine->CarrierLeft(*player);
    ASSERT_EQ(player->GetStackedItemsCount(), 10);
    Run(0.2);

    Drop(*player, *counter);
    EXPECT_EQ(player->GetStackedItemsCount(), 9);
    Run(0.85);
    EXPECT_EQ(player->GetStackedItemsCount(), 1);
    Run(0.1);
    EXPECT_EQ(player->GetStackedItemsCount(), 0);
    EXPECT_EQ(counter->soupsMade.size(), 10u);
    EXPECT_EQ(player->playerContents, PlayerContents::None);
    EXPECT_FLOAT_EQ(player->curOffsetVal, 0.0f);
    EXPECT_TRUE(Dropping(*player));

    Run(0.1);
    EXPECT_EQ(player->playerContents, PlayerContents::None);
    EXPECT_FLOAT_EQ(player->curOffsetVal, 0.0f);
    EXPECT_FALSE(Dropping(*player));
    EXPECT_EQ(Pulses(), 20);
}

TEST_F(StackingSystemTest, CarriedItemsStackByTheirKindsHeightAndTraysSitForward) {
    struct Case {
        PlayerContents kind;
        float step;
        float forward;
    } cases[] = {
        {PlayerContents::Food, 0.3f, 0.0f},
        {PlayerContents::Tray, 0.1f, 0.5f},
        {PlayerContents::DirtyTray, 0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.kind));
        NewScene();
        StackingSystem* player;
        StackingHandler* source;
        StackingHandler* drop;
        {
            auto build = GetScene().Build();
            player = &MakeCarrier("Player", false, 10);
            source = &MakeStation("Source", c.kind, 4);
            drop = &MakeStation("Drop", c.kind, 0);
        }
        Settle();
        Load(*player, *source);
        Run(0.25);
        source->CarrierLeft(*player);
        ASSERT_EQ(player->GetStackedItemsCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const engine::Transform& t = player->stackedItems[static_cast<size_t>(i)]->transform();
            EXPECT_EQ(t.Parent(), player->stackingPos.Get());
            EXPECT_NEAR(
                glm::distance(t.LocalPosition(), glm::vec3(0, c.step * static_cast<float>(i), c.forward)), 0,
                1e-5f)
                << i;
        }
        EXPECT_NEAR(player->curOffsetVal, 3 * c.step, 1e-5f);

        // Drop the top two, then load again: the next item goes where the second one was.
        Drop(*player, *drop);
        Run(0.15);
        drop->CarrierLeft(*player);
        Run(0.1);
        ASSERT_EQ(player->GetStackedItemsCount(), 1);
        EXPECT_NEAR(player->curOffsetVal, c.step, 1e-5f);
        Load(*player, *source);
        source->CarrierLeft(*player);
        Run(0.2);
        ASSERT_EQ(player->GetStackedItemsCount(), 2);
        EXPECT_NEAR(glm::distance(player->stackedItems[1]->transform().LocalPosition(),
                                  glm::vec3(0, c.step, c.forward)),
                    0, 1e-5f);
    }
}

TEST_F(StackingSystemTest, AStackNeverMixesKindsAndAFullOneShowsItsSignFirst) {
    StackingSystem* player;
    StackingHandler* bread;
    StackingHandler* trays;
    StackingHandler* counter;
    {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 3);
        bread = &MakeStation("Bread", PlayerContents::Food, 3);
        trays = &MakeStation("Trays", PlayerContents::Tray, 3);
        counter = &MakeStation("Counter", PlayerContents::Food, 0);
    }
    Settle();
    EXPECT_FALSE(MaxShown(*player));
    Load(*player, *bread);
    Run(0.15);
    bread->CarrierLeft(*player);
    Run(0.1);
    ASSERT_EQ(player->GetStackedItemsCount(), 2);

    // Holding food at the tray stack: nothing moves and the run is over at once.
    Load(*player, *trays);
    EXPECT_FALSE(Loading(*player));
    EXPECT_EQ(trays->soupsMade.size(), 3u);
    EXPECT_FALSE(MaxShown(*player));

    // With a full food stack the sign shows before the kind is even looked at.
    Load(*player, *bread);
    bread->CarrierLeft(*player);
    Run(0.1);
    ASSERT_EQ(player->GetStackedItemsCount(), 3);
    Load(*player, *trays);
    EXPECT_TRUE(MaxShown(*player));
    EXPECT_EQ(trays->soupsMade.size(), 3u);

    // Dropping hides the sign. Right after the last food item the hands hold nothing, so the
    // tray stack loads at once, before the dropping run's next step.
    Drop(*player, *counter);
    EXPECT_FALSE(MaxShown(*player));
    Run(0.25);
    ASSERT_EQ(player->GetStackedItemsCount(), 0);
    ASSERT_TRUE(Dropping(*player));
    EXPECT_EQ(player->playerContents, PlayerContents::None);
    Load(*player, *trays);
    EXPECT_EQ(player->playerContents, PlayerContents::Tray);
    EXPECT_EQ(trays->soupsMade.size(), 2u);
}

// Five items come at 0 to 0.4 s. The step at 0.5 s finds the hands full, shows the sign, ends the
// run and hands the worker back, so nothing of this may be seen at 0.45 s.
TEST_F(StackingSystemTest, AWorkerStopsAtCapacityOneStepLaterAndIsHandedBackThen) {
    StackingSystem* worker;
    StackingHandler* machine;
    {
        auto build = GetScene().Build();
        MakeAudio();
        worker = &MakeCarrier("Worker", true, 5);
        machine = &MakeStation("Machine", PlayerContents::Food, 8);
    }
    Settle();
    // The clock does not start at zero after Settle, so the hand-back time is measured from here.
    double start = Now();
    Load(*worker, *machine);
    Run(0.45);
    EXPECT_EQ(worker->GetStackedItemsCount(), 5);
    EXPECT_EQ(HandBacks(*worker).calls, 0);
    EXPECT_FALSE(MaxShown(*worker));

    Run(0.1);
    EXPECT_EQ(worker->GetStackedItemsCount(), 5);
    EXPECT_TRUE(MaxShown(*worker));
    EXPECT_FALSE(Loading(*worker));
    EXPECT_EQ(HandBacks(*worker).calls, 1);
    EXPECT_NEAR(HandBacks(*worker).lastTime - start, 0.5, 1e-3);
    EXPECT_EQ(machine->soupsMade.size(), 3u);
    // The scene does have its sound player, so zero means that the worker kept quiet and not that
    // there was nothing to play on.
    EXPECT_EQ(Picks(), 0);
    EXPECT_EQ(Pulses(), 0);
}

// Steps at 0 to 0.3 s clear the seat although capacity is 2. The sign must stay hidden too, since
// for this kind being over the limit is not being full.
TEST_F(StackingSystemTest, DirtyTraysAreTakenBeyondCapacity) {
    StackingSystem* player;
    StackingHandler* seat;
    {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 2);
        seat = &MakeStation("Seat", PlayerContents::DirtyTray, 4);
    }
    Settle();
    Load(*player, *seat);
    Run(0.5);
    EXPECT_EQ(player->GetStackedItemsCount(), 4);
    EXPECT_TRUE(seat->soupsMade.empty());
    EXPECT_FALSE(MaxShown(*player));
}

// Unlike the player's run, which waits at an empty station, a worker's ends there. Both hand-backs
// come one step after the last item moved, at 0.3 s for three items.
TEST_F(StackingSystemTest,
       AWorkerIsHandedBackOnceWhenAStationRunsDryOrItsStackEmptiesAndNeverSoundsOrPulses) {
    StackingSystem* worker;
    StackingHandler* machine;
    StackingHandler* counter;
    {
        auto build = GetScene().Build();
        MakeAudio();
        worker = &MakeCarrier("Worker", true, 5);
        machine = &MakeStation("Machine", PlayerContents::Food, 3);
        counter = &MakeStation("Counter", PlayerContents::Food, 0);
    }
    Settle();
    Load(*worker, *machine);
    Run(1.0);
    EXPECT_EQ(worker->GetStackedItemsCount(), 3);
    EXPECT_FALSE(Loading(*worker));
    EXPECT_EQ(HandBacks(*worker).calls, 1);

    Drop(*worker, *counter);
    // All three items are down after 0.2 s, yet the count is still the one from loading: empty
    // hands are noticed at the next step.
    Run(0.25);
    EXPECT_EQ(counter->soupsMade.size(), 3u);
    EXPECT_EQ(HandBacks(*worker).calls, 1);
    Run(0.1);
    EXPECT_EQ(HandBacks(*worker).calls, 2);
    EXPECT_FALSE(Dropping(*worker));
    EXPECT_EQ(worker->playerContents, PlayerContents::None);
    // A further second without a change shows that the hand-back is not repeated.
    Run(1.0);
    EXPECT_EQ(HandBacks(*worker).calls, 2);
    EXPECT_EQ(Picks(), 0);
    EXPECT_EQ(Pulses(), 0);
}

// A worker goes back to choosing a job only when a run ends at its own checks (full hands, an
// empty station, empty hands); a run that ends because the worker walked out or met the wrong
// kind leaves the worker's state machine alone.
TEST_F(StackingSystemTest, AWorkerIsNotHandedBackWhenItsRunEndsByLeavingOrByTheWrongKind) {
    enum class Act { Load, Drop };
    struct Case {
        const char* name;
        Act act;
        PlayerContents held;
        PlayerContents station;
        bool leave;  // the flag is cleared after the first step
    } cases[] = {
        {"walked out while loading", Act::Load, PlayerContents::None, PlayerContents::Food, true},
        {"holding trays at the bread", Act::Load, PlayerContents::Tray, PlayerContents::Food, false},
        {"walked out while dropping", Act::Drop, PlayerContents::Food, PlayerContents::Food, true},
        {"dropping bread on trays", Act::Drop, PlayerContents::Food, PlayerContents::Tray, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        NewScene();
        StackingSystem* worker;
        StackingHandler* station;
        StackingHandler* supply = nullptr;
        {
            auto build = GetScene().Build();
            worker = &MakeCarrier("Worker", true, 5);
            station = &MakeStation("Station", c.station, c.act == Act::Load ? 4 : 0);
            if (c.held != PlayerContents::None) supply = &MakeStation("Supply", c.held, 3);
        }
        Settle();
        if (supply) {
            Load(*worker, *supply);
            Run(0.25);
            supply->CarrierLeft(*worker);
            Run(0.1);
            ASSERT_EQ(worker->GetStackedItemsCount(), 3);
        }
        const int before = HandBacks(*worker).calls;
        if (c.act == Act::Load)
            Load(*worker, *station);
        else
            Drop(*worker, *station);
        if (c.leave) station->CarrierLeft(*worker);
        Run(1.0);
        EXPECT_FALSE(Loading(*worker));
        EXPECT_FALSE(Dropping(*worker));
        EXPECT_EQ(HandBacks(*worker).calls, before);
    }
}

TEST_F(StackingSystemTest, TwoStationsAtOnceRunTwoInterleavedRunsAndAVanishedStationEndsItsRun) {
    StackingSystem* player;
    StackingHandler* left;
    StackingHandler* right;
    {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 10);
        left = &MakeStation("Left", PlayerContents::Food, 3);
        right = &MakeStation("Right", PlayerContents::Food, 3);
    }
    Settle();
    Load(*player, *left);
    Load(*player, *right);
    EXPECT_EQ(player->GetStackedItemsCount(), 2);
    Run(0.1);
    EXPECT_EQ(player->GetStackedItemsCount(), 4);
    EXPECT_EQ(left->soupsMade.size(), 1u);
    EXPECT_EQ(right->soupsMade.size(), 1u);

    GetScene().Destroy(left->gameObject());
    Run(0.2);
    EXPECT_EQ(player->GetStackedItemsCount(), 5);
    right->CarrierLeft(*player);
    Run(0.1);
    EXPECT_FALSE(Loading(*player));
}

TEST_F(StackingSystemTest, IkIsOnExactlyWhileTheStackHoldsItems) {
    StackingSystem* player;
    engine::IkSolver* ik;
    StackingHandler* machine;
    StackingHandler* counter;
    {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 5);
        ik = &player->gameObject().AddComponent<engine::IkSolver>();
        player->ik = ik;
        machine = &MakeStation("Machine", PlayerContents::Food, 1);
        counter = &MakeStation("Counter", PlayerContents::Food, 0);
    }
    EXPECT_FALSE(ik->IsEnabled());
    Settle();
    EXPECT_FALSE(ik->IsEnabled());
    Load(*player, *machine);
    machine->CarrierLeft(*player);
    Settle();
    EXPECT_TRUE(ik->IsEnabled());
    Drop(*player, *counter);
    counter->CarrierLeft(*player);
    Settle();
    EXPECT_FALSE(ik->IsEnabled());
}

TEST_F(StackingSystemTest, CapacityUpgradesReachTheirOwnStacksAndAreKeptAcrossRestarts) {
    StackingSystem* player;
    StackingSystem* worker;
    StackingSystem* other;
    auto make = [&] {
        auto build = GetScene().Build();
        player = &MakeCarrier("Player", false, 4);
        worker = &MakeCarrier("Worker", true, 3);
        other = &MakeCarrier("Other", true, 3);
    };
    make();
    ShopEvents::Of(*scene).IncrementLimitPlayer();
    EXPECT_EQ(player->capacity, 6);
    EXPECT_EQ(worker->capacity, 3);
    EXPECT_EQ(prefs->GetInt("LimitFalse", -1), 6);
    EXPECT_FALSE(prefs->HasKey("LimitTrue"));

    other->SetEnabled(false);
    ShopEvents::Of(*scene).IncrementLimitWorker();
    EXPECT_EQ(player->capacity, 6);
    EXPECT_EQ(worker->capacity, 5);
    EXPECT_EQ(other->capacity, 3);
    EXPECT_EQ(prefs->GetInt("LimitTrue", -1), 5);

    // Every worker, old or newly hired, reads the one shared worker key.
    NewScene();
    make();
    EXPECT_EQ(player->capacity, 6);
    EXPECT_EQ(worker->capacity, 5);
    EXPECT_EQ(other->capacity, 5);

    // The sum saturates instead of overflowing.
    player->capacity = std::numeric_limits<int32_t>::max() - 1;
    ShopEvents::Of(*scene).IncrementLimitPlayer();
    EXPECT_EQ(player->capacity, std::numeric_limits<int32_t>::max());
}

TEST_F(StackingSystemTest, TheCarryPiecesLoadFromASceneFileAndAMissingStackPointIsNamed) {
    constexpr const char* kShop = R"({
      "objects": [
        { "name": "Audio", "components": [
            { "type": "AudioSource" },
            { "type": "AudioManager", "sounds": [
                { "name": "Pick", "clip": "pick", "source": "Audio", "pitch": 1.1 } ] } ] },
        { "name": "Player", "components": [
            { "type": "StackingSystem", "stackingPos": "Player/Stack", "maxText": "Player/Max",
              "capacity": 4, "incrementAmount": 1, "offset": 0.25, "offsetForPackage": 0.1,
              "forwardOffsetForTray": 0.4, "tweenDelay": 0.1, "coroutineDelay": 0.2 } ],
          "children": [{ "name": "Stack" }, { "name": "Max" }] },
        { "name": "Machine", "components": [
            { "type": "StackingHandler", "contents": "Food", "stackPivot": "Machine/Pivot",
              "tweenDelay": 0.1, "jumpPower": 0.5, "yOffset": 0.2 },
            { "type": "Collider", "isTrigger": true },
            { "type": "DishCounter", "toDrop": false, "stack": "Machine" } ],
          "children": [{ "name": "Pivot" }] }
      ] })";
    engine::SceneLoader::LoadText(GetScene(), kShop, "shop.json");
    auto* player = GetScene().Find("Player")->GetComponent<StackingSystem>();
    auto* trigger = GetScene().Find("Machine")->GetComponent<DishCounter>();
    ASSERT_TRUE(player && trigger && trigger->stack);
    EXPECT_EQ(player->capacity, 4);
    EXPECT_FALSE(trigger->toDrop);
    Settle();
    EXPECT_FALSE(player->maxText->ActiveSelf());

    trigger->stack->AddToStack(MakeItem("Loaf"));
    Load(*player, *trigger->stack);
    EXPECT_EQ(player->GetStackedItemsCount(), 1);
    auto plays = engine::Audio::Of(GetScene()).NullDevice()->Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);  // the row's default
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.1f);

    std::string broken = kShop;
    const std::string stackPoint = "\"stackingPos\": \"Player/Stack\", ";
    broken.erase(broken.find(stackPoint), stackPoint.size());
    NewScene();
    try {
        engine::SceneLoader::LoadText(GetScene(), broken, "shop.json");
        ADD_FAILURE() << "a carry stack without its stack point loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("stackingPos"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Player"), std::string::npos) << e.what();
    }
}

class StackingOnboardingTest : public StackingSystemTest {
protected:
    // Lists a single state, which the manager must have entered after the first frame; the test
    // asserts that before it acts.
    BoardingManager& MakeBoarding(BoardingState state, bool allDropped) {
        BoardingManager& b = GetScene().CreateObject("Boarding").AddComponent<BoardingManager>();
        b.requiredStates = {state};
        b.allDropped = allDropped;
        return b;
    }
};

// A row names the mission, the act, the station's kind and the mission expected afterwards.
// Picking up needs the matching kind, a drop advances with empty hands too, and a worker's runs
// leave the mission alone.
TEST_F(StackingOnboardingTest, ThePlayersRunsAdvanceThePickAndDropMissions) {
    enum class Act { Load, Drop };
    struct Case {
        BoardingState state;
        Act act;
        PlayerContents station;
        bool allDropped;
        bool worker;
        BoardingState expected;
    } cases[] = {
        {BoardingState::PickSoupForDine, Act::Load, PlayerContents::Food, false, false,
         BoardingState::DropSoupOnDineIn},
        {BoardingState::PickSoupForDine, Act::Load, PlayerContents::Tray, false, false,
         BoardingState::PickSoupForDine},
        {BoardingState::PickSoupForDine, Act::Load, PlayerContents::Food, true, false,
         BoardingState::PickSoupForDine},
        {BoardingState::PickSoupForDine, Act::Load, PlayerContents::Food, false, true,
         BoardingState::PickSoupForDine},
        {BoardingState::PickATray, Act::Load, PlayerContents::Tray, false, false,
         BoardingState::DropTrayOnDineIn},
        {BoardingState::PickATray, Act::Load, PlayerContents::Tray, true, false, BoardingState::PickATray},
        {BoardingState::CleanTheTable, Act::Load, PlayerContents::DirtyTray, false, false,
         BoardingState::PickDirtyDishes},
        // allDropped holds back only the bread and tray pick-ups.
        {BoardingState::CleanTheTable, Act::Load, PlayerContents::DirtyTray, true, false,
         BoardingState::PickDirtyDishes},
        {BoardingState::CleanTheTable, Act::Load, PlayerContents::Food, false, false,
         BoardingState::CleanTheTable},
        // A drop anywhere counts, even when nothing moves.
        {BoardingState::DropSoupOnDineIn, Act::Drop, PlayerContents::Tray, false, false,
         BoardingState::PickATray},
        {BoardingState::DropTrayOnDineIn, Act::Drop, PlayerContents::Food, false, false,
         BoardingState::TakeOrderDineIn},
        {BoardingState::PickDirtyDishes, Act::Drop, PlayerContents::DirtyTray, false, false,
         BoardingState::CleanDishes},
        {BoardingState::TakeOrderDineIn, Act::Drop, PlayerContents::Food, false, false,
         BoardingState::TakeOrderDineIn},
        {BoardingState::DropSoupOnDineIn, Act::Drop, PlayerContents::Food, false, true,
         BoardingState::DropSoupOnDineIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.state) + (c.act == Act::Load ? " load " : " drop ") +
                     engine::EnumToString(c.station) + (c.allDropped ? " allDropped" : "") +
                     (c.worker ? " worker" : ""));
        scene.reset();
        // A fresh store for each case, put in place before the new scene, so the TutIndex saved by
        // one case cannot carry over into the next.
        prefs = engine::PrefsStore::InMemory();
        NewScene();
        BoardingManager* boarding;
        StackingSystem* carrier;
        StackingHandler* station;
        {
            auto build = GetScene().Build();
            boarding = &MakeBoarding(c.state, c.allDropped);
            carrier = &MakeCarrier("Carrier", c.worker, 5);
            station = &MakeStation("Station", c.station, c.act == Act::Load ? 2 : 0);
        }
        Settle();
        ASSERT_EQ(boarding->curState, c.state);
        if (c.act == Act::Load)
            Load(*carrier, *station);
        else
            Drop(*carrier, *station);
        // No frame has run since the call, so the mission must advance as the run starts.
        EXPECT_EQ(boarding->curState, c.expected);
        // Besides the state, the saved progress moves by one. The default of 0 also covers a key
        // that was not written.
        EXPECT_EQ(prefs->GetInt("TutIndex", 0), c.expected == c.state ? 0 : 1);
    }
}

}  // namespace
}  // namespace game
