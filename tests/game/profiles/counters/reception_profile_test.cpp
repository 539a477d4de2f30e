#include "game/profiles/counters/reception_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/fx/audio.h"
#include "engine/store/prefs_store.h"
#include "game/managers/boarding_manager.h"
#include "support/dine_in_scene.h"
#include "support/drive_thru_scene.h"

namespace game {
namespace {

class ReceptionProfileTest : public testing::DineInScene {
protected:
    // The dine-in queue (front slot z = 3) with one table of `seats` seats and a counter at its
    // head. `open`: customers come.
    void Build(int seats = 2, bool open = true, ReceptionType type = ReceptionType::DineIn,
               float servingTime = 3) {
        if (open) prefs->SetInt("HasCounterDineIn", 1);
        auto build = GetScene().Build();
        MakeFloor();
        manager = &MakeManager(MakeCustomerTemplate(
            {.moveSpeed = 5, .checkingDistance = 0.3f, .mealEatingDelay = 30, .chaosDelay = 5}));
        if (seats > 0) table = &MakeTable("Table", {2, 0, 2}, seats);
        counter = MakeCounter("Counter", {-4, 0, 4.5f}, type, servingTime);
    }
    void Restart() {
        NewScene();
        table = nullptr;
    }

    ReceptionProfile::ServeResult Serve() {
        return counter.reception->ServeStep(*counter.food, *counter.tray, *counter.pile);
    }
    CustomerProfile* Front() { return manager->customers.empty() ? nullptr : manager->customers[0].Get(); }
    bool RunUntilFrontWaits(double maxSeconds = 10) {
        return RunUntil([&] { return Waiting(Front()); }, maxSeconds);
    }
    float StoredServeTime(const char* key) { return prefs->GetFloat(key, -1); }

    DineInCustomerManager* manager = nullptr;
    DiningTableProfile* table = nullptr;
    testing::Counter counter;
};

// One food item rides on one tray into the customer's hands, even when both are still hopping
// onto the counter's stacks; the pile gets ten notes and the event is raised once.
TEST_F(ReceptionProfileTest, ServeStepPutsTheTopFoodOnTheTopTrayInTheFrontCustomersHands) {
    Build();
    ASSERT_TRUE(RunUntilFrontWaits());
    CustomerProfile& c = *Front();
    c.isAngry = true;
    counter.food->tweenDelay = 0.6f;
    counter.tray->tweenDelay = 0.6f;
    Stock(*counter.food, 3);
    Stock(*counter.tray, 2);
    engine::Ref<engine::GameObject> food = counter.food->soupsMade.back();
    engine::Ref<engine::GameObject> tray = counter.tray->soupsMade.back();
    testing::ServeCounter served(*scene);

    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::Served);
    EXPECT_EQ(served.count, 1);
    EXPECT_TRUE(c.isServed);
    EXPECT_TRUE(c.ik->IsOn());
    EXPECT_FALSE(c.isAngry);
    EXPECT_EQ(c.foodItem, food);
    EXPECT_EQ(c.trayItem, tray);
    EXPECT_EQ(counter.food->soupsMade.size(), 2u);
    EXPECT_EQ(counter.tray->soupsMade.size(), 1u);
    EXPECT_EQ(food->transform().Parent(), &tray->transform());
    EXPECT_EQ(tray->transform().Parent(), c.stackPos.Get());
    EXPECT_EQ(c.curState, CustomerState::HeadingToTable) << "the manager heard the serve";

