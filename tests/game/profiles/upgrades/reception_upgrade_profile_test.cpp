/*
 * Builds a counter with an upgrade zone at the origin, walks a player with 1000 in cash into it
 * and checks what each purchase changes. Build makes the scene and must run before BuyOnce, which
 * moves the player in and out for one purchase. The tests then read the counter, the wallet and
 * the saved keys, once for a dine-in counter and once for a drive-through one.
 */
#include "game/profiles/upgrades/reception_upgrade_profile.h"

#include <gtest/gtest.h>

#include "engine/fx/haptics.h"
#include "engine/store/prefs_store.h"
#include "game/profiles/counters/reception_profile.h"
#include "support/zone_scene.h"

namespace game {
namespace {

const glm::vec3 kZone{0, 0, 0};

class ReceptionUpgradeProfileTest : public testing::ZoneScene {
protected:
    void Build(ReceptionType type) {
        engine::Scene& s = NewScene();
        // Held to the end of Build, so the fields below are set before the components wake.
        auto build = s.Build();
        wallet = &MakeWalletWith(1000);
        MakeSounds();
        effects = &MakeEffects();
        // Six metres along z keeps the counter's own trigger away from the zone at the origin.
        counter = MakeCounter("Counter", {0, 0, 6}, type, 10);
        engine::GameObject& o = s.CreateObject("CounterZone");
        AddTrigger(o, {2, 1, 2});
        zone = &o.AddComponent<ReceptionUpgradeProfile>();
        // The first upgrade costs 100; adding 50 percent makes the next one 150.
        zone->upgradePrice = 100;
        zone->percentIncrement = 50;
        zone->receptionProfile = counter.reception;
        zone->cashPrefab = NoteTemplate();
        player = &MakePlayer(testing::kOutsideZones);
    }
    // One upgrade: in until it is paid, then out.
    void BuyOnce() {
        // A step with the player still outside makes the move below a new entry.
        Step();
        Place(*player, kZone);
        Step(25);
        Place(*player, testing::kOutsideZones);
        Step();
    }

    CashManager* wallet = nullptr;
    ParticleManager* effects = nullptr;
    testing::Counter counter;
    ReceptionUpgradeProfile* zone = nullptr;
    PlayerMovement* player = nullptr;
};

// The first upgrade hires the cashier, the next shortens the serving time; the keys are the
// counter type's, with no index.
TEST_F(ReceptionUpgradeProfileTest, TheFirstUpgradeHiresTheCashierAndLaterOnesServeFaster) {
    Build(ReceptionType::DineIn);
    EXPECT_EQ(zone->PrefString(), "UpgradeDineIn");
    BuyOnce();
    EXPECT_TRUE(counter.reception->hasAHelper);
    EXPECT_TRUE(counter.helper->ActiveSelf());
    // Hiring leaves the serving time at its starting 10; the second purchase brings it to 8.
    EXPECT_FLOAT_EQ(counter.reception->servingTime, 10);
    EXPECT_EQ(wallet->totalCash, 900);
    EXPECT_EQ(effects->upgradeVfx->PlayCount(), 1);
    EXPECT_EQ(engine::Haptics::Of(GetScene()).PulseCount(), 1);
    EXPECT_EQ(prefs->GetInt("UpgradeDineInprice", 0), 150);
    EXPECT_EQ(prefs->GetInt("UpgradeDineIncurPrice", 0), 150);
    BuyOnce();
    EXPECT_FLOAT_EQ(counter.reception->servingTime, 8);
    // The second upgrade takes the raised price: 900 - 150 = 750.
    EXPECT_EQ(wallet->totalCash, 750);
    EXPECT_EQ(zone->upgradeCount, 2);
}

TEST_F(ReceptionUpgradeProfileTest, ADriveThruCounterZoneKeepsItsOwnKeys) {
    Build(ReceptionType::DriveThru);
    EXPECT_EQ(zone->PrefString(), "UpgradeDriveThru");
    BuyOnce();
    EXPECT_EQ(prefs->GetInt("UpgradeDriveThruprice", 0), 150);
    EXPECT_EQ(prefs->GetInt("HasHelperDriveThru", 0), 1);
    // A purchase at one counter type must not write the other type's price.
    EXPECT_FALSE(prefs->HasKey("UpgradeDineInprice"));
}

}  // namespace
}  // namespace game
