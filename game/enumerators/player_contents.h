#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// What a carry stack or a station stack holds.
enum class PlayerContents : int32_t {
    None,
    Tray,
    Food,
    DirtyTray,
};

}  // namespace game

template <>
struct engine::EnumNames<game::PlayerContents> {
    static constexpr std::string_view names[] = {"None", "Tray", "Food", "DirtyTray"};
};
