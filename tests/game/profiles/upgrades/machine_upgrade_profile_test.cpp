#include "game/profiles/upgrades/machine_upgrade_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/fx/haptics.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/fill_image.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "support/zone_scene.h"

namespace game {
namespace {

using ::testing::ElementsAreArray;

const glm::vec3 kBesideMachine{0, 0, 0};
const glm::vec3 kBesideSink{6, 0, 0};

struct ZoneSetup {
    int32_t price = 200;
    int32_t percent = 50;
    int32_t cash = 100000;
    bool machineBuilt = true;
};

class MachineUpgradeProfileTest : public testing::ZoneScene {
protected:
    void Build(const ZoneSetup& setup = {}) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        wallet = &MakeWalletWith(setup.cash);
        MakeSounds();
        effects = &MakeEffects();

        engine::GameObject& m = s.CreateObject("Machine");
        m.transform().SetPosition({0, 0, 5});
        machine = &m.AddComponent<SoupMachineProfile>();
        machine->machinePivot = &s.CreateObject("Pivot", &m.transform()).transform();
        machine->workingDelay = 10;
        machine->soupMakingLimit = 4;
        machine->foodProfile = engine::Prefab{&s.CreateTemplate("Loaf")};
        machine->stackingHandler = MakeStation("Output", PlayerContents::Food, 0);
        if (!setup.machineBuilt) m.SetActive(false);

        engine::GameObject& k = s.CreateObject("Sink");
        k.transform().SetPosition({6, 0, 5});
        sink = &k.AddComponent<SinkMachineProfile>();
        sink->prefsId = 1;
        sink->machinePivot = &s.CreateObject("Basin", &k.transform()).transform();
        sink->cleanStack = MakeStation("Clean", PlayerContents::Tray, 0);
        sink->dirtyStack = MakeStation("Dirty", PlayerContents::DirtyTray, 0);
        sink->washingDelayPerDish = 2;
        sink->dishPrefab = engine::Prefab{&s.CreateTemplate("Tray")};
        sink->workerObj = &s.CreateObject("Washer", &k.transform());
        sink->workerObj->SetActive(false);

        machineZone = &MakeZone("MachineZone", kBesideMachine, PlayerContents::Food, 0, setup);
        machineZone->soupMachine = machine;
        sinkZone = &MakeZone("SinkZone", kBesideSink, PlayerContents::Tray, 1, setup);
        sinkZone->sinkMachine = sink;
        player = &MakePlayer(testing::kOutsideZones);
    }

    MachineUpgradeProfile& MakeZone(const char* name, glm::vec3 at, PlayerContents type, int32_t id,
                                    const ZoneSetup& setup) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {2, 1, 2});
        MachineUpgradeProfile& zone = o.AddComponent<MachineUpgradeProfile>();
        zone.upgradePrice = setup.price;
        zone.percentIncrement = setup.percent;
        zone.priceText = &s.CreateObject("Price", &o.transform()).AddComponent<engine::Label>();
        zone.priceFiller = &s.CreateObject("Fill", &o.transform()).AddComponent<engine::FillImage>();
        zone.prefsId = id;
        zone.machineType = type;
        zone.cashPrefab = NoteTemplate();
        zone.zoneDisplay = &s.CreateObject("Display", &o.transform());
        return zone;
    }

    // Walks in after everything has had its first frame; the entry frame takes the first step.
    void Enter(glm::vec3 at = kBesideMachine) {
        Step();
        Place(*player, at);
        Step();
    }
    void Leave() {
        Place(*player, testing::kOutsideZones);
        Step();
    }
    // What each of `frames` frames took from the wallet.
    std::vector<int32_t> Taken(int frames) {
        std::vector<int32_t> out;
        for (int i = 0; i < frames; ++i) {
            int32_t before = wallet->totalCash;
            Step();
            out.push_back(before - wallet->totalCash);
        }
        return out;
    }
    // Pays one upgrade at the machine zone: in, until the price is paid, out.
    int32_t BuyOnce() {
        int32_t before = wallet->totalCash;
        Enter();
        RunUntil([&] { return machineZone->upgradeCount > count; }, 2);
        ++count;
        Leave();
        return before - wallet->totalCash;
    }
    int32_t Stored(const char* key) { return prefs->GetInt(key, -999); }

    CashManager* wallet = nullptr;
    ParticleManager* effects = nullptr;
    SoupMachineProfile* machine = nullptr;
    SinkMachineProfile* sink = nullptr;
    MachineUpgradeProfile* machineZone = nullptr;
    MachineUpgradeProfile* sinkZone = nullptr;
    PlayerMovement* player = nullptr;
    int count = 0;
};

