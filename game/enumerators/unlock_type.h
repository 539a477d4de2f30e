/*
 * Numbers the things a zone can build from 0 and pairs each with its text name.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// What an unlock zone builds.
enum class UnlockType : int32_t {
    Door,
    Table,
    CounterDineIn,
    CounterDriveThru,
    SoupMachine,
    PackageMachine,
    HrOffice,
    UpgradeOffice,
    Sink,
};

}  // namespace game

template <>
struct engine::EnumNames<game::UnlockType> {
    // Same order as the enum: SoupMachine is 4, and so is its index here.
    static constexpr std::string_view names[] = {
        "Door",     "Table",         "CounterDineIn", "CounterDriveThru", "SoupMachine", "PackageMachine",
        "HrOffice", "UpgradeOffice", "Sink"};
};
