#include "game/profiles/item_upgrade_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/store/prefs_store.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/extension_methods.h"
#include "game/helpers/upgrade_tick.h"
#include "game/managers/shop_events.h"
#include "support/zone_scene.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What a purchase raised, in order: "cash" with the row's level and blocker at that moment, and
// the upgrade events by name.
class Raises {
public:
    explicit Raises(const ItemUpgradeProfile& row) : row(row), events(ShopEvents::Of(row.scene())) {
        events.OnCashUpdated.Subscribe(this, &Raises::Cash);
        events.OnIncrementSpeedPlayer.Subscribe(this, &Raises::Speed);
        events.OnIncrementSpeedWorker.Subscribe(this, &Raises::WorkerSpeed);
        events.OnIncrementLimitPlayer.Subscribe(this, &Raises::Limit);
        events.OnIncrementLimitWorker.Subscribe(this, &Raises::WorkerLimit);
        events.OnAddWorker.Subscribe(this, &Raises::Worker);
        events.OnIncrementProfits.Subscribe(this, &Raises::Profits);
    }
    ~Raises() {
        events.OnCashUpdated.Unsubscribe(this, &Raises::Cash);
        events.OnIncrementSpeedPlayer.Unsubscribe(this, &Raises::Speed);
        events.OnIncrementSpeedWorker.Unsubscribe(this, &Raises::WorkerSpeed);
        events.OnIncrementLimitPlayer.Unsubscribe(this, &Raises::Limit);
        events.OnIncrementLimitWorker.Unsubscribe(this, &Raises::WorkerLimit);
        events.OnAddWorker.Unsubscribe(this, &Raises::Worker);
        events.OnIncrementProfits.Unsubscribe(this, &Raises::Profits);
    }
    Raises(const Raises&) = delete;
    Raises& operator=(const Raises&) = delete;
    std::vector<std::string> seen;

private:
    void Cash() { seen.push_back("cash level " + std::to_string(row.level)); }
    void Speed() { seen.push_back("PlayerSpeed"); }
    void WorkerSpeed() { seen.push_back("WorkerSpeed"); }
    void Limit() { seen.push_back("PlayerLimit"); }
    void WorkerLimit() { seen.push_back("WorkerLimit"); }
    void Worker() { seen.push_back("AddWorker"); }
    void Profits() { seen.push_back("AddProfits"); }
    const ItemUpgradeProfile& row;
    ShopEvents& events;
};

class ItemUpgradeProfileTest : public testing::ZoneScene {
protected:
    // One row of `ticks` ticks under a panel, on a wallet of `cash`.
    void Build(int32_t cash, ItemUpgradeType type = ItemUpgradeType::PlayerSpeed, int32_t price = 100,
               float factor = 1.5f, int ticks = 5) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        wallet = &MakeWalletWith(cash);
        MakeSounds();
        engine::GameObject& p = s.CreateObject("Panel");
        panel = &p.AddComponent<engine::PanelGroup>();
        engine::GameObject& o = s.CreateObject("Row", &p.transform());
        row = &o.AddComponent<ItemUpgradeProfile>();
        row->upgradeType = type;
        row->itemPrice = price;
        row->priceIncrementMultiplier = factor;
        row->priceText = &s.CreateObject("Price", &o.transform()).AddComponent<engine::Label>();
        row->typeText = &s.CreateObject("Caption", &o.transform()).AddComponent<engine::Label>();
        row->blocker = &s.CreateObject("Blocker", &o.transform());
        for (int i = 0; i < ticks; ++i) {
            engine::GameObject& t = s.CreateObject("Tick" + std::to_string(i), &o.transform());
            UpgradeTick& tick = t.AddComponent<UpgradeTick>();
            tick.done = &s.CreateObject("Done", &t.transform());
            tick.unDone = &s.CreateObject("UnDone", &t.transform());
            tick.done->SetActive(false);
            row->upgradeTicks.emplace_back(tick);
        }
        if (alsoBuild) alsoBuild();
    }
    std::vector<bool> Ticks() const {
        std::vector<bool> done;
        for (auto& t : row->upgradeTicks) done.push_back(t->done->ActiveSelf() && !t->unDone->ActiveSelf());
        return done;
    }
    bool Blocked() const { return row->blocker->ActiveSelf(); }

    CashManager* wallet = nullptr;
    engine::PanelGroup* panel = nullptr;
    ItemUpgradeProfile* row = nullptr;
    std::function<void()> alsoBuild;  // more of the scene, made before anything wakes
};

