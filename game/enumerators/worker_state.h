/*
 * Numbers a worker's activities from 0 and pairs each with its text name.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// What a worker is doing.
enum class WorkerState : int32_t {
    Waiting,
    PickingBread,
    PickingTray,
    PickingDirtyTray,
    DroppingOnDineInCounter,
    DropOnSink,
};

}  // namespace game

template <>
struct engine::EnumNames<game::WorkerState> {
    // Same order as the enum: DropOnSink is 5, the last index here.
    static constexpr std::string_view names[] = {
        "Waiting",   "PickingBread", "PickingTray", "PickingDirtyTray", "DroppingOnDineInCounter",
        "DropOnSink"};
};
