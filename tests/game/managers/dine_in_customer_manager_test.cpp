#include "game/managers/dine_in_customer_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/store/prefs_store.h"
#include "support/dine_in_scene.h"

namespace game {
namespace {

void ExpectSlot(const CustomerProfile& c, glm::vec3 slot) {
    EXPECT_NEAR(c.reachingOffset.x, slot.x, 1e-5f);
    EXPECT_EQ(c.reachingOffset.y, 0);
    EXPECT_NEAR(c.reachingOffset.z, slot.z, 1e-5f);
}

class DineInCustomerManagerTest : public testing::DineInScene {
protected:
    // The shop after its dine-in counter was unlocked: a floor, the manager with the queue
    // (-4, 3, 1.2), `tables` tables of `seats` seats, and a counter with stock.
    void Build(int tables, int seats, bool helper, float servingTime = 0.5f, bool unlocked = true) {
        if (unlocked) prefs->SetInt("HasCounterDineIn", 1);
        if (helper) prefs->SetInt("HasHelperDineIn", 1);
        engine::Scene& s = GetScene();
        auto build = s.Build();
        MakeFloor();
        manager = &MakeManager(MakeCustomerTemplate(
            {.moveSpeed = 5, .checkingDistance = 0.3f, .mealEatingDelay = 1, .chaosDelay = 5}));
        for (int t = 0; t < tables; ++t)
            tableList.push_back(&MakeTable("Table" + std::to_string(t + 1), {2, 0, 4.0f - 3.0f * t}, seats));
        counter = MakeCounter("Counter", {-4, 0, 4.5f}, ReceptionType::DineIn, servingTime);
        Stock(*counter.food, 10);
        Stock(*counter.tray, 10);
    }

    SittingPoint& Seat(int table, int seat) {
        return *tableList[static_cast<size_t>(table)]->sittingPoints[static_cast<size_t>(seat)];
    }

    bool Serve() {
        return counter.reception->ServeStep(*counter.food, *counter.tray, *counter.pile) ==
               ReceptionProfile::ServeResult::Served;
    }
    bool RunUntilFrontWaits(double maxSeconds = 10) {
        return RunUntil([&] { return !manager->customers.empty() && Waiting(manager->customers[0].Get()); },
                        maxSeconds);
    }

