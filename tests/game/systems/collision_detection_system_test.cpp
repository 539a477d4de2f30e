#include "game/systems/collision_detection_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/store/prefs_store.h"
#include "game/managers/cash_manager.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/drive_thru_counter_profile.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "support/dine_in_scene.h"
#include "support/drive_thru_scene.h"

namespace game {
namespace {

const glm::vec3 kAside{8, 0, -8};

class CollisionDetectionSystemTest : public testing::DineInScene {
protected:
    // A station object at `at` with a trigger box, for the marker components.
    engine::GameObject& MakeStationObject(const std::string& name, glm::vec3 at) {
        engine::GameObject& o = GetScene().CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {1, 1, 1});
        return o;
    }

    DineInCounterProfile& MakeDropCounter(glm::vec3 at) {
        DineInCounterProfile& drops = MakeStationObject("Drops", at).AddComponent<DineInCounterProfile>();
        drops.stackingHandlerFood = MakeStation("DropsFood", PlayerContents::Food, 0);
        drops.stackingHandlerTray = MakeStation("DropsTray", PlayerContents::Tray, 0);
        return drops;
    }

    StackingSystem& MakePlayer() { return MakeCarrierBody("Player", kAside); }

    // The dine-in shop of the serving tests: queue at x = -4 (front z = 3), one table, a counter.
    void BuildShop(int seats, bool helper) {
        prefs->SetInt("HasCounterDineIn", 1);
        if (helper) prefs->SetInt("HasHelperDineIn", 1);
        auto build = GetScene().Build();
        MakeFloor();
        manager = &MakeManager(MakeCustomerTemplate(
            {.moveSpeed = 5, .checkingDistance = 0.3f, .mealEatingDelay = 30, .chaosDelay = 5}));
        table = &MakeTable("Table", {2, 0, 2}, seats);
        counter = MakeCounter("Counter", {-4, 0, 4.5f}, ReceptionType::DineIn, 100);
        player = &MakePlayer();
    }
    bool RunUntilFrontWaits() {
        return RunUntil([&] { return !manager->customers.empty() && Waiting(manager->customers[0].Get()); },
                        10);
    }
    void AtCounter() { WalkTo(*player, counter.reception->transform().Position()); }

    DineInCustomerManager* manager = nullptr;
    DiningTableProfile* table = nullptr;
    testing::Counter counter;
    StackingSystem* player = nullptr;
};

TEST_F(CollisionDetectionSystemTest, DropCounterTakesCarriedTraysOntoItsTrayStackAndFoodOntoItsFoodStack) {
    struct Case {
        PlayerContents carried;
        int items;
        size_t food, trays;
    } cases[] = {
        {PlayerContents::Tray, 3, 0, 3},
        {PlayerContents::Food, 3, 3, 0},
        {PlayerContents::DirtyTray, 2, 0, 0},
        {PlayerContents::None, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.carried));
        NewScene();
        DineInCounterProfile* drops;
        StackingSystem* carrier;
        {
            auto build = GetScene().Build();
            drops = &MakeDropCounter({0, 0, 0});
            carrier = &MakePlayer();
        }
        Run(0.1);
        if (k.items > 0) Hold(*carrier, k.carried, k.items);
        WalkTo(*carrier, {0, 0, 0});
        Run(1.0);
        EXPECT_EQ(drops->stackingHandlerFood->soupsMade.size(), k.food);
        EXPECT_EQ(drops->stackingHandlerTray->soupsMade.size(), k.trays);
        EXPECT_EQ(carrier->GetStackedItemsCount(), k.items - static_cast<int>(k.food + k.trays));
        EXPECT_EQ(drops->stackingHandlerTray->IsPlayerTriggering(), k.carried == PlayerContents::Tray);
        EXPECT_EQ(drops->stackingHandlerFood->IsPlayerTriggering(), k.carried == PlayerContents::Food);
    }
}

