#pragma once
// Rules a field list declares on a field's value, checked as the scene loads:
//   t.Field("speed", &PlayerMovement::speed, engine::NoFlags, &engine::Positive<float>);
// A broken rule fails the load naming the file, the object and the field.
#include <cstdio>
#include <string>
#include <type_traits>

namespace engine {

// Speeds, delays and capacities the game cannot play with at 0 or below.
template <class N>
std::string Positive(const N& value) {
    static_assert(std::is_arithmetic_v<N>);
    if (value > 0) return {};
    if constexpr (std::is_floating_point_v<N>) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return std::string("must be above 0, got ") + text;
    } else {
        return "must be above 0, got " + std::to_string(value);
    }
}

}  // namespace engine
