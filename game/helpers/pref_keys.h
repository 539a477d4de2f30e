#pragma once
// Builds the keys progress is stored under: a literal, a literal plus a decimal identifier,
// a literal plus an enumeration member's name (its decimal value when it is no member), or a
// literal plus "True"/"False". No separators, no padding.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/enum_names.h"

namespace game {

class PrefKeys {
public:
    static constexpr std::string_view TotalCash = "TotalCash";
    static constexpr std::string_view Added = "Added";
    static constexpr std::string_view PlayerSpeed = "PlayerSpeed";
    static constexpr std::string_view WorkerSpeed = "WorkerSpeed";
    static constexpr std::string_view WorkersCount = "WorkersCount";
    static constexpr std::string_view HasCounterDineIn = "HasCounterDineIn";
    static constexpr std::string_view HasCounterDriveThru = "HasCounterDriveThru";
    static constexpr std::string_view TutIndex = "TutIndex";
    static constexpr std::string_view TutDone = "TutDone";
    // Banknotes of the onboarding's starting grant still to be picked up; written from the
    // first one picked up on.
    static constexpr std::string_view StartCashLeft = "StartCashLeft";

    // "Unlock" + 3 -> "Unlock3"
    static std::string Key(std::string_view stem, int32_t id) {
        return std::string(stem) + std::to_string(id);
    }
    // "Limit" + true -> "LimitTrue"
    static std::string Key(std::string_view stem, bool flag) {
        return std::string(stem) + (flag ? "True" : "False");
    }
    // "ServeTime" + ReceptionType::DineIn -> "ServeTimeDineIn"
    template <engine::NamedEnum E>
    static std::string Key(std::string_view stem, E value) {
        return std::string(stem) + engine::EnumToString(value);
    }
    static std::string Key(std::string_view stem, std::string_view suffix) {
        return std::string(stem) + std::string(suffix);
    }
    static std::string Key(std::string_view stem, const char* suffix) {
        return Key(stem, std::string_view(suffix));
    }
};

}  // namespace game