    Run(0.1);
    EXPECT_GT(food->transform().LocalPosition().y, 0.01f) << "hopping onto the tray";
    Run(0.7);
    EXPECT_NEAR(glm::length(food->transform().LocalPosition()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(tray->transform().LocalPosition()), 0, 1e-4f);
    EXPECT_EQ(counter.pile->cashMade.size(), 10u);
    EXPECT_EQ(served.count, 1);
}

// Without both a food item and a tray nothing is taken and the sign goes; with stock but nobody
// to serve or nowhere to sit it shows; a front customer not yet waiting is left alone.
TEST_F(ReceptionProfileTest, ServeStepTakesNothingWithoutStockQueueSeatOrAWaitingFront) {
    struct Case {
        const char* name;
        int food, trays, seats;
        bool open, waitForFront;
        ReceptionProfile::ServeResult result;
        bool sign;
    } cases[] = {
        {"food but no trays", 1, 0, 2, true, true, ReceptionProfile::ServeResult::OutOfStock, false},
        {"trays but no food", 0, 1, 2, true, true, ReceptionProfile::ServeResult::OutOfStock, false},
        {"nobody queued", 1, 1, 2, false, false, ReceptionProfile::ServeResult::NoSeat, true},
        {"no table", 1, 1, 0, true, true, ReceptionProfile::ServeResult::NoSeat, true},
        {"front still walking", 1, 1, 2, true, false, ReceptionProfile::ServeResult::NotReady, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        Restart();
        Build(k.seats, k.open);
        Stock(*counter.food, k.food);
        Stock(*counter.tray, k.trays);
        if (k.waitForFront)
            ASSERT_TRUE(RunUntilFrontWaits());
        else
            Run(0.2);
        manager->noSeatError->SetActive(!k.sign);
        testing::ServeCounter served(*scene);
        EXPECT_EQ(Serve(), k.result);
        EXPECT_EQ(SignShown(*manager), k.sign);
        EXPECT_EQ(served.count, 0);
        EXPECT_EQ(counter.food->soupsMade.size(), static_cast<size_t>(k.food));
        EXPECT_EQ(counter.tray->soupsMade.size(), static_cast<size_t>(k.trays));
        if (Front()) {
            EXPECT_FALSE(Front()->isServed);
        }
    }
}

// The first late frame after the hire serves; later attempts come every servingTime seconds
// (less the 0.1 s of the timer rule), and each one serves at most the front customer.
TEST_F(ReceptionProfileTest, HelperHiredDuringPlayServesOnTheNextLateFrameThenEveryServingTime) {
    Build(2, true, ReceptionType::DineIn, 3);
    Stock(*counter.food, 5);
    Stock(*counter.tray, 5);
    ASSERT_TRUE(RunUntilFrontWaits());
    Run(2);
    testing::ServeCounter served(*scene);
    EXPECT_EQ(served.count, 0) << "nobody serves without the player or a helper";
    ASSERT_FALSE(counter.helper->ActiveSelf());

    counter.reception->UpgradeTheItem();
    EXPECT_TRUE(counter.reception->hasAHelper);
    EXPECT_TRUE(counter.helper->ActiveSelf());
    engine::EngineLoop::RunFrames(GetScene(), 1);
    EXPECT_EQ(served.count, 1);

    Run(2.8);
    EXPECT_TRUE(Waiting(Front())) << "the next customer waits";
    EXPECT_EQ(served.count, 1);
    Run(0.2);
    EXPECT_EQ(served.count, 2);
    EXPECT_EQ(counter.food->soupsMade.size(), 3u);
}

TEST_F(ReceptionProfileTest, UpgradesHireThenShortenTheServingTimeAndARestartKeepsBoth) {
    Build(2, false, ReceptionType::DineIn, 10);
    BoardingManager* boarding;
    {
        auto build = GetScene().Build();
        boarding = &GetScene().CreateObject("Boarding").AddComponent<BoardingManager>();
        boarding->requiredStates = {BoardingState::HireCashier, BoardingState::OpenHrOffice};
    }
    Run(0.1);
    ASSERT_EQ(boarding->curState, BoardingState::HireCashier);
    const float expected[] = {10, 8, 6.4f};
    for (float servingTime : expected) {
        counter.reception->UpgradeTheItem();
        EXPECT_TRUE(counter.reception->hasAHelper);
        EXPECT_FLOAT_EQ(counter.reception->servingTime, servingTime);
        EXPECT_FLOAT_EQ(StoredServeTime("ServeTimeDineIn"), servingTime);
        EXPECT_EQ(prefs->GetInt("HasHelperDineIn", 0), 1);
        EXPECT_EQ(boarding->curState, BoardingState::OpenHrOffice);
    }
    EXPECT_EQ(boarding->curStateIndex, 1) << "the onboarding moves on once";

    Restart();
    Build(2, false, ReceptionType::DineIn, 10);
    EXPECT_FLOAT_EQ(counter.reception->servingTime, 6.4f);
    EXPECT_TRUE(counter.reception->hasAHelper);
    EXPECT_TRUE(counter.helper->ActiveSelf());
}

// Stored values are taken as they are: any non-zero flag hires, any serving time is used.
TEST_F(ReceptionProfileTest, StoredHelperFlagAndServingTimeAreUsedWithoutChecks) {
    struct Case {
        std::optional<int> flag;
        std::optional<float> time;
        bool helper;
        float servingTime;
    } cases[] = {
        {{}, {}, false, 10}, {0, 4, false, 4}, {1, {}, true, 10}, {-3, -2, true, -2}, {7, 0.5f, true, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flag ? std::to_string(*k.flag) : "no flag");
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        Restart();
        if (k.flag) prefs->SetInt("HasHelperDineIn", *k.flag);
        if (k.time) prefs->SetFloat("ServeTimeDineIn", *k.time);
        Build(2, false, ReceptionType::DineIn, 10);
        EXPECT_EQ(counter.reception->hasAHelper, k.helper);
        EXPECT_EQ(counter.helper->ActiveSelf(), k.helper);
        EXPECT_FLOAT_EQ(counter.reception->servingTime, k.servingTime);
    }
}

// A drive-thru counter keeps its own keys, and its helper leaves the dine-in queue alone: it
// serves cars, from its own stack.
TEST_F(ReceptionProfileTest, DriveThruCounterUsesItsOwnKeysAndLeavesTheDineInQueueAlone) {
    prefs->SetFloat("ServeTimeDineIn", 99);
    Build(2, true, ReceptionType::DriveThru, 5);
    EXPECT_FLOAT_EQ(counter.reception->servingTime, 5);
    counter.reception->UpgradeTheItem();
    counter.reception->UpgradeTheItem();
    EXPECT_FLOAT_EQ(StoredServeTime("ServeTimeDriveThru"), 4);
    EXPECT_EQ(prefs->GetInt("HasHelperDriveThru", 0), 1);
    EXPECT_FLOAT_EQ(StoredServeTime("ServeTimeDineIn"), 99);
    EXPECT_FALSE(prefs->HasKey("HasHelperDineIn"));

    Restart();
    Build(2, true, ReceptionType::DriveThru, 5);
    EXPECT_TRUE(counter.reception->hasAHelper);
    EXPECT_FLOAT_EQ(counter.reception->servingTime, 4);
    Stock(*counter.food, 1);
    Stock(*counter.tray, 1);
    testing::ServeCounter served(*scene);
    ASSERT_TRUE(RunUntilFrontWaits());
    Run(10);
    EXPECT_EQ(served.count, 0);
    EXPECT_TRUE(Waiting(Front()));
    EXPECT_EQ(counter.food->soupsMade.size(), 1u);
    EXPECT_EQ(counter.tray->soupsMade.size(), 1u);
    EXPECT_TRUE(counter.pile->cashMade.empty());
}

// Only a drive-thru counter may go without trays; a dine-in counter missing its tray stack is
// named in the log.
TEST_F(ReceptionProfileTest, DineInCounterWithoutATrayStackIsNamedInTheLog) {
    for (ReceptionType type : {ReceptionType::DineIn, ReceptionType::DriveThru}) {
        SCOPED_TRACE(engine::EnumToString(type));
        Restart();
        engine::Log::Capture log;
        {
            auto build = GetScene().Build();
            counter = MakeCounter("Counter", {-4, 0, 4.5f}, type, 3);
            counter.reception->trayStack.Reset();
        }
        bool dineIn = type == ReceptionType::DineIn;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), dineIn ? 1 : 0);
        EXPECT_EQ(log.Contains("Counter: ReceptionProfile.trayStack"), dineIn);
    }
}

class ReceptionProfileDriveThruTest : public testing::DriveThruScene {
protected:
    ReceptionProfile::ServeResult Serve() { return counter->ServeCarStep(*shelf, *pile); }
    long OrderPlays() {
        auto plays = engine::Audio::Of(*scene).NullDevice()->Plays();
        return std::count_if(plays.begin(), plays.end(), [](const auto& p) { return p.clip == "order"; });
    }
};

// Without bread, without a car, or with the front car still on its way, nothing is taken, paid
// or raised.
TEST_F(ReceptionProfileDriveThruTest, ServeCarStepTakesNothingWithoutBreadOrACarAtTheWindow) {
    struct Case {
        const char* name;
        bool open;
        int bread;
        bool waitForWindow;
        ReceptionProfile::ServeResult result;
    } cases[] = {
        {"no bread", true, 0, true, ReceptionProfile::ServeResult::OutOfStock},
        {"no car", false, 2, false, ReceptionProfile::ServeResult::NotReady},
        {"car on its way", true, 2, false, ReceptionProfile::ServeResult::NotReady},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        Load(k.open);
        Stock(*shelf, k.bread);
        if (k.waitForWindow)
            ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
        else
            Run(0.3);
        testing::CarServeCounter served(*scene);
        EXPECT_EQ(Serve(), k.result);
        EXPECT_EQ(served.count, 0);
        EXPECT_EQ(shelf->soupsMade.size(), static_cast<size_t>(k.bread));
        if (Front()) {
            EXPECT_FALSE(Front()->isServed);
        }
        Run(0.5);
        EXPECT_TRUE(pile->cashMade.empty());
    }
}

// One serve: the top loaf hops into the car at the window and its bag shows, ten notes go onto
// the window's pile, the order sound plays and the car is let go. The next car is not served
// before it has reached the window.
TEST_F(ReceptionProfileDriveThruTest, ServeCarStepHandsTheTopLoafToTheCarAtTheWindowAndLetsItGo) {
    Load();
    ASSERT_TRUE(RunUntilQueued());
    Stock(*shelf, 3);
    engine::Ref<engine::GameObject> loaf = shelf->soupsMade.back();
    engine::Ref<CarProfile> car = manager->cars[0];
    testing::CarServeCounter served(*scene);

    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::Served);
    EXPECT_EQ(served.count, 1);
    EXPECT_TRUE(car->isServed);
    EXPECT_EQ(loaf->transform().Parent(), car->orderPos.Get());
    EXPECT_TRUE(car->takeAwayBag->ActiveSelf());
    EXPECT_EQ(shelf->soupsMade.size(), 2u);
    EXPECT_EQ(manager->cars.size(), 2u) << "let go";
    EXPECT_FLOAT_EQ(car->curSpeed, car->moveSpeed);
    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::NotReady) << "the next car is still behind";
    EXPECT_EQ(served.count, 1);

    Run(0.4);
    EXPECT_EQ(pile->cashMade.size(), 10u);
    EXPECT_NEAR(glm::length(loaf->transform().LocalPosition()), 0, 1e-4f);
    EXPECT_EQ(OrderPlays(), 1);
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 5));
    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::Served);
    EXPECT_EQ(served.count, 2);
    EXPECT_EQ(shelf->soupsMade.size(), 1u);
}