struct SeriesCase {
    int32_t percent;
    std::vector<int32_t> charged;
};

class UpgradeSeriesTest : public MachineUpgradeProfileTest,
                          public ::testing::WithParamInterface<SeriesCase> {};

// Each upgrade charges the price, improves the machine and grows the price by the percentage,
// truncated; both prices are stored under the zone's stem.
TEST_P(UpgradeSeriesTest, EachUpgradeChargesThePriceThenGrowsIt) {
    Build({.price = 100, .percent = GetParam().percent});
    EXPECT_EQ(machineZone->PrefString(), "UpgradeFood0");
    std::vector<int32_t> charged;
    for (size_t i = 0; i < GetParam().charged.size(); ++i) charged.push_back(BuyOnce());
    EXPECT_THAT(charged, ElementsAreArray(GetParam().charged));
    EXPECT_EQ(machineZone->upgradeCount, static_cast<int32_t>(charged.size()));
    EXPECT_EQ(Stored("UpgradeFood0count"), static_cast<int32_t>(charged.size()));
    EXPECT_NEAR(machine->workingDelay, 10 * std::pow(0.8f, static_cast<float>(charged.size())), 1e-4f);
    EXPECT_EQ(machine->soupMakingLimit, 4 + 2 * static_cast<int32_t>(charged.size()));
    EXPECT_EQ(Stored("UpgradeFood0price"), machineZone->upgradePrice);
    EXPECT_EQ(Stored("UpgradeFood0curPrice"), machineZone->upgradePrice);
    EXPECT_EQ(machineZone->priceText->Text(),
              std::string("$").append(std::to_string(machineZone->upgradePrice)));
    EXPECT_EQ(machineZone->priceFiller->FillAmount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Percentages, UpgradeSeriesTest,
                         ::testing::Values(SeriesCase{50, {100, 150, 225, 337, 505}},
                                           SeriesCase{0, {100, 100, 100}}));

// One step a frame. A price of 150 takes 22 steps of 7, the last only the 3 left, so 150 leave
// the wallet. The player who stays pays nothing more; the next visit pays the next upgrade.
TEST_F(MachineUpgradeProfileTest, OneStepAFrameAndStayingAfterAnUpgradePaysNothingMore) {
    Build({.price = 150, .percent = 50});
    Enter();
    std::vector<int32_t> expected(21, 7);
    expected.push_back(3);
    expected.resize(29, 0);
    EXPECT_THAT(Taken(28), ElementsAreArray(std::vector<int32_t>(expected.begin() + 1, expected.end())))
        << "the entry frame took the first 7";
    EXPECT_EQ(wallet->totalCash, 100000 - 150);
    EXPECT_EQ(machineZone->upgradeCount, 1);
    EXPECT_EQ(machineZone->upgradePrice, 225);
    EXPECT_FALSE(machineZone->IsRoutineRunning("StartTakingCashFromPlayer"));
    EXPECT_EQ(engine::Haptics::Of(GetScene()).PulseCount(), 1);
    EXPECT_EQ(effects->upgradeVfx->PlayCount(), 1);
    EXPECT_EQ(effects->upgradeVfx->transform().Position(), kBesideMachine);
    EXPECT_EQ(PlaysOf("RemoveCoins"), 1);
    EXPECT_EQ(PlaysOf("Unlock") + PlaysOf("Upgrade"), 0) << "no sound at completion";

    Leave();
    Enter();
    Step(5);
    EXPECT_EQ(machineZone->CurRemainingPrice, 225 - 6 * 11);
    EXPECT_EQ(PlaysOf("RemoveCoins"), 2);
}

// 7 steps of 200 leave 130 stored; a restart shows it and resumes there.
TEST_F(MachineUpgradeProfileTest, APartialPaymentIsStoredEveryStepAndSurvivesARestart) {
    Build({.price = 200});
    Enter();
    Step(6);
    Leave();
    EXPECT_EQ(Stored("UpgradeFood0curPrice"), 130);
    EXPECT_EQ(Stored("UpgradeFood0price"), -999) << "the full price is written only by an upgrade";

    Build({.price = 200});
    EXPECT_EQ(machineZone->CurRemainingPrice, 130);
    EXPECT_EQ(machineZone->priceText->Text(), "$130");
    EXPECT_FLOAT_EQ(machineZone->priceFiller->FillAmount(), 0.35f);
    EXPECT_EQ(BuyOnce(), 130);
}

// The step that empties the wallet takes what was left; the next ends the visit; the partial
// payment stays stored.
TEST_F(MachineUpgradeProfileTest, TheWalletRunningOutEndsTheVisitAndKeepsThePayment) {
    Build({.price = 200, .cash = 25});
    Enter();
    std::vector<int32_t> taken = Taken(4);
    EXPECT_THAT(taken, ElementsAreArray({10, 5, 0, 0}));
    EXPECT_EQ(machineZone->CurRemainingPrice, 175);
    EXPECT_EQ(Stored("UpgradeFood0curPrice"), 175);
    EXPECT_FALSE(machineZone->IsRoutineRunning("StartTakingCashFromPlayer"));
}

// The first upgrade of the sink hires its washer and keeps the washing time; the second
// shortens it.
TEST_F(MachineUpgradeProfileTest, TheSinksFirstUpgradeHiresItsWasher) {
    Build({.price = 20, .percent = 0});
    EXPECT_EQ(sinkZone->PrefString(), "UpgradeTray1");
    Enter(kBesideSink);
    Step(25);
    EXPECT_TRUE(sink->hasWorker);
    EXPECT_TRUE(sink->workerObj->ActiveSelf());
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 2);
    Leave();
    Enter(kBesideSink);
    Step(25);
    EXPECT_FLOAT_EQ(sink->washingDelayPerDish, 1.6f);
    EXPECT_EQ(sinkZone->upgradeCount, 2);
}