    DineInCustomerManager* manager = nullptr;
    std::vector<DiningTableProfile*> tableList;
    testing::Counter counter;
};

// Slots at (-4, 0, 3 - k * 1.2); only the front one is called up; the timer stops at three; a
// serve moves the other two up and adds one at once behind them.
TEST_F(DineInCustomerManagerTest, QueueOfThreeMovesUpAndRefillsAtOnceWhenTheFrontIsServed) {
    Build(1, 2, false);
    Run(3);
    std::vector<CustomerProfile*> made = Customers();
    ASSERT_EQ(made.size(), 3u);
    ExpectSlot(*made[0], {-4, 0, 3});
    ExpectSlot(*made[1], {-4, 0, 1.8f});
    ExpectSlot(*made[2], {-4, 0, 0.6f});
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(manager->customers[i].Get(), made[i]);
    Run(5);
    EXPECT_EQ(Customers().size(), 3u) << "the timer makes no fourth";
    EXPECT_EQ(made[0]->curState, CustomerState::IsWaitingToBeServed);
    EXPECT_EQ(made[1]->curState, CustomerState::ReachedCounter);
    EXPECT_EQ(made[2]->curState, CustomerState::ReachedCounter);

    ASSERT_TRUE(Serve());
    made = Customers();
    ASSERT_EQ(made.size(), 4u) << "one more at once";
    ASSERT_EQ(manager->customers.size(), 3u);
    EXPECT_EQ(made[0]->curState, CustomerState::HeadingToTable);
    EXPECT_EQ(made[0]->tablePos.Get(), &Seat(0, 0).transform());
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(manager->customers[i - 1].Get(), made[i]);
        EXPECT_EQ(made[i]->curState, CustomerState::ReachingCounter);
    }
    ExpectSlot(*made[1], {-4, 0, 3});
    ExpectSlot(*made[2], {-4, 0, 1.8f});
    ExpectSlot(*made[3], {-4, 0, 0.6f});
    Run(5);
    EXPECT_EQ(Customers().size(), 4u);
    EXPECT_EQ(made[1]->curState, CustomerState::IsWaitingToBeServed);
    EXPECT_EQ(made[2]->curState, CustomerState::ReachedCounter);
}

// Customers come only once the stored flag is non-zero, or once the unlock zone sets
// startSystem during play, which starts them at the next late frame.
TEST_F(DineInCustomerManagerTest, CustomersComeOnlyOnceTheCounterIsUnlocked) {
    for (std::optional<int> stored :
         {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{1}, std::optional<int>{7}}) {
        SCOPED_TRACE(stored ? std::to_string(*stored) : "absent");
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        NewScene();
        if (stored) prefs->SetInt("HasCounterDineIn", *stored);
        Build(1, 1, false, 0.5f, false);
        bool on = stored && *stored != 0;
        EXPECT_EQ(manager->startSystem, on);
        Run(2);
        EXPECT_EQ(Customers().size(), on ? 3u : 0u);
        if (on) continue;
        manager->startSystem = true;
        engine::EngineLoop::RunFrames(GetScene(), 1);
        EXPECT_EQ(Customers().size(), 1u);
    }
}

// Seats are booked table by table, seat by seat; a seat stays booked after its customer has gone
// while the dirty tray is there, and the next customer gets it only once a carrier takes it.
TEST_F(DineInCustomerManagerTest, TwoTablesOfTwoSeatsFillInOrderAndAFifthWaitsForACollectedTray) {
    Build(2, 2, true);
    testing::ServeCounter served(*scene);
    ASSERT_TRUE(RunUntil([&] { return served.count == 4; }, 30));
    std::vector<CustomerProfile*> made = Customers();
    const SittingPoint* order[] = {&Seat(0, 0), &Seat(0, 1), &Seat(1, 0), &Seat(1, 1)};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->sittingPoint.Get(), order[i]);
        EXPECT_EQ(order[i]->curCustomer.Get(), made[i]);
        EXPECT_TRUE(order[i]->isOccupied);
    }

    // Everyone has eaten and gone; the trays are still there.
    ASSERT_TRUE(RunUntil([&] { return !made[3]->gameObject().ActiveSelf(); }, 30));
    Run(3);
    EXPECT_EQ(served.count, 4);
    EXPECT_TRUE(Waiting(manager->customers[0].Get()));
    EXPECT_TRUE(SignShown(*manager));
    EXPECT_FALSE(manager->IsPlaceAvailableAtTable());
    for (const SittingPoint* seat : order) EXPECT_EQ(seat->stackingHandler->soupsMade.size(), 1u);

    StackingSystem* worker;
    {
        auto build = GetScene().Build();
        worker = &MakeCarrierBody("Worker", {8, 0, 8}, true);
    }
    Run(0.1);
    const engine::Ref<CustomerProfile> third = Seat(1, 0).curCustomer;
    ASSERT_TRUE(third);
    WalkTo(*worker, Seat(1, 0).transform().Position());
    EXPECT_FALSE(third) << "gone for good once its seat let go of it";
    EXPECT_FALSE(Seat(1, 0).isOccupied);
    EXPECT_FALSE(Seat(1, 0).curCustomer);
    ASSERT_TRUE(RunUntil([&] { return served.count == 5; }, 2));
    EXPECT_FALSE(SignShown(*manager));
    const CustomerProfile* fifth = Seat(1, 0).curCustomer.Get();
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->sittingPoint.Get(), &Seat(1, 0));
}