// A car shows its order over the roof while it stands at the window, and not before or after.
TEST_F(ReceptionProfileDriveThruTest, ACarShowsItsOrderBubbleOnlyWhileWaitingAtTheWindow) {
    Load();
    Stock(*shelf, 1);
    Run(0.2);
    ASSERT_NE(Front(), nullptr);
    engine::Ref<CarProfile> car = Front();
    EXPECT_FALSE(car->orderBubble->ActiveSelf()) << "still on the road";
    ASSERT_TRUE(RunUntil([&] { return Waiting(car.Get()); }, 10));
    Run(0.05);
    EXPECT_TRUE(car->orderBubble->ActiveSelf());
    ASSERT_EQ(Serve(), ReceptionProfile::ServeResult::Served);
    Run(0.05);
    EXPECT_FALSE(car->orderBubble->ActiveSelf());
}

// A car is served once, even when nothing lets it go.
TEST_F(ReceptionProfileDriveThruTest, CarAtTheWindowIsServedOnlyOnce) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    manager->SetEnabled(false);
    Stock(*shelf, 3);
    testing::CarServeCounter served(*scene);
    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::Served);
    EXPECT_EQ(Serve(), ReceptionProfile::ServeResult::NotReady);
    EXPECT_EQ(served.count, 1);
    EXPECT_EQ(shelf->soupsMade.size(), 2u);
}

