#pragma once
// How a looping tween starts its next run: from the start again, or back the way it came.
#include <string_view>

#include "engine/core/enum_names.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

template <>
struct EnumNames<LoopType> {
    static constexpr std::string_view names[] = {"Restart", "Yoyo"};
};

}  // namespace engine