// Only empty hands or dirty trays collect a seat's tray, which frees the seat; otherwise the seat
// ends the entry, so a counter on the same object is not looked at either.
TEST_F(CollisionDetectionSystemTest,
       SeatIsFreedAndCollectedOnlyByEmptyHandsOrDirtyTraysAndEndsTheEntryOtherwise) {
    struct Case {
        const char* name;
        PlayerContents carried;
        int items;
        bool trayOnSeat;
        bool collected;
    } cases[] = {
        {"food", PlayerContents::Food, 2, true, false},
        {"clean trays", PlayerContents::Tray, 2, true, false},
        {"empty hands", PlayerContents::None, 0, true, true},
        {"dirty trays", PlayerContents::DirtyTray, 1, true, true},
        {"empty hands at an empty seat", PlayerContents::None, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewScene();
        SittingPoint* seat;
        StackingSystem* carrier;
        testing::Counter onSeat;
        {
            auto build = GetScene().Build();
            MakeFloor();
            seat = MakeTable("Table", {0, 0, 0}, 1).sittingPoints[0].Get();
            // A counter's part on the seat object shows whether the entry went on past the seat.
            onSeat.food = &MakeStation("SeatFood", PlayerContents::Food, 0);
            onSeat.tray = &MakeStation("SeatTray", PlayerContents::Tray, 0);
            onSeat.pile = &MakePile("SeatCounterPile", {0, 0, 3});
            ReceptionProfile& r = seat->gameObject().AddComponent<ReceptionProfile>();
            r.foodStack = *onSeat.food;
            r.trayStack = *onSeat.tray;
            r.cashGenerationSystem = *onSeat.pile;
            carrier = &MakePlayer();
        }
        Run(0.1);
        CustomerProfile* gone = nullptr;
        {
            auto build = GetScene().Build();
            gone = &SpawnCustomer(MakeCustomerTemplate(), kAside + glm::vec3(0, 0, 3));
        }
        seat->UseTheSpot();
        seat->curCustomer = gone;
        if (k.trayOnSeat) Stock(*seat->stackingHandler, 1);
        if (k.items > 0) Hold(*carrier, k.carried, k.items);

        WalkTo(*carrier, seat->transform().Position());
        Run(0.5);
        EXPECT_EQ(seat->IsOccupied(), !k.collected);
        EXPECT_EQ(static_cast<bool>(seat->curCustomer), !k.collected);
        EXPECT_EQ(seat->stackingHandler->IsPlayerTriggering(), k.collected);
        EXPECT_EQ(seat->stackingHandler->soupsMade.size(), k.trayOnSeat && !k.collected ? 1u : 0u);
        EXPECT_EQ(carrier->GetStackedItemsCount(), k.items + (k.collected ? 1 : 0));
        EXPECT_EQ(onSeat.food->IsPlayerTriggering(), k.collected) << "the tests after the seat";
        EXPECT_EQ(onSeat.tray->IsPlayerTriggering(), k.collected);
    }
}

TEST_F(CollisionDetectionSystemTest, PlayerDoesNotServeAtACounterWithAHelper) {
    BuildShop(2, true);
    Stock(*counter.food, 3);
    Stock(*counter.tray, 3);
    ASSERT_TRUE(RunUntilFrontWaits());
    testing::ServeCounter served(*scene);
    AtCounter();
    Run(3);
    EXPECT_EQ(served.count, 0);
    EXPECT_FALSE(counter.food->IsPlayerTriggering());
    EXPECT_FALSE(counter.tray->IsPlayerTriggering());
    EXPECT_EQ(counter.food->soupsMade.size(), 3u);
}

// Standing at a counter without a helper serves the head of the queue one customer after the
// other, ten notes each, until a stack runs out; that ends the run for this visit.
// The player serves the queue one guest after another while both stacks hold items; a stack
// that runs out pauses the serving but not the visit: restocked while the player stays, the
// counter serves on without a step off and on.
TEST_F(CollisionDetectionSystemTest,
       PlayerAtACounterWithoutAHelperServesTheQueueWhileStockLastsAndOnceRestocked) {
    BuildShop(4, false);
    Stock(*counter.food, 3);
    Stock(*counter.tray, 2);
    ASSERT_TRUE(RunUntilFrontWaits());
    Run(3);
    testing::ServeCounter served(*scene);
    EXPECT_EQ(served.count, 0) << "nobody serves before the player comes";

    AtCounter();
    EXPECT_EQ(served.count, 1) << "the first step runs on entry";
    EXPECT_TRUE(counter.food->IsPlayerTriggering());
    EXPECT_TRUE(counter.tray->IsPlayerTriggering());
    ASSERT_TRUE(RunUntil([&] { return served.count == 2; }, 3)) << "the next customer once it waits";
    Run(0.5);
    EXPECT_EQ(counter.pile->cashMade.size(), 20u);
    EXPECT_EQ(counter.food->soupsMade.size(), 1u);
    EXPECT_TRUE(counter.tray->IsEmpty());
    EXPECT_FALSE(SignShown(*manager)) << "out of trays: the sign hides";
    Run(3);
    EXPECT_EQ(served.count, 2);

    Stock(*counter.tray, 1);
    ASSERT_TRUE(RunUntil([&] { return served.count == 3; }, 0.5)) << "restocked while the player stays";
    EXPECT_EQ(table->sittingPoints[2]->curCustomer.Get(), Customers()[2]);

    WalkTo(*player, kAside);
    Stock(*counter.food, 1);
    Stock(*counter.tray, 1);
    Run(3);
    EXPECT_EQ(served.count, 3) << "nobody serves once the player has left";
    EXPECT_FALSE(player->gameObject().GetComponent<CollisionDetectionSystem>()->IsRoutineRunning(
        "DroppingCoroutineDineIn"));
}

// A cashier hired while the player serves at the counter takes over: the player's loop ends,
// and from then on only the cashier's timer serves (servingTime 100 s: one attempt at once, the
// next long after the test).
TEST_F(CollisionDetectionSystemTest, ACashierHiredWhileThePlayerServesEndsThePlayersLoop) {
    BuildShop(4, false);
    Stock(*counter.food, 6);
    Stock(*counter.tray, 6);
    ASSERT_TRUE(RunUntilFrontWaits());
    testing::ServeCounter served(*scene);
    AtCounter();
    ASSERT_EQ(served.count, 1);
    CollisionDetectionSystem& trigger = *player->gameObject().GetComponent<CollisionDetectionSystem>();
    ASSERT_TRUE(trigger.IsRoutineRunning("DroppingCoroutineDineIn"));

    counter.reception->UpgradeTheItem();
    Run(0.1);
    EXPECT_FALSE(trigger.IsRoutineRunning("DroppingCoroutineDineIn"));
    Run(5);
    EXPECT_LE(served.count, 2) << "customers kept coming up, but only the cashier's one attempt may serve";
    EXPECT_EQ(counter.food->soupsMade.size(), 6u - static_cast<size_t>(served.count));
}

// With stock but every seat booked the sign shows and the run keeps trying; it serves as soon as a
// carrier frees a seat, and hides the sign when a stack runs out.
TEST_F(CollisionDetectionSystemTest, WithNoFreeSeatTheSignShowsUntilASeatFreesOrAStackRunsOut) {
    BuildShop(1, false);
    StackingSystem* worker;
    {
        auto build = GetScene().Build();
        worker = &MakeCarrierBody("Worker", {8, 0, 8}, true);
    }
    SittingPoint& seat = *table->sittingPoints[0];
    seat.UseTheSpot();
    Stock(*seat.stackingHandler, 1);
    Stock(*counter.food, 3);
    Stock(*counter.tray, 3);
    ASSERT_TRUE(RunUntilFrontWaits());
    testing::ServeCounter served(*scene);

    AtCounter();
    Run(1);
    EXPECT_TRUE(SignShown(*manager));
    EXPECT_EQ(served.count, 0);
    WalkTo(*worker, seat.transform().Position());
    EXPECT_EQ(worker->GetStackedItemsCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return served.count == 1; }, 0.1));
    EXPECT_FALSE(SignShown(*manager));
    EXPECT_EQ(seat.curCustomer.Get(), Customers()[0]);

    ASSERT_TRUE(RunUntil([&] { return Waiting(manager->customers[0].Get()); }, 3));
    Run(0.1);
    EXPECT_TRUE(SignShown(*manager)) << "the one seat is taken again";
    while (!counter.food->IsEmpty()) counter.food->GetLastSoupItem();
    Run(0.1);
    EXPECT_FALSE(SignShown(*manager));
    EXPECT_EQ(served.count, 1);
}

