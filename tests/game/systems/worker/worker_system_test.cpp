#include "game/systems/worker/worker_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "game/managers/shop_events.h"
#include "support/worker_scene.h"

namespace game {
namespace {

const glm::vec3 kMachineAt{6, 0, 6};
const glm::vec3 kCounterAt{-6, 0, 6};
const glm::vec3 kShelfAt{0, 0, 9};
// Far from the other stations, for the tests that must catch a worker while it is still walking.
const glm::vec3 kFarAt{10, 0, -10};

class WorkerSystemTest : public testing::WorkerScene {
protected:
    // A roster of `workers` hired workers and the dine-in counter; stations are added by each test.
    void BuildShop(int workers, const testing::WorkerTuning& tuning = {}) {
        // Stored before the build so that the count is there when the roster comes up.
        prefs->SetInt("WorkersCount", workers);
        auto build = GetScene().Build();
        MakeFloor();
        roster = &MakeRoster(MakeWorkerTemplate(tuning), 5, 5);
        counter = MakeDropCounter(kCounterAt);
    }
    testing::Station AddPick(const std::string& name, glm::vec3 at, CounterType type, PlayerContents kind,
                             int items) {
        auto build = GetScene().Build();
        return MakePickStation(name, at, type, kind, items);
    }
    // The tests run at least one frame before they ask for a worker.
    WorkerSystem& W(size_t k) { return Worker(*roster, k); }
    // Measured between the objects' own positions, height included. Arrival is judged against the
    // station's pivot instead, so this is not the worker's own test.
    bool Near(WorkerSystem& w, const testing::Station& st, float metres) {
        return glm::distance(w.transform().Position(), st.object->transform().Position()) < metres;
    }
    // Frame by frame, checking `each` after every frame.
    bool RunWatching(const std::function<bool()>& done, double maxSeconds,
                     const std::function<void()>& each) {
        // The check runs before the end condition, so a fault on the very last frame is still
        // seen.
        return RunUntil(
            [&] {
                each();
                return done();
            },
            maxSeconds);
    }
    // Stands the worker still: out of the crowd, it stays where the test puts it.
    void Freeze(WorkerSystem& w) { w.agentSettings->SetEnabled(false); }

    // Both belong to the current scene, so after NewScene they are stale until BuildShop runs
    // again.
    WorkersManager* roster = nullptr;
    testing::Station counter;
};

TEST_F(WorkerSystemTest, AWorkerPicksBreadDeliversItAndReleasesEachStationAsItWalksOut) {
    BuildShop(1);
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_EQ(w.curState, WorkerState::PickingBread) << "a claim on its first frame";
    EXPECT_EQ(w.curCounterToHandle.Get(), machine.entry);
    EXPECT_TRUE(machine.entry->isMarkedByAi);

    // Faults are gathered in flags and checked once after the run, so that one fault does not fail
    // on each of hundreds of frames.
    bool triggerOnWhileWalking = false, idleWhileBusy = false, machineHeldAfterLeaving = false,
         blendWalking = false;
    ASSERT_TRUE(RunWatching([&] { return counter.stack->soupsMade.size() == 3; }, 15,
                            [&] {
                                // Truly under way: it has a job, it moves, and it is more than 1.2
                                // m from both stations, so the trigger's proper use at either end
                                // is left out.
                                bool walking = w.curState != WorkerState::Waiting &&
                                               w.agentSettings->Velocity() != glm::vec3(0) &&
                                               !Near(w, machine, 1.2f) && !Near(w, counter, 1.2f);
                                if (walking && TriggerOn(w)) triggerOnWhileWalking = true;
                                if (walking && MoveBlend(w) == 1) blendWalking = true;
                                if (w.curState != WorkerState::Waiting && w.idleVfx->ActiveSelf())
                                    idleWhileBusy = true;
                                // The 2.5 m leave room for the trigger to get clear of the machine
                                // and report the walk-out before a claim still standing counts as
                                // a fault.
                                if (w.curState == WorkerState::DroppingOnDineInCounter &&
                                    !Near(w, machine, 2.5f) && machine.entry->isMarkedByAi)
                                    machineHeldAfterLeaving = true;
                            }));
    EXPECT_FALSE(triggerOnWhileWalking);
    EXPECT_TRUE(blendWalking);
    EXPECT_FALSE(idleWhileBusy);
    EXPECT_FALSE(machineHeldAfterLeaving);
    EXPECT_TRUE(machine.stack->IsEmpty());

    // Done and nothing left to pick: it waits at the counter, which it keeps claimed.
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::Waiting; }, 2));
    Run(3);
    EXPECT_EQ(w.curState, WorkerState::Waiting);
    EXPECT_TRUE(w.idleVfx->ActiveSelf());
    EXPECT_EQ(MoveBlend(w), 0);
    // The claim ends by walking out, not by finishing the job, and this worker has not left yet.
    EXPECT_TRUE(counter.entry->isMarkedByAi);
    EXPECT_EQ(w.curCounterToHandle.Get(), counter.entry);
    EXPECT_EQ(Carry(w).playerContents, PlayerContents::None);
    EXPECT_EQ(w.jobsDone, 2) << "one load, one drop";

    // Bread again: it walks off, and the counter is free once it is out.
    Stock(*machine.stack, 1);
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::PickingBread; }, 1));
    // The same 2.5 m margin as above, followed by two frames for the walk-out to be handled.
    ASSERT_TRUE(RunUntil([&] { return !Near(w, counter, 2.5f); }, 5));
    Step(2);
    EXPECT_FALSE(counter.entry->isMarkedByAi);
}

