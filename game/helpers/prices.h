#pragma once
// Price arithmetic shared by the pay zones and the upgrade rows. Prices grow without a last
// level, so growth saturates at the largest 32-bit price instead of overflowing.
#include <cstdint>
#include <string>

namespace game {

class Prices {
public:
    // A pay zone takes a twentieth of its price a step; below this a step would take nothing
    // and the zone could never be paid.
    static constexpr int32_t kMinimumZonePrice = 20;

    // What one payment step takes: a twentieth of `price`, but never more than is left to pay
    // nor more than the wallet holds, and never less than 0.
    static int32_t PayStep(int32_t price, int32_t remaining, int32_t wallet);

    // price + price * percent / 100 (division truncating toward zero), saturated to 0..INT32_MAX.
    static int32_t GrowByPercent(int32_t price, int32_t percent);

    // factor * price in single precision, truncated toward zero, saturated to 0..INT32_MAX.
    static int32_t ScaleBy(int32_t price, float factor);

    // "$" followed by the plain decimal amount: a zone's price label.
    static std::string DollarText(int32_t amount);

    // Scene rules: an empty text when `price` is acceptable, else what is wrong.
    static std::string CheckZonePrice(const int32_t& price);
    static std::string CheckNotNegative(const int32_t& value);
    static std::string CheckNotNegativeFactor(const float& value);
};

}  // namespace game