// Walking out clears each station's flag, which ends the runs there, except the tray flags of a
// drop counter and of a serving counter: a tray drop runs on until the hands are empty.
TEST_F(CollisionDetectionSystemTest, LeavingClearsTheStationFlagsButKeepsTheTrayFlags) {
    // Each builder makes the station at the origin and returns the stack to watch.
    using Builder = std::function<StackingHandler*()>;
    struct Case {
        const char* name;
        PlayerContents carried;
        int items;
        Builder build;
        bool keptAfterLeaving;
        size_t stackAfter;
    } cases[] = {
        {"dish counter", PlayerContents::None, 0,
         [this] {
             DishCounter& d = MakeStationObject("Dish", {0, 0, 0}).AddComponent<DishCounter>();
             d.stack = MakeStation("DishStack", PlayerContents::Food, 3);
             return d.stack.Get();
         },
         false, 2},
        {"machine", PlayerContents::None, 0,
         [this] {
             SoupMachineProfile& m =
                 MakeStationObject("Machine", {0, 0, 0}).AddComponent<SoupMachineProfile>();
             m.stackingHandler = MakeStation("MachineStack", PlayerContents::Food, 3);
             m.workingDelay = 100;
             m.soupMakingLimit = 5;
             return m.stackingHandler.Get();
         },
         false, 2},
        {"drop counter, food", PlayerContents::Food, 3,
         [this] {
             return MakeDropCounter({0, 0, 0}).stackingHandlerFood.Get();
         },
         false, 1},
        {"drop counter, trays", PlayerContents::Tray, 3,
         [this] {
             return MakeDropCounter({0, 0, 0}).stackingHandlerTray.Get();
         },
         true, 3},
        {"trash area", PlayerContents::DirtyTray, 3,
         [this] {
             TrashAreaProfile& a = MakeStationObject("Trash", {0, 0, 0}).AddComponent<TrashAreaProfile>();
             a.stackingHandler = MakeStation("TrashStack", PlayerContents::DirtyTray, 0);
             return a.stackingHandler.Get();
         },
         false, 1},
        {"serving counter, food", PlayerContents::None, 0,
         [this] {
             return MakeCounter("Counter", {0, 0, 0}).food;
         },
         false, 0},
        {"serving counter, trays", PlayerContents::None, 0,
         [this] {
             return MakeCounter("Counter", {0, 0, 0}).tray;
         },
         true, 0},
        {"seat", PlayerContents::None, 0,
         [this] {
             StackingHandler* stack =
                 MakeTable("Table", {0, 0, 0}, 1).sittingPoints[0]->stackingHandler.Get();
             Stock(*stack, 1);
             return stack;
         },
         false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewScene();
        StackingHandler* watched;
        StackingSystem* carrier;
        {
            auto build = GetScene().Build();
            watched = k.build();
            carrier = &MakePlayer();
        }
        Run(0.1);
        if (k.items > 0) Hold(*carrier, k.carried, k.items);
        WalkTo(*carrier, {0, 0, 0});
        EXPECT_TRUE(watched->IsPlayerTriggering());
        // Out again before the run's second step.
        WalkTo(*carrier, kAside);
        EXPECT_EQ(watched->IsPlayerTriggering(), k.keptAfterLeaving);
        Run(1);
        EXPECT_EQ(watched->soupsMade.size(), k.stackAfter);
    }
}

class CollisionDetectionSystemDriveThruTest : public testing::DriveThruScene {
protected:
    void SetUp() override {
        Load();
        player = &Find("Player");
        carrier = player->GetComponent<StackingSystem>();
        trigger = Find("Player/HandOff").GetComponent<CollisionDetectionSystem>();
        rack = Find("Rack").GetComponent<StackingHandler>();
    }
    // The player's body is placed there and found by the next physics step.
    void WalkTo(glm::vec3 at) {
        player->transform().SetPosition(at);
        Run(0.05);
    }
    void AtWindow() { WalkTo(Find("DriveThru").transform().TransformPoint({1.2f, 0, 0})); }
    void Aside() { WalkTo({4, 0, 8}); }
    void Carry(int loaves) {
        Stock(*rack, loaves);
        WalkTo(Spot("Rack"));
        ASSERT_TRUE(RunUntil([&] { return carrier->GetStackedItemsCount() == loaves; }, 5));
        Aside();
    }

    engine::GameObject* player = nullptr;
    StackingSystem* carrier = nullptr;
    CollisionDetectionSystem* trigger = nullptr;
    StackingHandler* rack = nullptr;
};

// The player walks up with bread: it goes onto the window's shelf, and each car that reaches the
// window while the player stays is served once, one loaf each; walking off ends the serving.
TEST_F(CollisionDetectionSystemDriveThruTest, PlayerWithBreadStocksTheWindowAndServesEachCarOnce) {
    ASSERT_TRUE(RunUntilQueued());
    Carry(4);
    testing::CarServeCounter served(*scene);

    AtWindow();
    EXPECT_TRUE(shelf->IsPlayerTriggering());
    ASSERT_TRUE(RunUntil([&] { return served.count == 3; }, 10)) << served.count << " served";
    Run(0.5);
    EXPECT_EQ(carrier->GetStackedItemsCount(), 0);
    EXPECT_EQ(shelf->soupsMade.size(), 1u) << "four dropped, three handed out";
    EXPECT_EQ(pile->cashMade.size(), 30u);
    EXPECT_TRUE(trigger->IsRoutineRunning("DroppingCoroutineDriveThru")) << "waits for the next car";

    Aside();
    EXPECT_FALSE(shelf->IsPlayerTriggering());
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    Run(1);
    EXPECT_EQ(served.count, 3);
    EXPECT_FALSE(trigger->IsRoutineRunning("DroppingCoroutineDriveThru"));
    AtWindow();
    EXPECT_EQ(served.count, 4) << "the first step runs on entry";
    EXPECT_TRUE(shelf->IsEmpty());
}

// At an empty shelf the player serves nothing and the car waits.
TEST_F(CollisionDetectionSystemDriveThruTest, EmptyHandedPlayerServesNothingAtAnEmptyWindow) {
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    testing::CarServeCounter served(*scene);
    AtWindow();
    Run(2);
    EXPECT_EQ(served.count, 0);
    EXPECT_TRUE(Waiting(Front()));
    EXPECT_TRUE(shelf->IsEmpty());
}

// At a window with a cashier the player only drops bread: the cashier serves on its own timer.
TEST_F(CollisionDetectionSystemDriveThruTest, PlayerDoesNotServeAtAWindowWithACashier) {
    prefs->SetInt("HasHelperDriveThru", 1);
    prefs->SetFloat("ServeTimeDriveThru", 100);
    SetUp();  // again, on the stored cashier
    Carry(2);
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    testing::CarServeCounter served(*scene);
    AtWindow();
    Run(3);
    EXPECT_EQ(served.count, 0);
    EXPECT_EQ(shelf->soupsMade.size(), 2u);
    EXPECT_FALSE(trigger->IsRoutineRunning("DroppingCoroutineDriveThru"));
}

// A cashier hired while the player stands at the window takes over: the player's serving ends.
TEST_F(CollisionDetectionSystemDriveThruTest, CashierHiredDuringTheVisitEndsThePlayersServing) {
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    AtWindow();
    Run(0.5);
    ASSERT_TRUE(trigger->IsRoutineRunning("DroppingCoroutineDriveThru"));
    counter->UpgradeTheItem();
    Run(0.1);
    EXPECT_FALSE(trigger->IsRoutineRunning("DroppingCoroutineDriveThru"));
}

// The window's pile pays like any other: three cars, thirty notes of 5 each.
TEST_F(CollisionDetectionSystemDriveThruTest, CollectingTheWindowPilePaysTheWallet) {
    ASSERT_TRUE(RunUntilQueued());
    Carry(3);
    testing::CarServeCounter served(*scene);
    AtWindow();
    ASSERT_TRUE(RunUntil([&] { return served.count == 3; }, 10));
    Run(0.8);
    ASSERT_EQ(pile->cashMade.size(), 30u);
    CashManager& wallet = *Find("Managers").GetComponent<CashManager>();
    int before = wallet.totalCash;
    WalkTo(Spot("WindowCash"));
    ASSERT_TRUE(RunUntil([&] { return pile->cashMade.empty(); }, 3));
    Run(0.5);
    EXPECT_EQ(wallet.totalCash - before, 150);
}

// A carrier's run refuses a stack of another kind: bread never lands among clean trays, dirty
// trays or in the trash.
TEST_F(CollisionDetectionSystemTest, FoodIsNeverDroppedOntoATrayDirtyTrayOrTrashStack) {
    using Builder = std::function<StackingHandler*()>;
    struct Case {
        const char* name;
        Builder build;
    } cases[] = {
        {"tray drop stack",
         [this] {
             DishCounter& d = MakeStationObject("Shelf", {0, 0, 0}).AddComponent<DishCounter>();
             d.stack = MakeStation("ShelfStack", PlayerContents::Tray, 0);
             d.toDrop = true;
             return d.stack.Get();
         }},
        {"dirty-tray drop stack",
         [this] {
             DishCounter& d = MakeStationObject("Dirty", {0, 0, 0}).AddComponent<DishCounter>();
             d.stack = MakeStation("DirtyStack", PlayerContents::DirtyTray, 0);
             d.toDrop = true;
             return d.stack.Get();
         }},
        {"trash area",
         [this] {
             TrashAreaProfile& a = MakeStationObject("Trash", {0, 0, 0}).AddComponent<TrashAreaProfile>();
             a.stackingHandler = MakeStation("TrashStack", PlayerContents::DirtyTray, 0);
             return a.stackingHandler.Get();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewScene();
        StackingHandler* station;
        StackingSystem* carrier;
        {
            auto build = GetScene().Build();
            station = k.build();
            carrier = &MakePlayer();
        }
        Run(0.1);
        Hold(*carrier, PlayerContents::Food, 3);
        WalkTo(*carrier, {0, 0, 0});
        Run(1.0);
        EXPECT_TRUE(station->soupsMade.empty());
        EXPECT_EQ(carrier->GetStackedItemsCount(), 3);
        EXPECT_EQ(carrier->playerContents, PlayerContents::Food);
        EXPECT_FALSE(carrier->IsRoutineRunning("DroppingCoroutine"));
    }
}

}  // namespace
}  // namespace game
