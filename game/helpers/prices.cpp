/*
 * Computes payment steps and price growth in whole units, formats price labels and checks scene
 * values. Results that could leave the 32-bit range are clamped, not wrapped.
 */
#include "game/helpers/prices.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {
constexpr int32_t kMaxPrice = std::numeric_limits<int32_t>::max();
}

int32_t Prices::PayStep(int32_t price, int32_t remaining, int32_t wallet) {
    // For price 100, 3 left and a wallet of 50, the step is min(5, 3, 50) = 3.
    return std::max(0, std::min({price / 20, remaining, wallet}));
}

int32_t Prices::GrowByPercent(int32_t price, int32_t percent) {
    // Widened before multiplying: 2000000000 grown by 10 percent is 2200000000, which then clamps
    // to 2147483647.
    const int64_t grown = int64_t{price} + int64_t{price} * percent / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(grown, 0, kMaxPrice));
}

int32_t Prices::ScaleBy(int32_t price, float factor) {
    const float product = factor * static_cast<float>(price);
    // Converting a float at or beyond 2^31 (or NaN) to an integer is undefined: test first.
    if (!(product > 0.0f)) return 0;
    if (product >= 2147483648.0f) return kMaxPrice;
    // The cast drops the fraction: 1.5 * 25 = 37.5 gives 37.
    return static_cast<int32_t>(product);
}

std::string Prices::DollarText(int32_t amount) {
    // Appended rather than "$" + text: g++ 12 warns falsely (-Wrestrict) on that at -O2.
    std::string text("$");
    text += std::to_string(amount);
    return text;
}

std::string Prices::CheckZonePrice(const int32_t& price) {
    if (price >= kMinimumZonePrice) return {};
    return "a zone price must be at least " + std::to_string(kMinimumZonePrice) +
           " (each step takes a twentieth of it), got " + std::to_string(price);
}

std::string Prices::CheckNotNegative(const int32_t& value) {
    if (value >= 0) return {};
    return "must not be negative, got " + std::to_string(value);
}

// NaN fails the comparison too, so it is reported.
std::string Prices::CheckNotNegativeFactor(const float& value) {
    if (value >= 0.0f) return {};
    return "must not be negative, got " + std::to_string(value);
}

}  // namespace game