// A worker or the baker already standing on a station's stand point: the arriving worker takes
// another of the station's points, a body's width away, and does the same jobs it would have done
// standing on them. Without the other points it stands in the one already there.
TEST_F(WorkerSystemTest, AWorkerArrivingWhereAnotherBodyStandsTakesAFreeStandPointAndTheSameJobs) {
    // Across the figure's arms.
    constexpr float kBodyWidth = 0.87f;
    struct Case {
        bool baker;   // else an idle worker stands there
        bool spread;  // the station offers more stand points
    };
    struct Outcome {
        std::vector<std::string> jobs;
        float nearest = 1e9f;  // the working worker at the shelf to the body standing there
        long jobsDone = 0;
        size_t delivered = 0;
    };
    const auto play = [&](Case c) {
        Outcome out;
        // A fresh shop each time: a new store and a new scene on it.
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        testing::WorkerTuning tuning;
        tuning.statesWhenNoContents = {WorkerState::PickingTray};
        tuning.capacity = 2;
        BuildShop(c.baker ? 1 : 2, tuning);
        testing::Station shelf =
            AddPick("Shelf", kShelfAt, CounterType::TrayCounter, PlayerContents::Tray, 4);
        engine::Transform* blocker = nullptr;
        {
            auto build = GetScene().Build();
            if (c.spread)
                for (float x : {-1.0f, 1.0f}) {
                    engine::GameObject& p = GetScene().CreateObject("ShelfSide", &shelf.object->transform());
                    p.transform().SetLocalPosition({x, 0, 0});
                    shelf.entry->standPoints.emplace_back(&p.transform());
                }
            if (c.baker) blocker = &MakePlayer(shelf.entry->pivotPos->Position()).transform();
        }
        Run(0.05);
        if (!c.baker) {
            // Hired for bread in a shop without a machine: it stands on the shelf's spot, idle.
            WorkerSystem& idle = W(1);
            idle.statesWhenNoContents = {WorkerState::PickingBread};
            Freeze(idle);
            idle.transform().SetPosition(shelf.entry->pivotPos->Position());
            blocker = &idle.transform();
        }
        WorkerSystem& w = W(0);
        const CounterHandlerProfile* last = nullptr;
        RunWatching(
            [&] { return counter.tray->soupsMade.size() == 4; }, 30,
            [&] {
                if (w.curCounterToHandle.Get() != last && w.curCounterToHandle) {
                    last = w.curCounterToHandle.Get();
                    out.jobs.push_back(last->gameObject().Name() + " " + engine::EnumToString(w.curState));
                }
                if (w.curCounterToHandle.Get() == shelf.entry && TriggerOn(w) &&
                    Carry(w).GetStackedItemsCount() > 0) {
                    glm::vec3 a = w.transform().Position(), b = blocker->Position();
                    out.nearest =
                        std::min(out.nearest, glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)));
                }
            });
        out.jobsDone = w.jobsDone;
        out.delivered = counter.tray->soupsMade.size();
        return out;
    };
    for (bool baker : {false, true}) {
        SCOPED_TRACE(baker ? "the baker stands there" : "an idle worker stands there");
        const Outcome alone = play({baker, false});
        const Outcome spread = play({baker, true});
        EXPECT_LT(alone.nearest, kBodyWidth) << "the fixture shows the fault";
        EXPECT_GE(spread.nearest, kBodyWidth);
        EXPECT_LT(spread.nearest, 1e9f) << "it loaded at the shelf";
        EXPECT_EQ(alone.jobs.size(), 4u) << "to the shelf, the counter, the shelf, the counter";
        EXPECT_EQ(spread.jobs, alone.jobs);
        EXPECT_EQ(spread.jobsDone, alone.jobsDone);
        EXPECT_EQ(spread.delivered, 4u);
        EXPECT_EQ(alone.delivered, 4u);
    }
}