// Five ticks at factor 1.5 from 100: levels for 100, 150, 225, 337 and 505, then "MAX" with
// the blocker, and taps do nothing more.
TEST_F(ItemUpgradeProfileTest, FiveTicksSellFiveLevelsAtAGrowingPriceThenShowMax) {
    Build(5000);
    Step();
    EXPECT_EQ(row->typeText->Text(), "MOVE SPEED");
    EXPECT_EQ(row->priceText->Text(), "$100");
    EXPECT_FALSE(Blocked());
    std::vector<int32_t> charged;
    for (int i = 0; i < 5; ++i) {
        int32_t before = wallet->totalCash;
        row->PurchaseUpgrade();
        charged.push_back(before - wallet->totalCash);
    }
    EXPECT_THAT(charged, ElementsAre(100, 150, 225, 337, 505));
    EXPECT_THAT(Ticks(), ElementsAre(true, true, true, true, true));
    EXPECT_EQ(row->priceText->Text(), "MAX");
    EXPECT_TRUE(row->isMaxLevel);
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(prefs->GetInt("LevelPlayerSpeed", -1), 5);
    EXPECT_EQ(prefs->GetInt("CurPricePlayerSpeed", -1), 757);
    EXPECT_EQ(PlaysOf("Upgrade"), 5);

    int32_t left = wallet->totalCash;
    row->PurchaseUpgrade();
    EXPECT_EQ(wallet->totalCash, left);
    EXPECT_EQ(PlaysOf("Upgrade"), 5);
    wallet->IncrementCash(10000);
    EXPECT_TRUE(Blocked()) << "a full row stays blocked whatever the wallet holds";
}

// The wallet's raise comes while the level is the old one, the row's own after it, then the
// row's event; the new price is tested for affordability only at the end.
TEST_F(ItemUpgradeProfileTest, APurchaseRaisesCashUpdatedTwiceAroundTheLevelThenItsOwnEvent) {
    Build(240);
    Step();
    Raises raises(*row);
    row->PurchaseUpgrade();
    EXPECT_THAT(raises.seen, ElementsAre("cash level 0", "cash level 1", "PlayerSpeed"));
    EXPECT_EQ(wallet->totalCash, 140);
    EXPECT_EQ(row->itemPrice, 150);
    EXPECT_FALSE(row->isAffordable);
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(row->priceText->Text(), "$150");
}

// A blocked row does nothing when tapped: no sound, no charge.
TEST_F(ItemUpgradeProfileTest, ABlockedRowIgnoresATap) {
    Build(99);
    Step();
    EXPECT_TRUE(Blocked());
    row->PurchaseUpgrade();
    EXPECT_EQ(wallet->totalCash, 99);
    EXPECT_EQ(row->level, 0);
    EXPECT_EQ(PlaysOf("Upgrade"), 0);
}

struct TypeCase {
    ItemUpgradeType type;
    const char* caption;
    const char* event;
};

