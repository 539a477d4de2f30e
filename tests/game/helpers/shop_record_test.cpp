#include "game/helpers/shop_record.h"

#include <gtest/gtest.h>

#include "support/zone_scene.h"

namespace game {
namespace {

const glm::vec3 kZone{0, 0, 0};

class ShopRecordTest : public testing::ZoneScene {
protected:
    // A table's pay zone of 200 (steps of 10) at the origin, the player outside it.
    void Build(int32_t cash) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        wallet = &MakeWalletWith(cash);
        MakeSounds();
        MakeEffects();
        zone = &MakeUnlockZone("Zone", kZone, 200, 3, UnlockType::Table, s.CreateObject("Table"));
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

}  // namespace
}  // namespace game