TEST_F(WorkerSystemTest, CleanTraysGoToTheCountersTrayStackLikeBread) {
    // With trays as the single choice for empty hands, the draw cannot land on anything else.
    BuildShop(1, {.statesWhenNoContents = {WorkerState::PickingTray}});
    testing::Station shelf = AddPick("Shelf", kShelfAt, CounterType::TrayCounter, PlayerContents::Tray, 2);
    ASSERT_TRUE(RunUntil([&] { return counter.tray->soupsMade.size() == 2; }, 15));
    // Guards against trays that reach the counter without a walk.
    EXPECT_GT(Now(), 1.0);
    EXPECT_TRUE(counter.stack->IsEmpty());
    EXPECT_FALSE(shelf.entry->isMarkedByAi);
}

// With an accuracy of 0.5, a pivot exactly 0.5 away is not reached. One straight above by 0.6 is
// not either, though a flat distance would be zero; 0.25 above is.
TEST_F(WorkerSystemTest, ArrivalIsStrictlyInsideAccuracyAndCountsHeight) {
    BuildShop(1, {.accuracy = 0.5f});
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    Step();
    WorkerSystem& w = W(0);
    Freeze(w);
    ASSERT_EQ(w.curState, WorkerState::PickingBread);
    // Small whole numbers, so adding 0.5 is exact in floating point and the first case really sits
    // on the limit.
    const glm::vec3 at{8, 0, 8};
    w.transform().SetPosition(at);
    struct Case {
        glm::vec3 offset;
        bool arrived;
    } cases[] = {{{0, 0, 0.5f}, false}, {{0, 0.6f, 0}, false}, {{0, 0.25f, 0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.y + c.offset.z);
        // Moves the pivot and leaves the station's object where it is, which shows what arrival is
        // measured against.
        machine.entry->pivotPos->SetPosition(at + c.offset);
        Step();
        EXPECT_EQ(TriggerOn(w), c.arrived);
        // The blend follows the job and not real motion: the frozen worker still shows walking
        // until it has arrived.
        EXPECT_EQ(MoveBlend(w), c.arrived ? 0 : 1);
    }
}

// Where one of two states can lead to a claim, a fresh draw each frame succeeds half the time, so
// a claim takes two frames on average. Bread drawn with no bread in stock simply costs that frame.
TEST_F(WorkerSystemTest, EveryWaitingFrameDrawsAfresh) {
    struct Case {
        const char* name;
        testing::WorkerTuning tuning;
        bool loaded;
        double meanFrames;  // until the claim; 0: never
    } cases[] = {
        {"delivery or wait",
         {.statesWhenFood = {WorkerState::DroppingOnDineInCounter, WorkerState::Waiting}},
         true,
         2},
        {"only wait", {.statesWhenFood = {WorkerState::Waiting}}, true, 0},
        {"bread or trays, only trays in stock",
         {.statesWhenNoContents = {WorkerState::PickingBread, WorkerState::PickingTray}},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewScene(7);
        BuildShop(1, c.tuning);
        testing::Station shelf =
            AddPick("Shelf", kShelfAt, CounterType::TrayCounter, PlayerContents::Tray, 50);
        Step();
        WorkerSystem& w = W(0);
        Freeze(w);
        // Puts food in its hands, so the draw uses the list for food instead of the one for empty
        // hands.
        if (c.loaded) Hold(Carry(w), PlayerContents::Food, 2);
        CounterHandlerProfile& wanted = c.loaded ? *counter.entry : *shelf.entry;
        // Undoes a claim that the first step may have made, so that counting starts from a waiting
        // worker and a free station.
        wanted.Release();
        w.SetStateToDefault();
        long frames = 0, claims = 0;
        // Over 2000 frames about 1000 claims are expected. The 0.25 tolerance accepts roughly 890
        // to 1142, about five standard deviations either way, so chance alone hardly fails it.
        for (int i = 0; i < 2000; ++i) {
            Step();
            ++frames;
            if (w.curState == WorkerState::Waiting) continue;
            ++claims;
            // The station is freed and the worker sent back to waiting, so the next frame is
            // another independent draw.
            wanted.Release();
            w.SetStateToDefault();
        }
        // The case without claims is split off because the average would divide by zero.
        if (c.meanFrames == 0) {
            EXPECT_EQ(claims, 0);
            EXPECT_FALSE(wanted.isMarkedByAi);
        } else {
            ASSERT_GT(claims, 0);
            EXPECT_NEAR(static_cast<double>(frames) / static_cast<double>(claims), c.meanFrames, 0.25);
        }
    }
}

// There is bread in stock, so the worker waits because of the state it drew and not for want of a
// job.
TEST_F(WorkerSystemTest, ADrawnStateThatIsNoPickJobIsAnErrorEachTimeAndTheWorkerWaitsOn) {
    BuildShop(1, {.statesWhenNoContents = {WorkerState::DropOnSink}});
    AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    // The error count runs on across tests, so the difference is what counts.
    int errorsBefore = engine::Log::ErrorCount();
    engine::Log::Capture log;
    Step(10);
    EXPECT_EQ(W(0).curState, WorkerState::Waiting);
    // Each frame's draw is an error; the log folds the repeats into one line.
    EXPECT_EQ(engine::Log::ErrorCount() - errorsBefore, 10);
    EXPECT_TRUE(log.Contains("DropOnSink"));
}

TEST_F(WorkerSystemTest, ASpeedUpgradeChangesTheSpeedOfWalkingWorkersAtOnce) {
    BuildShop(1, {.moveSpeed = 1.5f, .speedIncrement = 1.5f});
    testing::Station far = AddPick("Far", kFarAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    WorkerSystem* w = nullptr;
    Step();
    w = &W(0);
    Run(1);
    auto covered = [&](double seconds) {
        glm::vec3 from = w->transform().Position();
        Run(seconds);
        return glm::distance(from, w->transform().Position());
    };
    float before = covered(0.5);
    ShopEvents::Of(*scene).IncrementSpeedWorker();
    EXPECT_FLOAT_EQ(w->agentSettings->speed, 3.0f);
    Run(0.3);
    float after = covered(0.5);
    EXPECT_GT(after, 1.6f * before);
    EXPECT_EQ(w->curState, WorkerState::PickingBread);
    EXPECT_FALSE(Near(*w, far, 1));
}

// An edited save must not freeze or break the workers: a stored speed no worker can walk at is
// refused once at load, naming the key, and the scene's speed is used.
TEST_F(WorkerSystemTest, ASpeedBeyondReasonInTheSaveIsRefusedOnceAndTheSceneSpeedUsed) {
    // All four are finite, so a check for infinity or NaN alone would let them through. They cover
    // huge and merely too large, and both signs.
    for (const float stored : {1e30f, -1e30f, 1001.0f, -2.0f}) {
        SCOPED_TRACE(stored);
        NewScene();
        prefs->SetFloat("WorkerSpeed", stored);
        // Made anew in each round, so the single error expected below belongs to this stored
        // value.
        engine::Log::Capture log;
        BuildShop(1, {.moveSpeed = 2});
        AddPick("Far", kFarAt, CounterType::BreadCounter, PlayerContents::Food, 3);
        Step();
        WorkerSystem& w = W(0);
        EXPECT_FLOAT_EQ(w.moveSpeed, 2.0f);
        EXPECT_FLOAT_EQ(w.agentSettings->speed, 2.0f);
        // It walks to the job at the scene's speed.
        Run(1);
        const glm::vec3 from = w.transform().Position();
        Run(1);
        // About 2 m in one second at speed 2, measured after a second of getting under way.
        EXPECT_NEAR(glm::distance(from, w.transform().Position()), 2.0f, 0.3f);
        // An assertion and not an expectation, because the next line reads the first log line.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("\"WorkerSpeed\"")) << log.Lines()[0].text;
    }
    // A fast but sane upgraded speed is kept.
    NewScene();
    prefs->SetFloat("WorkerSpeed", 40.0f);
    BuildShop(1, {.moveSpeed = 2});
    Step();
    // Twenty times the scene's speed and still accepted, so the limit does not depend on the
    // scene's value.
    EXPECT_FLOAT_EQ(W(0).moveSpeed, 40.0f);
}

// Bought while nobody is hired, the upgrade is stored for the first hire: on top of the scene's
// speed when the stored one is unusable, not on top of the bad number.
TEST_F(WorkerSystemTest, ASpeedUpgradeStoredWithNobodyHiredBuildsOnAUsableSpeed) {
    prefs->SetFloat("WorkerSpeed", 1e30f);
    BuildShop(0, {.moveSpeed = 2, .speedIncrement = 0.5f});
    Step();
    ShopEvents::Of(*scene).IncrementSpeedWorker();
    EXPECT_FLOAT_EQ(prefs->GetFloat("WorkerSpeed", 0), 2.5f);
}

// Each kind of pick station: emptied while the worker walks there, it is given up on arrival.
TEST_F(WorkerSystemTest, APickStationEmptiedBeforeTheWorkerArrivesIsGivenUpAndOfferedAgainOnceStocked) {
    struct Case {
        const char* name;
        WorkerState job;
        CounterType type;
        PlayerContents kind;
    } cases[] = {
        {"bread machine", WorkerState::PickingBread, CounterType::BreadCounter, PlayerContents::Food},
        {"tray shelf", WorkerState::PickingTray, CounterType::TrayCounter, PlayerContents::Tray},
        {"seat", WorkerState::PickingDirtyTray, CounterType::SeatingCounter, PlayerContents::DirtyTray}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewScene();
        BuildShop(1, {.statesWhenNoContents = {c.job}});
        testing::Station station = AddPick("Station", kMachineAt, c.type, c.kind, 2);
        Step();
        WorkerSystem& w = W(0);
        ASSERT_EQ(w.curCounterToHandle.Get(), station.entry);
        while (!station.stack->IsEmpty()) station.stack->GetLastSoupItem();
        ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::Waiting; }, 10));
        EXPECT_TRUE(Near(w, station, 0.3f));
        EXPECT_FALSE(station.entry->isMarkedByAi);
        EXPECT_FALSE(w.curCounterToHandle);
        EXPECT_FALSE(TriggerOn(w));
        EXPECT_FALSE(station.stack->IsCarrierPresent(Carry(w)));
        Run(1);
        EXPECT_EQ(w.curState, WorkerState::Waiting);

        Stock(*station.stack, 2);
        ASSERT_TRUE(RunUntil([&] { return Carry(w).GetStackedItemsCount() == 2; }, 3));
    }
}

