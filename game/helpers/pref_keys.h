#pragma once
// Builds the keys progress is stored under: a literal, a literal plus a decimal identifier,
// a literal plus an enumeration member's name (its decimal value when it is no member), or a
// literal plus "True"/"False". No separators, no padding.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"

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
    // Set once the player has collected from a cash pile, and once the player has served a
    // walk-in customer: their hints never show again.
    static constexpr std::string_view HintCashDone = "HintCashDone";
    static constexpr std::string_view HintServeDone = "HintServeDone";
    // What the game held when it closed, so nothing earned or made is lost: the notes of a cash
    // pile and the items of a station stack, each keyed by its object's scene path without the
    // slashes ("PileNotesTableACash", "StackCountCounterFoodStack"), and the player's carried
    // stack. Written from the first change on; a fresh start writes none.
    static constexpr std::string_view PileNotes = "PileNotes";
    static constexpr std::string_view StackCount = "StackCount";
    static constexpr std::string_view CarriedKind = "CarriedKind";
    static constexpr std::string_view CarriedCount = "CarriedCount";
    // The trays of a tray stack (the counter's, the clean shelf's, the sink's dirty pile, a
    // seat's), keyed by path as above, and a hired worker's carried stack by its hiring order
    // ("WorkerCarriedKind0", "WorkerCarriedCount0"). TraysLaid is 1 once the sink has laid its
    // set into the shop: from then on each tray is kept where it lies, and a save without it
    // (older ones) gets the whole set from the sink again. Written from the first change on.
    static constexpr std::string_view TrayCount = "TrayCount";
    static constexpr std::string_view TraysLaid = "TraysLaid";
    static constexpr std::string_view WorkerCarriedKind = "WorkerCarriedKind";
    static constexpr std::string_view WorkerCarriedCount = "WorkerCarriedCount";
    // The earnings while the game is closed: the hired help's cash a minute measured in the last
    // session with help, the amount waiting to be collected, and when the game was last seen
    // running (whole seconds from 2026-01-01 UTC, only ever forward). Written once there is hired
    // help; a fresh start writes none.
    static constexpr std::string_view OfflineRate = "OfflineRate";
    static constexpr std::string_view OfflinePending = "OfflinePending";
    static constexpr std::string_view LastSeen = "LastSeen";

    // An object's scene path with its slashes left out: "TableA/Cash" -> "TableACash".
    static std::string PathName(const engine::GameObject& object);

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

inline std::string PrefKeys::PathName(const engine::GameObject& object) {
    std::string name = object.Path();
    std::erase(name, '/');
    return name;
}

}  // namespace game
