#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

// Kinds of job-board entry (which station a worker may be sent to).
enum class CounterType : int32_t {
    BreadCounter,
    SoupPackageDroppingCounter,
    TrayCounter,
    DirtyCounter,
    DineInCounter,
    DriveThurCounter,
    SeatingCounter,
};

}  // namespace game

template <>
struct engine::EnumNames<game::CounterType> {
    static constexpr std::string_view names[] = {
        "BreadCounter",  "SoupPackageDroppingCounter", "TrayCounter",   "DirtyCounter",
        "DineInCounter", "DriveThurCounter",           "SeatingCounter"};
};