class UpgradeTypeTest : public ItemUpgradeProfileTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(UpgradeTypeTest, EachTypeHasItsCaptionAndRaisesItsEvent) {
    Build(1000, GetParam().type);
    Step();
    EXPECT_EQ(row->typeText->Text(), GetParam().caption);
    Raises raises(*row);
    row->PurchaseUpgrade();
    ASSERT_EQ(raises.seen.size(), 3u);
    EXPECT_EQ(raises.seen[2], GetParam().event);
    EXPECT_EQ(prefs->GetInt(std::string("Level") + GetParam().event, -1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Types, UpgradeTypeTest,
    ::testing::Values(TypeCase{ItemUpgradeType::PlayerSpeed, "MOVE SPEED", "PlayerSpeed"},
                      TypeCase{ItemUpgradeType::WorkerSpeed, "MOVE SPEED", "WorkerSpeed"},
                      TypeCase{ItemUpgradeType::PlayerLimit, "CAPACITY", "PlayerLimit"},
                      TypeCase{ItemUpgradeType::WorkerLimit, "CAPACITY", "WorkerLimit"},
                      TypeCase{ItemUpgradeType::AddWorker, "EMPLOYEE", "AddWorker"},
                      TypeCase{ItemUpgradeType::AddProfits, "PROFITS", "AddProfits"}));

// Stored level 4 of 5 at its stored price: buyable, and the fifth level is the last. Stored 5
// starts at "MAX"; a level beyond the ticks or a negative price load in range.
TEST_F(ItemUpgradeProfileTest, StoredLevelsAndPricesResumeAndLoadInRange) {
    prefs->SetInt("LevelPlayerSpeed", 4);
    prefs->SetInt("CurPricePlayerSpeed", 505);
    Build(600);
    Step();
    EXPECT_THAT(Ticks(), ElementsAre(true, true, true, true, false));
    EXPECT_EQ(row->priceText->Text(), "$505");
    EXPECT_FALSE(Blocked());
    row->PurchaseUpgrade();
    EXPECT_EQ(wallet->totalCash, 95);
    EXPECT_EQ(row->priceText->Text(), "MAX");

    Build(600);
    Step();
    EXPECT_TRUE(row->isMaxLevel);
    EXPECT_EQ(row->priceText->Text(), "MAX");
    EXPECT_TRUE(Blocked());

    prefs->SetInt("LevelPlayerSpeed", 9);
    prefs->SetInt("CurPricePlayerSpeed", -50);
    Build(600);
    Step();
    EXPECT_EQ(row->level, 5);
    EXPECT_THAT(Ticks(), ElementsAre(true, true, true, true, true));
    EXPECT_TRUE(row->isMaxLevel);
    EXPECT_EQ(row->itemPrice, 100) << "the scene's price, not a refund for buying";

    prefs->SetInt("LevelPlayerSpeed", -3);
    Build(600);
    Step();
    EXPECT_EQ(row->level, 0);
    EXPECT_FALSE(row->isMaxLevel);
}

// Rows of a hidden panel keep following the wallet: paying into a zone until the wallet is below
// a row's price shows its blocker at once, and cash coming in hides it.
TEST_F(ItemUpgradeProfileTest, BlockersFollowTheWalletWhileThePanelIsHidden) {
    PlayerMovement* player = nullptr;
    alsoBuild = [&] {
        MakeUnlockZone("Zone", {0, 0, 0}, 200, 1, UnlockType::Table, GetScene().CreateObject("Station"));
        player = &MakePlayer(testing::kOutsideZones);
    };
    Build(150);
    ExtensionMethods::HideCanvas(*panel);
    Step();
    EXPECT_FALSE(Blocked());
    Place(*player, {0, 0, 0});
    std::vector<bool> blockedAt;
    for (int i = 0; i < 6; ++i) {
        Step();
        blockedAt.push_back(Blocked());
    }
    EXPECT_THAT(blockedAt, ElementsAre(false, false, false, false, false, true)) << "150 - 6 x 10 = 90 < 100";
    wallet->IncrementCash(10);
    EXPECT_FALSE(Blocked());
}

// Prices are multiplied without a last level in the type: a huge price stops at the largest.
TEST_F(ItemUpgradeProfileTest, APriceMultipliedPastTheLargestStopsThere) {
    Build(2'000'000'000, ItemUpgradeType::AddProfits, 1'500'000'000, 1.5f);
    Step();
    row->PurchaseUpgrade();
    EXPECT_EQ(row->itemPrice, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(row->priceText->Text(), "$2147.48M");
}

}  // namespace
}  // namespace game
