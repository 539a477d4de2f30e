#include "game/systems/worker/worker_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "game/managers/events_manager.h"
#include "support/worker_scene.h"

namespace game {
namespace {

const glm::vec3 kMachineAt{6, 0, 6};
const glm::vec3 kCounterAt{-6, 0, 6};
const glm::vec3 kShelfAt{0, 0, 9};
const glm::vec3 kFarAt{10, 0, -10};

class WorkerSystemTest : public testing::WorkerScene {
protected:
    // A roster of `workers` hired workers and the dine-in counter; stations are added by each test.
    void BuildShop(int workers, const testing::WorkerTuning& tuning = {}) {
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
    WorkerSystem& W(size_t k) { return Worker(*roster, k); }
    bool Near(WorkerSystem& w, const testing::Station& st, float metres) {
        return glm::distance(w.transform().Position(), st.object->transform().Position()) < metres;
    }
    // Frame by frame, checking `each` after every frame.
    bool RunWatching(const std::function<bool()>& done, double maxSeconds,
                     const std::function<void()>& each) {
        return RunUntil(
            [&] {
                each();
                return done();
            },
            maxSeconds);
    }
    // Stands the worker still: out of the crowd, it stays where the test puts it.
    void Freeze(WorkerSystem& w) { w.agentSettings->SetEnabled(false); }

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

    bool triggerOnWhileWalking = false, idleWhileBusy = false, machineHeldAfterLeaving = false,
         blendWalking = false;
    ASSERT_TRUE(RunWatching([&] { return counter.stack->soupsMade.size() == 3; }, 15,
                            [&] {
                                bool walking = w.curState != WorkerState::Waiting &&
                                               w.agentSettings->Velocity() != glm::vec3(0) &&
                                               !Near(w, machine, 1.2f) && !Near(w, counter, 1.2f);
                                if (walking && TriggerOn(w)) triggerOnWhileWalking = true;
                                if (walking && MoveBlend(w) == 1) blendWalking = true;
                                if (w.curState != WorkerState::Waiting && w.idleVfx->ActiveSelf())
                                    idleWhileBusy = true;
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
    EXPECT_TRUE(counter.entry->isMarkedByAi);
    EXPECT_EQ(w.curCounterToHandle.Get(), counter.entry);
    EXPECT_EQ(Carry(w).playerContents, PlayerContents::None);
    EXPECT_EQ(w.jobsDone, 2) << "one load, one drop";

    // Bread again: it walks off, and the counter is free once it is out.
    Stock(*machine.stack, 1);
    ASSERT_TRUE(RunUntil([&] { return w.curState == WorkerState::PickingBread; }, 1));
    ASSERT_TRUE(RunUntil([&] { return !Near(w, counter, 2.5f); }, 5));
    Step(2);
    EXPECT_FALSE(counter.entry->isMarkedByAi);
}

TEST_F(WorkerSystemTest, CleanTraysGoToTheCountersTrayStackLikeBread) {
    BuildShop(1, {.statesWhenNoContents = {WorkerState::PickingTray}});
    testing::Station shelf = AddPick("Shelf", kShelfAt, CounterType::TrayCounter, PlayerContents::Tray, 2);
    ASSERT_TRUE(RunUntil([&] { return counter.tray->soupsMade.size() == 2; }, 15));
    EXPECT_GT(Now(), 1.0);
    EXPECT_TRUE(counter.stack->IsEmpty());
    EXPECT_FALSE(shelf.entry->isMarkedByAi);
}

}  // namespace
}  // namespace game
