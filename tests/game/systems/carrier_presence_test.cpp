// Seats and stations met by more than one carrier, or by a carrier that stays: a seat is freed by
// whatever takes its last tray, a tray that appears under a carrier is taken, empty hands hold
// nothing, and one carrier walking off never ends another carrier's run.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/profiles/counters/dish_counter.h"
#include "support/dine_in_scene.h"

namespace game {
namespace {

const glm::vec3 kAside{8, 0, -8};
const glm::vec3 kWorkerAside{8, 0, 8};

class CarrierPresenceTest : public testing::DineInScene {
protected:
    void BuildSeat() {
        auto build = GetScene().Build();
        MakeFloor();
        seat = MakeTable("Table", {0, 0, 0}, 1).sittingPoints[0].Get();
        player = &MakeCarrierBody("Player", kAside);
        worker = &MakeCarrierBody("Worker", kWorkerAside, true);
    }

    // A guest that has been sent to the seat; `Book` does what the manager does.
    CustomerProfile& MakeGuest(const char* name) {
        auto build = GetScene().Build();
        CustomerProfile& c = SpawnCustomer(MakeCustomerTemplate(), kAside + glm::vec3(0, 0, 3));
        c.gameObject().SetName(name);
        return c;
    }
    void Book(CustomerProfile& guest) {
        seat->UseTheSpot();
        seat->curCustomer = guest;
    }
    // The guest has eaten: its dirty tray lands on the seat's stack.
    void LeaveTray() { Stock(*seat->stackingHandler, 1); }
    bool Free() const { return !seat->IsOccupied() && !seat->curCustomer; }

