/*
 * Pins the exact text of the stored keys, made of a prefix followed by a number, a boolean or an
 * enumerator's name, because a changed spelling would no longer find values saved earlier.
 */
#include "game/helpers/pref_keys.h"

#include <gtest/gtest.h>

#include "game/enumerators/item_upgrade_type.h"
#include "game/enumerators/player_contents.h"
#include "game/enumerators/reception_type.h"

namespace game {
namespace {

TEST(PrefKeys, EveryPatternOfTheKeyTable) {
    EXPECT_EQ(PrefKeys::Key("Unlock", 3), "Unlock3");
    EXPECT_EQ(PrefKeys::Key("RemainingPrice", 12), "RemainingPrice12");
    EXPECT_EQ(PrefKeys::Key("ServeTime", ReceptionType::DineIn), "ServeTimeDineIn");
    EXPECT_EQ(PrefKeys::Key("HasHelper", ReceptionType::DriveThru), "HasHelperDriveThru");
    EXPECT_EQ(PrefKeys::Key("Limit", false), "LimitFalse");
    EXPECT_EQ(PrefKeys::Key("Limit", true), "LimitTrue");
    EXPECT_EQ(PrefKeys::Key("CurPrice", ItemUpgradeType::PlayerSpeed), "CurPricePlayerSpeed");
    // A machine's key is its output kind plus its index, read as a member again when it is one.
    auto machineKey = [](PlayerContents contents, int prefId) {
        return static_cast<PlayerContents>(static_cast<int32_t>(contents) + prefId);
    };
    // Food is 2 here, as index 2 gives 4: index 0 stays Food, index 1 lands on DirtyTray (3), and
    // 4 has no name, so the number is written.
    EXPECT_EQ(PrefKeys::Key("WorkingTime", machineKey(PlayerContents::Food, 0)), "WorkingTimeFood");
    EXPECT_EQ(PrefKeys::Key("Limit", machineKey(PlayerContents::Food, 1)), "LimitDirtyTray");
    EXPECT_EQ(PrefKeys::Key("Limit", machineKey(PlayerContents::Food, 2)), "Limit4");
    // The inner result, UpgradeTray, serves as the prefix of the outer call.
    EXPECT_EQ(PrefKeys::Key(PrefKeys::Key("Upgrade", PlayerContents::Tray), "0price"), "UpgradeTray0price");
}

}  // namespace
}  // namespace game