// A dirty-tray job clears the seat, not the clean-tray shelf registered before it, and takes
// the trays to the sink's drop area.
TEST_F(WorkerSystemTest, ADirtyTrayJobClearsTheSeatAndTakesItsTraysToTheSink) {
    BuildShop(1, {.statesWhenNoContents = {WorkerState::PickingDirtyTray}});
    testing::Station shelf = AddPick("Shelf", kShelfAt, CounterType::TrayCounter, PlayerContents::Tray, 2);
    testing::Station seat =
        AddPick("Seat", kMachineAt, CounterType::SeatingCounter, PlayerContents::DirtyTray, 2);
    testing::Station sink;
    {
        auto build = GetScene().Build();
        sink = MakeTrashArea(kFarAt);
    }
    Step();
    WorkerSystem& w = W(0);
    ASSERT_EQ(w.curCounterToHandle.Get(), seat.entry);
    EXPECT_EQ(w.curState, WorkerState::PickingDirtyTray);
    ASSERT_TRUE(RunUntil([&] { return sink.stack->soupsMade.size() == 2; }, 20));
    EXPECT_TRUE(seat.stack->IsEmpty());
    EXPECT_EQ(shelf.stack->soupsMade.size(), 2u);
    EXPECT_FALSE(shelf.entry->isMarkedByAi);
    EXPECT_TRUE(RunUntil([&] { return Carry(w).playerContents == PlayerContents::None; }, 1));
}

