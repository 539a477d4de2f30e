#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// Which office area was entered and which upgrade panel opens.
enum class ResourceType : int32_t {
    Worker,
    Player,
};

}  // namespace game

template <>
struct engine::EnumNames<game::ResourceType> {
    static constexpr std::string_view names[] = {"Worker", "Player"};
};
