#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// Which serving counter; names the counter's stored keys.
enum class ReceptionType : int32_t {
    DineIn,
    DriveThru,
};

}  // namespace game

template <>
struct engine::EnumNames<game::ReceptionType> {
    static constexpr std::string_view names[] = {"DineIn", "DriveThru"};
};
