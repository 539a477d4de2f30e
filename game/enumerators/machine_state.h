#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// State of a bread machine. Triggering is declared but never entered.
enum class MachineState : int32_t {
    Free,
    Working,
    Triggering,
};

}  // namespace game

template <>
struct engine::EnumNames<game::MachineState> {
    static constexpr std::string_view names[] = {"Free", "Working", "Triggering"};
};