// A zone beside a machine not built yet shows no price and takes nothing: the upgrade would
// have nowhere to go. Once the machine stands, the zone shows and the next visit pays.
TEST_F(MachineUpgradeProfileTest, AZoneBesideAStationNotYetBuiltHidesAndTakesNothing) {
    Build({.price = 20, .percent = 0, .machineBuilt = false});
    Enter();
    Step(30);
    EXPECT_EQ(wallet->totalCash, 100000);
    EXPECT_EQ(machineZone->upgradeCount, 0);
    EXPECT_FALSE(machineZone->zoneDisplay->ActiveSelf());
    EXPECT_TRUE(sinkZone->zoneDisplay->ActiveSelf());

    machine->gameObject().SetActive(true);
    Step();
    EXPECT_TRUE(machineZone->zoneDisplay->ActiveSelf());
    Leave();
    Enter();
    Step(25);
    EXPECT_EQ(machineZone->upgradeCount, 1);
}

// A machine type that is neither Food nor Tray fails when paid: no effect, no new price.
TEST_F(MachineUpgradeProfileTest, AWrongMachineTypeFailsWhenPaidWithoutANewPrice) {
    Build({.price = 20});
    machineZone->machineType = PlayerContents::DirtyTray;
    Enter();
    Step(25);
    EXPECT_EQ(machineZone->upgradePrice, 20);
    EXPECT_EQ(machineZone->upgradeCount, 0);
    EXPECT_EQ(effects->upgradeVfx->PlayCount(), 0);
    EXPECT_EQ(wallet->totalCash, 100000 - 20);
}

// Prices grow without a last level: growth stops at the largest price instead of wrapping.
TEST_F(MachineUpgradeProfileTest, ThePriceSaturatesInsteadOfOverflowing) {
    const int32_t top = std::numeric_limits<int32_t>::max();
    prefs->SetInt("UpgradeFood0price", top - 10);
    prefs->SetInt("UpgradeFood0curPrice", 1);
    Build({.price = 200, .percent = 50, .cash = top});
    Enter();
    Step();
    EXPECT_EQ(machineZone->upgradeCount, 1);
    EXPECT_EQ(machineZone->upgradePrice, top);
    EXPECT_EQ(Stored("UpgradeFood0price"), top);
}

// Hand-edited prices load in range: a full price below the minimum becomes the scene's, a
// remaining price stays within 1 and the full price.
TEST_F(MachineUpgradeProfileTest, StoredPricesOutOfRangeLoadInRange) {
    prefs->SetInt("UpgradeFood0price", -5);
    prefs->SetInt("UpgradeFood0curPrice", 900);
    prefs->SetInt("UpgradeTray1price", 400);
    prefs->SetInt("UpgradeTray1curPrice", -30);
    Build({.price = 200});
    EXPECT_EQ(machineZone->upgradePrice, 200);
    EXPECT_EQ(machineZone->CurRemainingPrice, 200);
    EXPECT_EQ(sinkZone->upgradePrice, 400);
    EXPECT_EQ(sinkZone->CurRemainingPrice, 1);
}

}  // namespace
}  // namespace game
