#include "game/managers/workers_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/managers/shop_events.h"
#include "support/worker_scene.h"

namespace game {
namespace {

using testing::Station;

using Finder = CounterHandlerProfile* (*)(WorkersManager&);

// One row per finder, so the same claims can be checked for each kind of job. The finders are
// lambdas without captures, which lets them convert to the plain function pointer type Finder.
struct FinderCase {
    const char* name;
    Finder finder;
    CounterType type;
    // True for jobs that pick something up, which make sense only where the stack holds items;
    // false for jobs that drop something off.
    bool needsItems;
};

const FinderCase kFinders[] = {
    {"CheckForSoupMachine", [](WorkersManager& m) { return m.CheckForSoupMachine(); },
     CounterType::BreadCounter, true},
    {"CheckForTrayPicking", [](WorkersManager& m) { return m.CheckForTrayPicking(); },
     CounterType::TrayCounter, true},
    {"CheckForTrashOnSeats", [](WorkersManager& m) { return m.CheckForTrashOnSeats(); },
     CounterType::SeatingCounter, true},
    {"CheckForDineInCounter", [](WorkersManager& m) { return m.CheckForDineInCounter(); },
     CounterType::DineInCounter, false},
    {"CheckForTrashThrowingArea", [](WorkersManager& m) { return m.CheckForTrashThrowingArea(); },
     CounterType::DirtyCounter, false},
    {"CheckForDriveThruCounter", [](WorkersManager& m) { return m.CheckForDriveThruCounter(); },
     CounterType::DriveThurCounter, false},
    {"CheckForSoupPackageThrowing", [](WorkersManager& m) { return m.CheckForSoupPackageThrowing(); },
     CounterType::SoupPackageDroppingCounter, false},
};

class WorkersManagerTest : public testing::WorkerScene {
protected:
    // A roster whose stations never meet a worker: the board on its own.
    void BuildBoard() {
        auto build = GetScene().Build();
        MakeFloor();
        // Room for five workers, but none is created as long as no count is stored and no hire is
        // raised, so no worker claims a station before the test does.
        roster = &MakeRoster(MakeWorkerTemplate(), 5, 5);
    }
    // Every call has its own build scope, so stations are created in call order. They join the
    // board only in a later frame, which is why the tests run briefly before asking a finder.
    Station Entry(const std::string& name, CounterType type, int items, glm::vec3 at = {8, 0, 8}) {
        auto build = GetScene().Build();
        return MakePickStation(name, at, type, PlayerContents::Food, items);
    }
    void BuildRoster(int32_t maxWorkers, int spawnPoints, const testing::WorkerTuning& tuning = {}) {
        auto build = GetScene().Build();
        MakeFloor();
        roster = &MakeRoster(MakeWorkerTemplate(tuning), maxWorkers, spawnPoints);
    }