// A worker giving an emptied machine up ends only its own presence there: the player waiting at
// the same machine goes on loading when bread comes.
TEST_F(WorkerSystemTest, AWorkerGivingAMachineUpLeavesThePlayerWaitingThereLoading) {
    BuildShop(1);
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 2);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_EQ(w.curCounterToHandle.Get(), machine.entry);
    while (!machine.stack->IsEmpty()) machine.stack->GetLastSoupItem();
    StackingSystem* player;
    {
        auto build = GetScene().Build();
        player = &MakeCarrierBody("Player", kMachineAt + glm::vec3(0.4f, 0, 0));
    }
    Run(0.1);
    ASSERT_TRUE(machine.stack->IsCarrierPresent(*player));
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::Waiting && !w.curCounterToHandle; }, 10));
    EXPECT_TRUE(machine.stack->IsCarrierPresent(*player));

    Freeze(w);
    machine.entry->isMarkedByAi = true;  // the worker takes no new job here
    Stock(*machine.stack, 2);
    EXPECT_TRUE(RunUntil([&] { return player->GetStackedItemsCount() == 2; }, 0.5))
        << "the worker's give-up ended the player's run";
}

TEST_F(WorkerSystemTest, AStationSwitchedOffOrDestroyedOnTheWayIsGivenUpWithItsClaim) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        NewScene();
        BuildShop(1);
        testing::Station far = AddPick("Far", kFarAt, CounterType::BreadCounter, PlayerContents::Food, 3);
        testing::Station near =
            AddPick("Near", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
        Step();
        WorkerSystem& w = W(0);
        // The rest of the test needs the worker on its way to this station, so it stops here if
        // the other one was chosen.
        ASSERT_EQ(w.curCounterToHandle.Get(), far.entry);
        Run(0.5);
        near.entry->isMarkedByAi = true;  // keeps the worker from taking another job at once
        if (destroy)
            GetScene().Destroy(*far.object);
        else
            far.object->SetActive(false);
        Step(2);
        EXPECT_EQ(w.curState, WorkerState::Waiting);
        EXPECT_FALSE(w.curCounterToHandle);
        // A destroyed station can no longer be read, so its claim is checked only in the case
        // where it was switched off.
        if (!destroy) {
            EXPECT_FALSE(far.entry->isMarkedByAi) << "no claim left on the hidden station";
            far.object->SetActive(true);
            // Switched on again, it is on offer at once, which a forgotten claim would prevent.
            EXPECT_EQ(roster->CheckForSoupMachine(), far.entry);
        }
        EXPECT_FALSE(TriggerOn(w));
    }
}

