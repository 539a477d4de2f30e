/*
 * Lists the onboarding missions as 32-bit values and gives each its text name through an EnumNames
 * specialization. The enum and the table are separate lists that must keep the same order and
 * length.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// The onboarding missions. They run in the order the scene lists, not in this order.
enum class BoardingState : int32_t {
    CreateTable,
    CreateCounterDineIn,
    CreateMachine,
    PickSoupForDine,
    DropSoupOnDineIn,
    TakeOrderDineIn,
    CleanTheTable,
    PickDirtyDishes,
    HireCashier,
    OpenHrOffice,
    OPenUpgradeOffice,
    Complete,
    CreateSink,
    PickATray,
    DropTrayOnDineIn,
    CleanDishes,
};

}  // namespace game

template <>
struct engine::EnumNames<game::BoardingState> {
    // Matched by position: HireCashier has the value 8 and names[8] is "HireCashier".
    static constexpr std::string_view names[] = {
        "CreateTable",      "CreateCounterDineIn", "CreateMachine",     "PickSoupForDine",
        "DropSoupOnDineIn", "TakeOrderDineIn",     "CleanTheTable",     "PickDirtyDishes",
        "HireCashier",      "OpenHrOffice",        "OPenUpgradeOffice", "Complete",
        "CreateSink",       "PickATray",           "DropTrayOnDineIn",  "CleanDishes"};
};
