/*
 * Checks the integer arithmetic of prices, then the loading rules that keep unusable prices out of
 * a scene. The arithmetic is tested on plain numbers, while each loading rule splices one bad
 * component into a small scene text and inspects the error that the loader throws.
 */
#include "game/helpers/prices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/io/scene_loader.h"
#include "support/game_fixture.h"

namespace game {
namespace {

using ::testing::HasSubstr;

constexpr int32_t kTop = std::numeric_limits<int32_t>::max();

TEST(PricesTest, AStepIsATwentiethButNeverMoreThanIsLeftOrInTheWallet) {
    // A twentieth of 200 is 10, and neither the 200 left nor the wallet of 1000 is smaller. In the
    // next two lines the remainder of 3 and the wallet of 5 are the limit.
    EXPECT_EQ(Prices::PayStep(200, 200, 1000), 10);
    EXPECT_EQ(Prices::PayStep(150, 3, 1000), 3);
    EXPECT_EQ(Prices::PayStep(200, 175, 5), 5);
    EXPECT_EQ(Prices::PayStep(200, 0, 1000), 0);
    EXPECT_EQ(Prices::PayStep(200, -7, 1000), 0) << "an overpaid price never hands cash back";
}

TEST(PricesTest, GrowthTruncatesAndSaturatesAtTheLargestPrice) {
    // 225 plus 50 percent is 337.5, cut to 337 rather than rounded up.
    EXPECT_EQ(Prices::GrowByPercent(225, 50), 337);
    EXPECT_EQ(Prices::GrowByPercent(100, 0), 100);
    EXPECT_EQ(Prices::GrowByPercent(kTop - 10, 50), kTop);
    EXPECT_EQ(Prices::GrowByPercent(kTop, kTop), kTop);
    EXPECT_EQ(Prices::ScaleBy(225, 1.5f), 337);
    EXPECT_EQ(Prices::ScaleBy(100, 0), 0);
    EXPECT_EQ(Prices::ScaleBy(kTop, 1.5f), kTop);
    // The product is 2.25 billion, above the int32_t maximum of 2147483647, so it is clamped
    // instead of wrapping negative.
    EXPECT_EQ(Prices::ScaleBy(1'500'000'000, 1.5f), kTop);
    EXPECT_EQ(Prices::ScaleBy(100, std::numeric_limits<float>::max()), kTop);
}

struct RuleCase {
    std::string component;  // the component's JSON, without the braces
    std::string field;
};

class ScenePriceRuleTest : public testing::GameFixture, public ::testing::WithParamInterface<RuleCase> {};

// Prices that could never be paid, or that would pay the player, fail the load with the zone's
// path and the field.
TEST_P(ScenePriceRuleTest, ABadPriceFailsTheLoadNamingTheZoneAndField) {
    const std::string text = R"({"objects": [{"name": "Zones", "children": [{"name": "UnlockTable",
        "components": [{)" + GetParam().component +
                             R"(}]}]}]})";
    try {
        engine::SceneLoader::LoadText(GetScene(), text, "zones.json");
        FAIL() << "loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_THAT(e.what(), HasSubstr("zones.json"));
        EXPECT_THAT(e.what(), HasSubstr("Zones/UnlockTable"));
        EXPECT_THAT(e.what(), HasSubstr("\"" + GetParam().field + "\""));
    }
}

// A twentieth of 19 is less than one whole unit, which makes 19 the largest whole price too small
// for a step.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScenePriceRuleTest,
    ::testing::Values(RuleCase{R"("type": "UnlockProfile", "itemPrice": 19)", "itemPrice"},
                      RuleCase{R"("type": "MachineUpgradeProfile", "upgradePrice": 0)", "upgradePrice"},
                      RuleCase{
                          R"("type": "ReceptionUpgradeProfile", "upgradePrice": 100, "percentIncrement": -5)",
                          "percentIncrement"},
                      RuleCase{R"("type": "ItemUpgradeProfile", "itemPrice": -1)", "itemPrice"},
                      RuleCase{R"("type": "ItemUpgradeProfile", "priceIncrementMultiplier": -1.5)",
                               "priceIncrementMultiplier"}));

}  // namespace
}  // namespace game