TEST_F(WorkerSystemTest, ALoadCutShortByAnotherCarrierLeavingIsTakenUpAgain) {
    BuildShop(1);
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 6);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_TRUE(RunUntil([&] { return Carry(w).GetStackedItemsCount() == 1; }, 10));
    // The worker's presence at the machine ends: its run ends there without handing the
    // worker back.
    machine.stack->CarrierLeft(Carry(w));
    Run(0.2);
    ASSERT_EQ(Carry(w).GetStackedItemsCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return counter.stack->soupsMade.size() == 3; }, 10));
}

// Six loaves make two loads of three, so both workers want the counter at about the same time. One
// must wait for the other's claim to end.
TEST_F(WorkerSystemTest, OnlyOneWorkerAtATimeIsSentToTheCounter) {
    BuildShop(2);
    AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 6);
    Step();
    int bothSent = 0;
    bool delivered[2] = {};
    ASSERT_TRUE(RunWatching([&] { return counter.stack->soupsMade.size() == 6; }, 30,
                            [&] {
                                int sent = 0;
                                for (size_t k = 0; k < 2; ++k) {
                                    // Being sent means having the counter as the job and being in
                                    // the dropping state; a worker that merely idles there does
                                    // not count.
                                    if (W(k).curCounterToHandle.Get() != counter.entry ||
                                        W(k).curState != WorkerState::DroppingOnDineInCounter)
                                        continue;
                                    ++sent;
                                    // The trigger is on only after arrival, so this marks a worker
                                    // that reached the counter and not one still walking to it.
                                    if (TriggerOn(W(k))) delivered[k] = true;
                                }
                                if (sent == 2) ++bothSent;
                            }));
    EXPECT_EQ(bothSent, 0);
    EXPECT_TRUE(delivered[0] && delivered[1]) << "each brought its own load";
}

