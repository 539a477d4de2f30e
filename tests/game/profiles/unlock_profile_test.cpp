#include "game/profiles/unlock_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/haptics.h"
#include "engine/io/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/fill_image.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/shop_events.h"
#include "support/zone_scene.h"

namespace game {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

const glm::vec3 kZone{0, 0, 0};

// Counts OnCashUpdated while it lives.
class CashUpdates {
public:
    explicit CashUpdates(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnCashUpdated.Subscribe(this, &CashUpdates::Note);
    }
    ~CashUpdates() { events.OnCashUpdated.Unsubscribe(this, &CashUpdates::Note); }
    CashUpdates(const CashUpdates&) = delete;
    CashUpdates& operator=(const CashUpdates&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    ShopEvents& events;
};

class UnlockProfileTest : public testing::ZoneScene {
protected:
    // One zone of `price` at the origin building a table; the player waits outside.
    void Build(int32_t price, int32_t cash, UnlockType type = UnlockType::Table, bool boarding = false,
               bool customers = false) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        if (customers) {
            MakeFloor();
            MakeManager(MakeCustomerTemplate());
        }
        // No car is ever made: none is allowed on the road.
        if (type == UnlockType::CounterDriveThru)
            s.CreateObject("Road").AddComponent<DriveThruCustomerManager>();
        wallet = &MakeWalletWith(cash);
        MakeSounds();
        effects = &MakeEffects();
        if (boarding) {
            BoardingManager& b = s.CreateObject("Boarding").AddComponent<BoardingManager>();
            b.requiredStates = {BoardingState::CreateTable, BoardingState::CreateCounterDineIn,
                                BoardingState::CreateMachine, BoardingState::CreateSink};
        }
        station = &s.CreateObject("Station");
        zone = &MakeUnlockZone("Zone", kZone, price, 3, type, *station);
        player = &MakePlayer(testing::kOutsideZones);
    }
    void Restart(int32_t price = 200) { Build(price, wallet ? wallet->totalCash : 0); }

    // Walks in (that frame runs the first step) and stays `frames` frames in all; returns what
    // each frame took and the frames (counted from 1) on which a note flew in.
    struct Visit {
        std::vector<int32_t> taken;
        std::vector<int> noteSteps;
    };
    Visit Stay(int frames) {
        Visit v;
        Step();  // every component has had its first frame
        Place(*player, kZone);
        for (int i = 1; i <= frames; ++i) {
            int32_t before = wallet->totalCash;
            size_t notes = testing::ZoneScene::NotesIn(*zone);
            Step();
            v.taken.push_back(before - wallet->totalCash);
            if (testing::ZoneScene::NotesIn(*zone) > notes) v.noteSteps.push_back(i);
        }
        return v;
    }
    void Leave() {
        Place(*player, testing::kOutsideZones);
        Step();
    }
    int32_t Stored(const char* key, int32_t absent = -999) { return prefs->GetInt(key, absent); }
    // Another installation: the scene goes first, as it holds the old store.
    void FreshStore() {
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
    }

