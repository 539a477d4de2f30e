/*
 * Checks EaseValue and the names of the Ease values against one table with a row per curve. The
 * table gives each curve's midpoint; a separate test ties the In curves to their Out partners at
 * other points, so a wrong formula that happens to hit its midpoint can still be caught.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct EaseCase {
    Ease ease;
    const char* name;  // as scene files write it
    float half;        // value at t = 0.5, worked out by hand from the curve's formula
};

// InQuart at 0.5 is 0.5^4 = 0.0625, and OutQuart is 1 minus that. The Back and Elastic rows lie
// outside 0..1: only the progress is clamped, not the result.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InSine, "InSine", 0.2928932f},
    {Ease::OutSine, "OutSine", 0.7071068f},
    {Ease::InOutSine, "InOutSine", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},
    {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f},
    {Ease::InQuart, "InQuart", 0.0625f},
    {Ease::OutQuart, "OutQuart", 0.9375f},
    {Ease::InOutQuart, "InOutQuart", 0.5f},
    {Ease::InBack, "InBack", -0.0876975f},
    {Ease::OutBack, "OutBack", 1.0876975f},
    {Ease::InOutBack, "InOutBack", 0.5f},
    {Ease::InElastic, "InElastic", -0.015625f},
    {Ease::OutElastic, "OutElastic", 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.5f},
    {Ease::InBounce, "InBounce", 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.765625f},
    {Ease::InOutBounce, "InOutBounce", 0.5f},
};

TEST(Ease, CurvesStartAtZeroEndAtOneAndPassTheirMidpoint) {
    // A curve added to the enum without a row stops the test here instead of going unchecked.
    ASSERT_EQ(std::size(kCases), static_cast<size_t>(EnumCount<Ease>())) << "every curve has a row";
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, so a tween can land on its end value without a rounding
        // error; only the midpoint gets a tolerance.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f);
        // Progress outside 0..1 is clamped, never extrapolated.
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
    }
}

TEST(Ease, InAndOutCurvesMirrorEachOther) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InSine, Ease::OutSine},    {Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic},
        {Ease::InQuart, Ease::OutQuart},  {Ease::InBack, Ease::OutBack}, {Ease::InElastic, Ease::OutElastic},
        {Ease::InBounce, Ease::OutBounce}};
    // Samples 0.05, 0.15 and so on up to 0.95, which leaves out the midpoint that the table
    // covers.
    for (auto [in, out] : pairs)
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            SCOPED_TRACE(EnumToString(in) + " at " + std::to_string(t));
            // For InQuad at 0.25: 0.0625 on the left, and 1 - OutQuad(0.75) = 1 - 0.9375 on the
            // right.
            EXPECT_NEAR(EaseValue(in, t), 1 - EaseValue(out, 1 - t), 1e-5f);
        }
}

TEST(Ease, SceneFilesNameEveryCurve) {
    for (const EaseCase& c : kCases) {
        EXPECT_EQ(EnumToString(c.ease), c.name);
        EXPECT_EQ(EnumFromString<Ease>(c.name), c.ease);
    }
    // An unknown name gives no value, rather than some default curve.
    EXPECT_EQ(EnumFromString<Ease>("Bouncy"), std::nullopt);
}

}  // namespace
}  // namespace engine