TEST_F(WorkerSystemTest, WalkingOutOfAStationEndsOnlyTheWorkersOwnClaimThereAndSwitchesItsTriggerOff) {
    // Both workers may pick only trays and there are none, so they make no claims of their own and
    // the test can set the claims by hand.
    BuildShop(2, {.statesWhenNoContents = {WorkerState::PickingTray}});
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    Step();
    WorkerSystem& a = W(0);
    WorkerSystem& b = W(1);
    auto& aHandOff = *a.GetComponent<CollisionDetectionSystem>();
    engine::Collider& station = *machine.object->GetComponent<engine::Collider>();

    machine.entry->isMarkedByAi = true;
    machine.entry->claimedBy = engine::Ref<WorkerHandBack>(&b);
    // Switched on by hand so that the walk-out has something to switch off. This must happen
    // whoever holds the claim.
    a.workerCol->SetEnabled(true);
    aHandOff.OnTriggerExit(station);
    EXPECT_TRUE(machine.entry->isMarkedByAi) << "b's claim";
    EXPECT_FALSE(TriggerOn(a));

    // The same walk-out with the owner changed, so the different outcome can come only from who
    // holds the claim.
    machine.entry->claimedBy = engine::Ref<WorkerHandBack>(&a);
    a.workerCol->SetEnabled(true);
    aHandOff.OnTriggerExit(station);
    EXPECT_FALSE(machine.entry->isMarkedByAi);
    EXPECT_FALSE(TriggerOn(a));
}

TEST_F(WorkerSystemTest, AWorkerIdlingOnAClaimGivesItUpToAWorkerThatNeedsIt) {
    // One worker carries bread, the other stands empty-handed at the counter with nothing to
    // pick: without giving the counter up they would wait on each other for good. The idle one
    // may hold it as its job, or as the station it stood at before a job it has since dropped.
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "the station before its last job" : "its job");
        NewScene();
        BuildShop(2, {.statesWhenNoContents = {WorkerState::PickingBread}});
        Step();
        WorkerSystem& idle = W(0);
        WorkerSystem& loaded = W(1);
        Freeze(loaded);
        Freeze(idle);
        idle.transform().SetPosition(counter.entry->pivotPos->Position());
        counter.entry->isMarkedByAi = true;
        counter.entry->claimedBy = engine::Ref<WorkerHandBack>(&idle);
        (earlier ? idle.lastCounter : idle.curCounterToHandle) = *counter.entry;
        Hold(Carry(loaded), PlayerContents::Food, 2);
        idle.agentSettings->SetEnabled(true);
        Run(1);
        EXPECT_EQ(counter.entry->claimedBy.Get(), &idle) << "kept a while";
        EXPECT_EQ(loaded.curState, WorkerState::Waiting);
        loaded.agentSettings->SetEnabled(true);
        // Giving way, it walks home: not idle while it walks, idle again once there.
        bool walkedHome = false, idleWalkingHome = false;
        ASSERT_TRUE(RunWatching([&] { return counter.stack->soupsMade.size() == 2; }, 10,
                                [&] {
                                    if (idle.curState != WorkerState::Waiting ||
                                        idle.agentSettings->IsStopped())
                                        return;
                                    walkedHome = true;
                                    if (idle.idleVfx->ActiveSelf()) idleWalkingHome = true;
                                }));
        EXPECT_TRUE(walkedHome);
        EXPECT_FALSE(idleWalkingHome);
        ASSERT_TRUE(RunUntil([&] { return idle.agentSettings->IsStopped(); }, 10));
        EXPECT_TRUE(idle.idleVfx->ActiveSelf());
    }
}