    CashManager* wallet = nullptr;
    ParticleManager* effects = nullptr;
    engine::GameObject* station = nullptr;
    UnlockProfile* zone = nullptr;
    PlayerMovement* player = nullptr;
};

struct PriceCase {
    int32_t price;
    int steps;
    int32_t lastStep;
    std::vector<int> noteSteps;
};

class UnlockPriceTest : public UnlockProfileTest, public ::testing::WithParamInterface<PriceCase> {};

// A twentieth a step, a note on the 4th step and every 3rd after; the last step takes only what
// is left, so a price of 150 costs 150, not 154.
TEST_P(UnlockPriceTest, PaysInTwentiethsWithANoteEveryThirdStepAndUnlocksOnTheLast) {
    const PriceCase& c = GetParam();
    Build(c.price, 1000);
    Visit v = Stay(c.steps + 3);

    std::vector<int32_t> expected(static_cast<size_t>(c.steps), c.price / 20);
    expected.back() = c.lastStep;
    expected.resize(expected.size() + 3, 0);
    EXPECT_THAT(v.taken, ElementsAreArray(expected));
    EXPECT_EQ(wallet->totalCash, 1000 - c.price);
    EXPECT_THAT(v.noteSteps, ElementsAreArray(c.noteSteps));
    EXPECT_TRUE(zone->isUnlocked);
    EXPECT_EQ(zone->curRemainingPrice, 0);
    EXPECT_EQ(Stored("Unlock3"), 1);
    EXPECT_EQ(Stored("RemainingPrice3"), c.price - (c.steps - 1) * (c.price / 20))
        << "the completing step does not store the remaining price";
}

INSTANTIATE_TEST_SUITE_P(Prices, UnlockPriceTest,
                         ::testing::Values(PriceCase{200, 20, 10, {4, 7, 10, 13, 16, 19}},
                                           PriceCase{150, 22, 3, {4, 7, 10, 13, 16, 19, 22}}));

// Paying off: the display goes, the trigger goes off, the station scales up with the zone's
// easing; one "RemoveCoins" for the visit, one "Unlock", one pulse, the effect at the zone.
TEST_F(UnlockProfileTest, PayingOffBuildsTheStationWithSoundPulseAndEffect) {
    Build(200, 1000);
    Step();
    EXPECT_FALSE(station->ActiveSelf());
    EXPECT_EQ(station->transform().LocalScale(), glm::vec3(0));
    EXPECT_TRUE(zone->fillerCanvas->ActiveSelf());
    EXPECT_EQ(zone->priceText->Text(), "$200");

    Stay(20);
    EXPECT_FALSE(zone->fillerCanvas->ActiveSelf());
    EXPECT_FALSE(zone->unlockCol->IsEnabled());
    EXPECT_TRUE(station->ActiveSelf());
    EXPECT_EQ(PlaysOf("RemoveCoins"), 1);
    EXPECT_EQ(PlaysOf("Unlock"), 1);
    EXPECT_EQ(engine::Haptics::Of(GetScene()).PulseCount(), 1);
    EXPECT_EQ(effects->unlockVfx->PlayCount(), 1);
    EXPECT_EQ(effects->unlockVfx->transform().Position(), kZone);
    StepSeconds(2);
    float early = station->transform().LocalScale().x;
    EXPECT_GT(early, 0.1f);
    StepSeconds(8.5);
    EXPECT_FLOAT_EQ(station->transform().LocalScale().x, 1.0f);

    // Staying on, walking out and back: nothing more is taken from a built zone.
    int32_t left = wallet->totalCash;
    Leave();
    Place(*player, kZone);
    Step(5);
    EXPECT_EQ(wallet->totalCash, left);
}

// A partial payment is kept: 5 steps of 200 leave 150 stored; after a restart the zone shows it
// and the next visit counts its notes from the start again.
TEST_F(UnlockProfileTest, LeavingAfterFiveStepsKeepsThePartialPaymentAcrossARestart) {
    Build(200, 1000);
    Stay(5);
    Leave();
    EXPECT_EQ(Stored("RemainingPrice3"), 150);
    EXPECT_FALSE(zone->IsRoutineRunning("StartTakingCashFromPlayer"));
    Step(5);
    EXPECT_EQ(wallet->totalCash, 950) << "nothing is taken outside";

    Restart();
    EXPECT_EQ(zone->curRemainingPrice, 150);
    EXPECT_EQ(zone->priceText->Text(), "$150");
    EXPECT_FLOAT_EQ(zone->priceFiller->FillAmount(), 0.25f);
    EXPECT_FALSE(zone->isUnlocked);
    EXPECT_FALSE(station->ActiveSelf());
    Visit v = Stay(4);
    EXPECT_THAT(v.noteSteps, ElementsAreArray({4}));
    EXPECT_EQ(PlaysOf("RemoveCoins"), 1);
    EXPECT_EQ(zone->curRemainingPrice, 110);
}

// The coin sound plays once a visit, however many steps it pays, and again on the next visit.
TEST_F(UnlockProfileTest, TheCoinSoundPlaysOnceAVisitAndAgainOnTheNext) {
    Build(200, 1000);
    Stay(5);
    EXPECT_EQ(PlaysOf("RemoveCoins"), 1);
    Leave();
    Place(*player, kZone);
    Step(5);
    EXPECT_EQ(PlaysOf("RemoveCoins"), 2);
}

// 25 in the wallet against a price of 200: 10, 10, then the last 5, and the routine ends.
TEST_F(UnlockProfileTest, TheWalletRunningOutTakesWhatIsLeftAndEndsTheVisit) {
    Build(200, 25);
    Visit v = Stay(5);
    EXPECT_THAT(v.taken, ElementsAreArray({10, 10, 5, 0, 0}));
    EXPECT_EQ(zone->curRemainingPrice, 175);
    EXPECT_EQ(wallet->totalCash, 0);
    EXPECT_EQ(Stored("RemainingPrice3"), 175);
    EXPECT_FALSE(zone->IsRoutineRunning("StartTakingCashFromPlayer"));

    // Cash coming in while the player stands there does not restart it; a new visit does.
    wallet->IncrementCash(30);
    Step(3);
    EXPECT_EQ(wallet->totalCash, 30);
    Leave();
    Place(*player, kZone);
    Step(3);
    EXPECT_EQ(wallet->totalCash, 0);
    EXPECT_EQ(zone->curRemainingPrice, 145);
}

// A second entry report without a leave (a collider switched on again over the player) keeps
// one routine: the price still goes down one step at a time.
TEST_F(UnlockProfileTest, ASecondEntryWithoutALeavePaysNoFaster) {
    Build(200, 1000);
    Stay(2);
    zone->OnTriggerEnter(*player->GetComponent<engine::Collider>());
    EXPECT_EQ(wallet->totalCash, 970) << "the new routine's first step";
    Step(3);
    EXPECT_EQ(wallet->totalCash, 940);
}

TEST_F(UnlockProfileTest, WorkersAndCustomersNeverPay) {
    Build(200, 1000);
    Step();
    engine::GameObject& worker = MakeWorkerBody(testing::kOutsideZones);
    Step();
    worker.transform().SetPosition(kZone);
    Step(10);
    EXPECT_EQ(wallet->totalCash, 1000);
    EXPECT_FALSE(zone->isPlayerTriggering);
}

TEST_F(UnlockProfileTest, AnUnlockedZoneStartsBuiltWithoutScaleUpSoundOrEffect) {
    prefs->SetInt("Unlock3", 1);
    prefs->SetInt("RemainingPrice3", 40);
    Build(200, 1000);
    EXPECT_TRUE(zone->isUnlocked);
    EXPECT_TRUE(station->ActiveSelf());
    EXPECT_EQ(station->transform().LocalScale(), glm::vec3(1));
    EXPECT_FALSE(zone->fillerCanvas->ActiveSelf());
    EXPECT_FALSE(zone->unlockCol->IsEnabled());
    Step(3);
    EXPECT_EQ(PlaysOf("Unlock"), 0);
    EXPECT_EQ(effects->unlockVfx->PlayCount(), 0);
    EXPECT_EQ(engine::Haptics::Of(GetScene()).PulseCount(), 0);
}

// Opening the dine-in counter starts the customers at once and on every later run.
TEST_F(UnlockProfileTest, TheDineInCounterZoneStartsTheCustomers) {
    Build(200, 1000, UnlockType::CounterDineIn, false, true);
    DineInCustomerManager* manager = DineInCustomerManager::Instance(*scene);
    ASSERT_NE(manager, nullptr);
    StepSeconds(1);
    EXPECT_FALSE(manager->startSystem);
    EXPECT_TRUE(manager->customers.empty());
    Stay(20);
    EXPECT_TRUE(manager->startSystem);
    EXPECT_EQ(Stored("HasCounterDineIn"), 1);
    Step();
    EXPECT_EQ(manager->customers.size(), 1u);

    Build(200, 1000, UnlockType::CounterDineIn, false, true);
    EXPECT_TRUE(DineInCustomerManager::Instance(*scene)->startSystem);
}

// With an onboarding script the zone tells it what was built, after the unlock is stored; a Door
// also refreshes the wallet without changing it. A type the script rejects leaves the unlock
// complete.
TEST_F(UnlockProfileTest, TheOnboardingHearsEveryUnlockLast) {
    Build(200, 1000, UnlockType::Table, true);
    Stay(20);
    EXPECT_EQ(BoardingManager::Instance(*scene)->curState, BoardingState::CreateCounterDineIn);
    EXPECT_EQ(Stored("TutIndex"), 1);

    FreshStore();
    Build(200, 1000, UnlockType::Door, true);
    Step();
    Place(*player, kZone);
    Step(19);
    {
        CashUpdates updates(*scene);  // hears this scene only, which the next store replaces
        Step();
        ASSERT_TRUE(zone->isUnlocked);
        EXPECT_EQ(updates.count, 2) << "the last step's and the door's own";
        EXPECT_EQ(wallet->totalCash, 800);
    }

    FreshStore();
    Build(200, 1000, UnlockType::CounterDriveThru, true);
    Stay(20);
    EXPECT_TRUE(zone->isUnlocked);
    EXPECT_EQ(Stored("Unlock3"), 1);
    EXPECT_EQ(Stored("HasCounterDriveThru"), 1);
    EXPECT_TRUE(DriveThruCustomerManager::Instance(*scene)->startSystem) << "the cars start at once";
}

// Hand-edited remaining prices load in range: never above the price, and a locked zone always
// has at least 1 left, which one step pays.
TEST_F(UnlockProfileTest, StoredRemainingPricesOutOfRangeLoadInRange) {
    prefs->SetInt("RemainingPrice3", -40);
    Build(200, 1000);
    EXPECT_EQ(zone->curRemainingPrice, 1);
    Stay(1);
    EXPECT_TRUE(zone->isUnlocked);
    EXPECT_EQ(wallet->totalCash, 999);

    prefs->SetInt("Unlock3", 0);
    prefs->SetInt("RemainingPrice3", 5000);
    Build(200, 1000);
    EXPECT_EQ(zone->curRemainingPrice, 200);
    EXPECT_EQ(zone->priceFiller->FillAmount(), 0);
}

// The order zones were paid in is kept with the save.
TEST_F(UnlockProfileTest, ZonesRememberTheOrderTheyWerePaidIn) {
    Build(200, 1000);
    Stay(20);
    EXPECT_EQ(zone->unlockOrder, 1);
    Build(200, 1000);
    EXPECT_EQ(zone->unlockOrder, 1);
    prefs->SetInt("Unlock3", 0);
    Build(200, 1000);
    EXPECT_EQ(zone->unlockOrder, 0);
    Stay(20);
    EXPECT_EQ(zone->unlockOrder, 2);
    EXPECT_EQ(Stored("UnlockCount"), 2);
}

}  // namespace
}  // namespace game