// Hired through the counter's upgrade, the cashier serves the car at the window on the next late
// frame and then one car every servingTime seconds; a further upgrade makes it faster, under the
// drive-thru's own keys.
TEST_F(ReceptionProfileDriveThruTest, CashierServesACarOnItsTimer) {
    Load();
    ASSERT_TRUE(RunUntilQueued());
    Stock(*shelf, 5);
    testing::CarServeCounter served(*scene);
    Run(2);
    EXPECT_EQ(served.count, 0) << "nobody serves without the player or a cashier";
    engine::GameObject& cashier = Find("DriveThru/Cashier");
    ASSERT_FALSE(cashier.ActiveSelf());

    counter->UpgradeTheItem();
    EXPECT_TRUE(cashier.ActiveSelf());
    EXPECT_EQ(prefs->GetInt("HasHelperDriveThru", 0), 1);
    engine::EngineLoop::RunFrames(*scene, 1);
    EXPECT_EQ(served.count, 1);
    Run(1.8);
    EXPECT_TRUE(Waiting(Front())) << "the next car has moved up";
    EXPECT_EQ(served.count, 1);
    Run(0.2);
    EXPECT_EQ(served.count, 2);

    counter->UpgradeTheItem();
    EXPECT_FLOAT_EQ(counter->servingTime, 1.6f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("ServeTimeDriveThru", 0), 1.6f);
    EXPECT_FALSE(prefs->HasKey("HasHelperDineIn"));
}

// A long run of an oven feeding the window and a cashier serving: cars keep coming, are served
// and leave, and the road never holds more than the queue and a few leaving cars.
TEST_F(ReceptionProfileDriveThruTest, ServedCarsAreRemovedSoTheRoadDoesNotGrow) {
    prefs->SetInt("HasHelperDriveThru", 1);
    Load(true, true);
    testing::CarServeCounter served(*scene);
    size_t most = 0;
    for (int second = 0; second < 60; ++second) {
        Run(1);
        most = std::max(most, Cars().size());
    }
    EXPECT_GE(served.count, 20);
    EXPECT_LE(most, 5u) << served.count << " served";
}

}  // namespace
}  // namespace game