// A worker idles at a machine it holds, while another wants bread: served by a second machine,
// the request asks nothing of the idle one, which keeps its claim and stays. So it does when the
// second machine had no bread at first and is stocked before the idle one would give way.
TEST_F(WorkerSystemTest, AWorkerKeepsItsClaimWhenAnotherMachineServesTheRequest) {
    for (bool stockedLater : {false, true}) {
        SCOPED_TRACE(stockedLater ? "the other machine stocked later" : "the other machine stocked");
        NewScene();
        BuildShop(2, {.statesWhenFood = {WorkerState::Waiting}});
        testing::Station held =
            AddPick("Held", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
        testing::Station other =
            AddPick("Other", kShelfAt, CounterType::BreadCounter, PlayerContents::Food, stockedLater ? 0 : 3);
        Step();
        WorkerSystem& idle = W(0);
        WorkerSystem& asking = W(1);
        ASSERT_EQ(idle.curCounterToHandle.Get(), held.entry);
        // The idle one stands at its machine, loaded, with nowhere it wants to go.
        Freeze(idle);
        idle.transform().SetPosition(held.entry->pivotPos->Position());
        Hold(Carry(idle), PlayerContents::Food, 2);
        idle.SetStateToDefault();
        if (stockedLater) {
            Run(0.5);
            ASSERT_EQ(asking.curState, WorkerState::Waiting);
            Stock(*other.stack, 3);
        }
        ASSERT_TRUE(RunUntil([&] { return asking.curCounterToHandle.Get() == other.entry; }, 1));
        Run(3);
        EXPECT_TRUE(held.entry->IsClaimedBy(idle));
        EXPECT_EQ(idle.curCounterToHandle.Get(), held.entry);
        EXPECT_TRUE(idle.agentSettings->IsStopped()) << "it did not set off home";
    }
}

TEST_F(WorkerSystemTest, AWalkThatMakesNoHeadwayIsGivenUpWithItsClaim) {
    BuildShop(1);
    testing::Station far = AddPick("Far", kFarAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_EQ(w.curCounterToHandle.Get(), far.entry);
    Run(1);
    // Held in place, as by a crowd in the way.
    Freeze(w);
    // Still patient after 4.5 s without headway, and given up within one second more, so the limit
    // lies between 4.5 and 5.5 s.
    Run(4.5);
    EXPECT_EQ(w.curState, WorkerState::PickingBread);
    EXPECT_TRUE(far.entry->isMarkedByAi);
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::Waiting; }, 1));
    EXPECT_FALSE(far.entry->isMarkedByAi);
    EXPECT_FALSE(w.curCounterToHandle);
}

TEST_F(WorkerSystemTest, AClaimWhoseWalkOutWentUnseenEndsOnceTheWorkerWalksOffWithItsTriggerOff) {
    // With food in its hands it may only wait, so it stays at the machine with its load and its
    // claim.
    BuildShop(1, {.statesWhenFood = {WorkerState::Waiting}});
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 5);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_TRUE(RunUntil(
        [&] { return Carry(w).GetStackedItemsCount() == 3 && w.curState == WorkerState::Waiting; }, 10));
    EXPECT_TRUE(machine.entry->isMarkedByAi) << "kept while it stands there";
    // Switched off, the trigger drops its contacts without a walk-out.
    w.workerCol->SetEnabled(false);
    // Now it may deliver. The claim must end because the worker walks off, since no walk-out will
    // be reported.
    w.statesWhenFood = {WorkerState::DroppingOnDineInCounter};
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::DroppingOnDineInCounter; }, 1));
    Step();
    EXPECT_FALSE(machine.entry->isMarkedByAi);
    // Letting go of the old station must not take the new claim with it.
    EXPECT_TRUE(counter.entry->isMarkedByAi);
}

TEST_F(WorkerSystemTest, AWorkerSwitchedOffLeavesNoClaimBehind) {
    BuildShop(1);
    testing::Station machine =
        AddPick("Machine", kMachineAt, CounterType::BreadCounter, PlayerContents::Food, 3);
    Step();
    WorkerSystem& w = W(0);
    ASSERT_TRUE(machine.entry->isMarkedByAi);
    w.gameObject().SetActive(false);
    // No frame runs in between, so the claim has to be dropped while the worker is being switched
    // off; afterwards it gets no more updates to do it in.
    EXPECT_FALSE(machine.entry->isMarkedByAi);
    EXPECT_EQ(roster->CheckForSoupMachine(), machine.entry);
}

}  // namespace
}  // namespace game