// A seat freed without forgetting its customer looks free to the serve step but is refused by the
// table: "No Space", and the served customer stands at the counter with its tray while the queue
// stays as it was.
TEST_F(DineInCustomerManagerTest, ServedCustomerWithNoSeatReturnedLogsNoSpaceAndTheQueueStays) {
    Build(1, 1, false);
    ASSERT_TRUE(RunUntilFrontWaits());
    ASSERT_TRUE(Serve());
    Run(3);
    SittingPoint& seat = Seat(0, 0);
    seat.EmptyTheSpot();
    ASSERT_TRUE(seat.curCustomer);
    ASSERT_TRUE(manager->IsPlaceAvailableAtTable());
    ASSERT_TRUE(RunUntilFrontWaits());

    std::vector<CustomerProfile*> before = Customers();
    CustomerProfile* front = manager->customers[0].Get();
    std::vector<glm::vec3> slots;
    for (auto& c : manager->customers) slots.push_back(c->reachingOffset);
    engine::Log::Capture log;
    EXPECT_TRUE(Serve());
    EXPECT_TRUE(log.Contains("No Space"));
    EXPECT_EQ(Customers().size(), before.size()) << "no customer added";
    ASSERT_EQ(manager->customers.size(), slots.size() - 1);
    for (size_t i = 0; i < manager->customers.size(); ++i) {
        EXPECT_EQ(manager->customers[i]->reachingOffset, slots[i + 1]);
        EXPECT_EQ(manager->customers[i]->curState, CustomerState::ReachedCounter);
    }
    Run(2);
    EXPECT_EQ(front->curState, CustomerState::IsWaitingToBeServed);
    EXPECT_TRUE(front->isServed);
    EXPECT_TRUE(front->trayItem);
    EXPECT_EQ(front->trayItem->transform().Parent(), front->stackPos.Get());
}

// A table an unlock zone keeps hidden is not searched until it is shown.
TEST_F(DineInCustomerManagerTest, HiddenTableRegistersOnlyOnceItIsShown) {
    Build(0, 0, false);
    DiningTableProfile* table;
    {
        auto build = GetScene().Build();
        table = &MakeTable("Hidden", {2, 0, 0}, 2);
        table->gameObject().SetActive(false);
    }
    Run(1);
    EXPECT_TRUE(manager->availableTables.empty());
    EXPECT_FALSE(manager->IsPlaceAvailableAtTable());
    ASSERT_TRUE(RunUntilFrontWaits());
    EXPECT_FALSE(Serve());
    EXPECT_TRUE(SignShown(*manager));

    table->gameObject().SetActive(true);
    engine::EngineLoop::RunFrames(GetScene(), 1);
    ASSERT_EQ(manager->availableTables.size(), 1u);
    EXPECT_EQ(manager->availableTables[0].Get(), table);
    EXPECT_TRUE(manager->IsPlaceAvailableAtTable());
    EXPECT_TRUE(Serve());
    EXPECT_EQ(Customers()[0]->sittingPoint.Get(), table->sittingPoints[0].Get());
}

// A template that is no customer would pile copies up on every spawn attempt; it is refused once
// and nothing is copied.
TEST_F(DineInCustomerManagerTest, ATemplateWithoutACustomerIsRefusedOnceAndNothingPilesUp) {
    prefs->SetInt("HasCounterDineIn", 1);
    engine::Scene& s = GetScene();
    {
        auto build = s.Build();
        MakeFloor();
        engine::GameObject& notACustomer = s.CreateTemplate("Crate");
        notACustomer.AddComponent<engine::NavAgent>();
        manager = &MakeManager(s.FindTemplate("Crate"));
    }
    const size_t objectsBefore = s.ObjectCount();
    engine::Log::Capture log;
    Run(20);
    EXPECT_TRUE(manager->customers.empty());
    EXPECT_EQ(s.ObjectCount(), objectsBefore);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"Crate\"")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains("CustomerProfile")) << log.Lines()[0].text;
}

}  // namespace
}  // namespace game
