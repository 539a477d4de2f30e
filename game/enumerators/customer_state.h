#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// Where a customer or a car is on its way through the shop.
enum class CustomerState : int32_t {
    ReachingCounter,
    ReachedCounter,
    IsWaitingToBeServed,
    HeadingToTable,
    HavingMeal,
    FinishedMeal,
};

}  // namespace game

template <>
struct engine::EnumNames<game::CustomerState> {
    static constexpr std::string_view names[] = {"ReachingCounter", "ReachedCounter", "IsWaitingToBeServed",
                                                 "HeadingToTable",  "HavingMeal",     "FinishedMeal"};
};