    WorkersManager* roster = nullptr;
};

TEST_F(WorkersManagerTest, AnEmptyBoardAnswersNoneToEveryFinder) {
    BuildBoard();
    Run(0.05);
    for (const FinderCase& f : kFinders) EXPECT_EQ(f.finder(*roster), nullptr) << f.name;
}

TEST_F(WorkersManagerTest, EachFinderClaimsTheFirstFreeEntryOfItsKindAndPickJobsNeedItems) {
    for (const FinderCase& f : kFinders) {
        SCOPED_TRACE(f.name);
        NewScene();
        BuildBoard();
        // A stocked station of another kind, placed first so that a finder ignoring the kind would
        // pick it. The bread finder needs a tray station here, since a bread one would be a valid
        // answer.
        Station other = Entry(
            "Other",
            f.type == CounterType::BreadCounter ? CounterType::TrayCounter : CounterType::BreadCounter, 3);
        Station empty = Entry("Empty", f.type, 0);
        Station stocked = Entry("Stocked", f.type, 2);
        Run(0.05);
        CounterHandlerProfile* first = f.finder(*roster);
        // A seat or machine with nothing on it is never offered; a drop station always is.
        EXPECT_EQ(first, f.needsItems ? stocked.entry : empty.entry);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isMarkedByAi);
        CounterHandlerProfile* second = f.finder(*roster);
        // The first claim is still held. A pick finder has only the empty station left and answers
        // none, while a drop finder moves on from the empty station to the stocked one.
        EXPECT_EQ(second, f.needsItems ? nullptr : stocked.entry);
        EXPECT_EQ(f.finder(*roster), nullptr);
        EXPECT_FALSE(other.entry->isMarkedByAi);
    }
}

TEST_F(WorkersManagerTest, TwoBreadMachinesAreHandedOutInRegistrationOrder) {
    BuildBoard();
    Station a = Entry("MachineA", CounterType::BreadCounter, 2);
    Station b = Entry("MachineB", CounterType::BreadCounter, 2);
    Run(0.05);
    ASSERT_EQ(roster->allCounters.size(), 2u);
    EXPECT_EQ(roster->CheckForSoupMachine(), a.entry);
    EXPECT_EQ(roster->CheckForSoupMachine(), b.entry);
    EXPECT_EQ(roster->CheckForSoupMachine(), nullptr);

    // Claims last until released. Both are given back here, so only the missing items can explain
    // why machine A is passed over next.
    a.entry->Release();
    b.entry->Release();
    while (!a.stack->IsEmpty()) a.stack->GetLastSoupItem();
    EXPECT_EQ(roster->CheckForSoupMachine(), b.entry) << "an empty machine A is skipped";
}

// Bread is offered only while some counter is below its stock limit; a counter without one, or
// no counter at all, never holds it back. Drops are never refused: what is carried still goes.
TEST_F(WorkersManagerTest, BreadIsOfferedOnlyWhileACounterIsBelowItsStockLimit) {
    // A limit of 0 means no limit, which is why 40 loaves still leave bread on offer. With several
    // counters one with room is enough: {3, 3} alone stops the offer, but adding {3, 1} brings it
    // back.
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int>> counters;  // stock limit, loaves on it
        bool offered;
    };
    const Case cases[] = {
        {"no counter", {}, true},
        {"no limit", {{0, 40}}, true},
        {"below the limit", {{3, 2}}, true},
        {"at the limit", {{3, 3}}, false},
        {"beyond the limit", {{3, 5}}, false},
        {"one counter full, one with room", {{3, 3}, {3, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewScene();
        BuildBoard();
        Station machine = Entry("Machine", CounterType::BreadCounter, 2);
        std::vector<Station> counters;
        for (size_t i = 0; i < c.counters.size(); ++i) {
            counters.push_back(Entry("Counter" + std::to_string(i), CounterType::DineInCounter,
                                     c.counters[i].second, {8, 0, 4.0f - 3.0f * static_cast<float>(i)}));
            counters.back().entry->stockLimit = c.counters[i].first;
        }
        Run(0.05);
        EXPECT_EQ(roster->CheckForSoupMachine(), c.offered ? machine.entry : nullptr);
        if (!counters.empty()) {
            // Holds even for the counter with 5 loaves at a limit of 3, so a worker already
            // carrying bread can still get rid of it.
            EXPECT_NE(roster->CheckForDineInCounter(), nullptr);
        }
    }
}

TEST_F(WorkersManagerTest, EntriesJoinOnceWhenFirstShownAfterTheOthersAndStayWhenHidden) {
    BuildBoard();
    Station hidden = Entry("Hidden", CounterType::BreadCounter, 2);
    // Hidden before any frame has run, so it has not joined yet, although it was created first.
    hidden.object->SetActive(false);
    Station shown = Entry("Shown", CounterType::BreadCounter, 2);
    Run(0.05);
    ASSERT_EQ(roster->allCounters.size(), 1u);
    hidden.object->SetActive(true);
    Run(0.05);
    // The entry has already joined by itself, so this explicit second add must change nothing.
    roster->AddNewCounter(*hidden.entry);
    ASSERT_EQ(roster->allCounters.size(), 2u) << "no duplicates";
    // Second in the list despite being created first: order on the board follows the first
    // showing, and that order decides who is handed out first.
    EXPECT_EQ(roster->allCounters[1].Get(), hidden.entry);

    // Hidden again, it stays on the board but is not handed out.
    shown.object->SetActive(false);
    hidden.object->SetActive(false);
    EXPECT_EQ(roster->allCounters.size(), 2u);
    // A refused entry must not be marked either, or the same finder could not return it once it is
    // shown again below.
    EXPECT_EQ(roster->CheckForSoupMachine(), nullptr);
    hidden.object->SetActive(true);
    EXPECT_EQ(roster->CheckForSoupMachine(), hidden.entry);
}

TEST_F(WorkersManagerTest, StoredCountRecreatesWorkersAtTheFirstSpawnPointsAndTheNextHireUsesTheNext) {
    prefs->SetInt("WorkersCount", 3);
    BuildRoster(5, 5);
    Step();
    ASSERT_EQ(roster->curWorkers.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(
            glm::distance(Worker(*roster, k).transform().Position(), roster->spawnPositions[k]->Position()),
            0, 1e-3)
            << k;
    ShopEvents::Of(*scene).AddWorkerEvent();
    ASSERT_EQ(roster->curWorkers.size(), 4u);
    EXPECT_NEAR(
        glm::distance(Worker(*roster, 3).transform().Position(), roster->spawnPositions[3]->Position()), 0,
        1e-3);
    EXPECT_EQ(prefs->GetInt("WorkersCount", 0), 4);

    // The next launch brings the same four back.
    NewScene();
    BuildRoster(5, 5);
    Step();
    EXPECT_EQ(roster->curWorkers.size(), 4u);
}

TEST_F(WorkersManagerTest, AFullRosterHiresNobodyAndKeepsTheStoredCount) {
    prefs->SetInt("WorkersCount", 2);
    BuildRoster(2, 4);
    Run(0.05);
    ShopEvents::Of(*scene).AddWorkerEvent();
    EXPECT_EQ(roster->curWorkers.size(), 2u);
    EXPECT_EQ(prefs->GetInt("WorkersCount", 0), 2);
}

TEST_F(WorkersManagerTest, AHandEditedCountBringsBackOnlyTheWorkersThatFit) {
    struct Case {
        int32_t stored, maxWorkers;
        int spawnPoints;
        size_t expected;
    } cases[] = {{9, 3, 5, 3}, {9, 5, 2, 2}, {-4, 3, 3, 0}, {2, 3, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " stored, max " + std::to_string(c.maxWorkers) + ", " +
                     std::to_string(c.spawnPoints) + " spawn points");
        prefs->SetInt("WorkersCount", c.stored);
        engine::Log::Capture log;
        NewScene();
        BuildRoster(c.maxWorkers, c.spawnPoints);
        Step();
        EXPECT_EQ(roster->curWorkers.size(), c.expected);
        // Hiring never reads past the spawn points either.
        for (int i = 0; i < 3; ++i) ShopEvents::Of(*scene).AddWorkerEvent();
        EXPECT_EQ(static_cast<int32_t>(roster->curWorkers.size()), std::min(c.maxWorkers, c.spawnPoints));
    }
}

TEST_F(WorkersManagerTest, FewerSpawnPointsThanTheLimitIsAnErrorAtLoadNamingTheManager) {
    constexpr const char* kScene = R"({
      "templates": {
        "Worker": { "components": [
          { "type": "NavAgent" },
          { "type": "Collider", "isTrigger": true },
          { "type": "StackingSystem", "isForAI": true, "stackingPos": ".", "capacity": 2 },
          { "type": "WorkerSystem", "agentSettings": ".", "statesWhenNoContents": ["PickingBread"],
            "statesWhenFood": ["DroppingOnDineInCounter"], "moveSpeed": 3, "accuracy": 0.3 } ] }
      },
      "objects": [
        { "name": "Spawns", "children": [{ "name": "A" }, { "name": "B" }] },
        { "name": "Managers", "components": [
          { "type": "WorkersManager", "workerPrefab": "Worker", "maxWorkerAllowed": 3,
            "spawnPositions": ["Spawns/A", "Spawns/B"] } ] }
      ]
    })";
    engine::Log::Capture log;
    engine::SceneLoader::LoadText(GetScene(), kScene, "workers.json");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Managers: WorkersManager has 2 spawnPositions for maxWorkerAllowed 3"));
}

TEST_F(WorkersManagerTest, WorkerUpgradesReachEveryWorkerAndTheOnesHiredLater) {
    // Bought before anyone is hired: stored for the first hire.
    BuildRoster(5, 5, {.moveSpeed = 4, .speedIncrement = 0.5f, .capacity = 3});
    Run(0.05);
    ShopEvents::Of(*scene).IncrementSpeedWorker();
    ShopEvents::Of(*scene).IncrementLimitWorker();
    ShopEvents::Of(*scene).AddWorkerEvent();
    Step();
    EXPECT_FLOAT_EQ(Worker(*roster, 0).moveSpeed, 4.5f);
    EXPECT_EQ(Carry(Worker(*roster, 0)).capacity, 5);

    // Two speed upgrades with a worker, then a hire: the new one starts at the stored speed.
    ShopEvents::Of(*scene).IncrementSpeedWorker();
    ShopEvents::Of(*scene).IncrementSpeedWorker();
    ShopEvents::Of(*scene).IncrementLimitWorker();
    ShopEvents::Of(*scene).AddWorkerEvent();
    Run(0.05);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(Worker(*roster, k).moveSpeed, 5.5f);
        EXPECT_FLOAT_EQ(Worker(*roster, k).agentSettings->speed, 5.5f);
        EXPECT_EQ(Carry(Worker(*roster, k)).capacity, 7);
    }
    EXPECT_FLOAT_EQ(prefs->GetFloat("WorkerSpeed", 0), 5.5f);
    EXPECT_EQ(prefs->GetInt("LimitTrue", 0), 7);
}

}  // namespace
}  // namespace game