    SittingPoint* seat = nullptr;
    StackingSystem* player = nullptr;
    StackingSystem* worker = nullptr;
};

// The pickup run started on entry goes on while the carrier stays, and takes the next guest's
// tray as it is put down: that take frees the seat too, or it stays booked for a guest who left.
TEST_F(CarrierPresenceTest, ARunStillGoingOnASeatFreesItWhenItTakesTheNextGuestsTray) {
    BuildSeat();
    Run(0.1);
    Book(MakeGuest("First"));
    LeaveTray();
    WalkTo(*player, seat->transform().Position());
    ASSERT_EQ(player->GetStackedItemsCount(), 1);
    ASSERT_TRUE(Free());

    Book(MakeGuest("Second"));
    Run(0.5);
    EXPECT_TRUE(seat->IsOccupied()) << "nothing to take while the guest eats";
    const int runs = GetScene().Routines().Count();
    LeaveTray();
    Run(0.3);
    EXPECT_EQ(player->GetStackedItemsCount(), 2);
    EXPECT_EQ(GetScene().Routines().Count(), runs) << "the run going there takes it; no second run starts";
    EXPECT_TRUE(seat->stackingHandler->IsEmpty());
    EXPECT_TRUE(Free()) << "the seat must not stay booked for the second guest";
}

// A carrier that came onto a seat before there was anything to take picks up a tray that appears
// there, if its hands can take it, and that frees the seat.
TEST_F(CarrierPresenceTest, ATrayThatAppearsUnderAStayingCarrierIsTakenIfItsHandsFit) {
    struct Case {
        const char* name;
        PlayerContents carried;
        int items;
        bool taken;
    } cases[] = {
        {"empty hands", PlayerContents::None, 0, true},
        {"dirty trays", PlayerContents::DirtyTray, 2, true},
        {"food", PlayerContents::Food, 2, false},
    };
    for (const Case& k : cases) {
        for (bool isWorker : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (isWorker ? ", worker" : ", player"));
            NewScene();
            BuildSeat();
            Run(0.1);
            StackingSystem& carrier = isWorker ? *worker : *player;
            if (k.items > 0) Hold(carrier, k.carried, k.items);
            Book(MakeGuest("Guest"));
            WalkTo(carrier, seat->transform().Position());
            Run(0.5);
            ASSERT_EQ(carrier.GetStackedItemsCount(), k.items);

            LeaveTray();
            Run(0.5);
            EXPECT_EQ(carrier.GetStackedItemsCount(), k.items + (k.taken ? 1 : 0));
            EXPECT_EQ(Free(), k.taken);
        }
    }
}

// A worker's trigger is switched off when it gives a job up or walks off; from then on it stands
// on no seat, and takes nothing that appears there.
TEST_F(CarrierPresenceTest, AWorkerWhoseTriggerIsOffTakesNoTrayThatAppearsOnTheSeat) {
    BuildSeat();
    Run(0.1);
    Book(MakeGuest("Guest"));
    WalkTo(*worker, seat->transform().Position());
    worker->gameObject().GetComponent<engine::Collider>()->SetEnabled(false);
    Run(0.1);
    LeaveTray();
    Run(0.5);
    EXPECT_EQ(worker->GetStackedItemsCount(), 0);
    EXPECT_TRUE(seat->IsOccupied());
}

// Walking off a drop station within one step of the last drop leaves the hands empty, and empty
// hands hold nothing: the next seat or tray shelf takes them as empty hands.
TEST_F(CarrierPresenceTest, HandsEmptiedByALastDropHoldNothingEvenWhenTheCarrierWalksOffAtOnce) {
    enum class Next { Seat, TrayShelf };
    for (Next next : {Next::Seat, Next::TrayShelf}) {
        SCOPED_TRACE(next == Next::Seat ? "seat" : "tray shelf");
        NewScene();
        BuildSeat();
        StackingHandler* shelf;
        {
            auto build = GetScene().Build();
            MakeCounter("Counter", {-4, 0, 4.5f});
            engine::GameObject& o = GetScene().CreateObject("Shelf");
            o.transform().SetPosition({4, 0, 4});
            AddTrigger(o, {1, 1, 1});
            DishCounter& d = o.AddComponent<DishCounter>();
            d.stack = MakeStation("ShelfStack", PlayerContents::Tray, 3);
            shelf = d.stack.Get();
        }
        Run(0.1);
        Hold(*player, PlayerContents::Food, 1);
        WalkTo(*player, {-4, 0, 4.5f});
        WalkTo(*player, kAside);  // before the run's next step
        ASSERT_EQ(player->GetStackedItemsCount(), 0);
        EXPECT_EQ(player->playerContents, PlayerContents::None);

        if (next == Next::Seat) {
            Book(MakeGuest("Guest"));
            LeaveTray();
            WalkTo(*player, seat->transform().Position());
            Run(0.3);
            EXPECT_EQ(player->GetStackedItemsCount(), 1);
            EXPECT_TRUE(Free());
        } else {
            WalkTo(*player, {4, 0, 4});
            Run(0.5);
            EXPECT_EQ(player->GetStackedItemsCount(), 3);
            EXPECT_EQ(player->playerContents, PlayerContents::Tray);
            EXPECT_TRUE(shelf->IsEmpty());
        }
    }
}

// Two carriers at one station: the one that walks off ends only its own run there.
TEST_F(CarrierPresenceTest, ACarrierWalkingOffEndsOnlyItsOwnRunAtAStation) {
    NewScene();
    StackingHandler* rack;
    {
        auto build = GetScene().Build();
        MakeFloor();
        player = &MakeCarrierBody("Player", kAside);
        worker = &MakeCarrierBody("Worker", kWorkerAside, true);
        engine::GameObject& o = GetScene().CreateObject("Rack");
        AddTrigger(o, {1, 1, 1});
        DishCounter& d = o.AddComponent<DishCounter>();
        d.stack = MakeStation("RackStack", PlayerContents::Food, 0);
        rack = d.stack.Get();
    }
    Run(0.1);
    WalkTo(*player, {0, 0, 0});  // waits at the empty rack
    WalkTo(*worker, {0.3f, 0, 0});
    WalkTo(*worker, kWorkerAside);
    Run(0.3);
    Stock(*rack, 3);
    Run(0.5);
    EXPECT_EQ(player->GetStackedItemsCount(), 3) << "the player never left";
    EXPECT_EQ(worker->GetStackedItemsCount(), 0);
}

// The player serving at a counter keeps serving when a worker passes through the counter.
TEST_F(CarrierPresenceTest, AWorkerPassingThroughACounterDoesNotEndThePlayersServing) {
    NewScene();
    testing::Counter counter;
    DineInCustomerManager* manager;
    {
        prefs->SetInt("HasCounterDineIn", 1);
        auto build = GetScene().Build();
        MakeFloor();
        manager = &MakeManager(MakeCustomerTemplate(
            {.moveSpeed = 5, .checkingDistance = 0.3f, .mealEatingDelay = 30, .chaosDelay = 5}));
        MakeTable("Table", {2, 0, 2}, 4);
        counter = MakeCounter("Counter", {-4, 0, 4.5f}, ReceptionType::DineIn, 100);
        player = &MakeCarrierBody("Player", kAside);
        worker = &MakeCarrierBody("Worker", kWorkerAside, true);
    }
    Stock(*counter.food, 3);
    Stock(*counter.tray, 3);
    ASSERT_TRUE(
        RunUntil([&] { return !manager->customers.empty() && Waiting(manager->customers[0].Get()); }, 10));
    testing::ServeCounter served(*scene);
    WalkTo(*player, counter.reception->transform().Position());
    ASSERT_EQ(served.count, 1);
    WalkTo(*worker, counter.reception->transform().Position() + glm::vec3(0.5f, 0, 0));
    WalkTo(*worker, kWorkerAside);
    ASSERT_TRUE(RunUntil([&] { return served.count >= 2; }, 4)) << "the next guest is served";
}

}  // namespace
}  // namespace game
