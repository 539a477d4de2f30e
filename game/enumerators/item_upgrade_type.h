#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// What a row of an upgrade panel sells.
enum class ItemUpgradeType : int32_t {
    PlayerSpeed,
    WorkerSpeed,
    PlayerLimit,
    WorkerLimit,
    AddWorker,
    AddProfits,
};

}  // namespace game

template <>
struct engine::EnumNames<game::ItemUpgradeType> {
    static constexpr std::string_view names[] = {"PlayerSpeed", "WorkerSpeed", "PlayerLimit",
                                                 "WorkerLimit", "AddWorker",   "AddProfits"};
};
