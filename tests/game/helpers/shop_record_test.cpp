#include "game/helpers/shop_record.h"

#include <gtest/gtest.h>

#include "engine/store/prefs_store.h"
#include "support/zone_scene.h"

namespace game {
namespace {

const glm::vec3 kZone{0, 0, 0};

class ShopRecordTest : public testing::ZoneScene {
protected:
    // A table's pay zone of `price` (steps of a twentieth) at the origin, the player outside it.
    void Build(int32_t cash, int32_t price = 200) {
        // Another installation each time: the wallet starts with `cash`, not with a saved total.
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        engine::Scene& s = NewScene();
        auto build = s.Build();
        wallet = &MakeWalletWith(cash);
        MakeSounds();
        MakeEffects();
        zone = &MakeUnlockZone("Zone", kZone, price, 3, UnlockType::Table, s.CreateObject("Table"));
        player = &MakePlayer(testing::kOutsideZones);
    }
    void Stay(int frames) {
        Place(*player, kZone);
        Step(frames);
        Place(*player, testing::kOutsideZones);
        Step();
    }
    ShopRecord::Tally Counts() { return ShopRecord::Of(GetScene()).Counts(); }

    CashManager* wallet = nullptr;
    UnlockProfile* zone = nullptr;
    PlayerMovement* player = nullptr;
};

// What the zone took, step by step, and only that: the last step the wallet could pay was cut
// short, and the wallet moving for any other reason is neither spending nor earning.
TEST_F(ShopRecordTest, CashSpentIsWhatThePayZoneTookAsItTookIt) {
    Build(35);
    Step();
    Stay(10);
    EXPECT_EQ(wallet->totalCash, 0);
    EXPECT_EQ(Counts().cashSpent, 35) << "10 + 10 + 10 and the 5 left";

    wallet->IncrementCash(100);  // no note collected: a save put it there
    wallet->DecrementCashAmount(40);
    EXPECT_EQ(Counts().cashSpent, 35);
    EXPECT_EQ(Counts().cashEarned, 0);

    Stay(3);
    EXPECT_EQ(Counts().cashSpent, 35 + (60 - wallet->totalCash));
    EXPECT_EQ(Counts().cashSpent, 200 - zone->curRemainingPrice);
}

// The wallet a zone's offer asks for is what the zone's steps take to the end: the last step is cut
// to what is left, so a wallet of exactly the price left finishes it.
TEST_F(ShopRecordTest, AnOffersCostIsThePriceLeftToPay) {
    struct Case {
        int32_t price;
        int32_t cash;  // paid in before the offer is read
    };
    for (const Case c : {Case{150, 0}, Case{150, 40}, Case{200, 35}, Case{39, 5}}) {
        SCOPED_TRACE(::testing::Message() << "price " << c.price << ", paid with " << c.cash);
        Build(c.cash, c.price);
        Step();
        if (c.cash > 0) Stay(c.price);
        ASSERT_GT(zone->curRemainingPrice, 0);
        const std::vector<ShopRecord::Offer>& offers = ShopRecord::Of(GetScene()).Offers();
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].cost, zone->curRemainingPrice);
    }
}

}  // namespace
}  // namespace game
