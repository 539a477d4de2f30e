#pragma once
// Names of enumeration members, for scene files, stored keys and labels. Specialise EnumNames
// for an enumeration whose members count from 0:
//
//   template <> struct engine::EnumNames<game::PlayerContents> {
//       static constexpr std::string_view names[] = {"None", "Tray", "Food", "DirtyTray"};
//   };
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names;
};

// The member's name, or its decimal value when no member has it.
template <NamedEnum E>
std::string EnumToString(E value) {
    auto i = static_cast<long long>(value);
    constexpr auto count = static_cast<long long>(std::size(EnumNames<E>::names));
    if (i >= 0 && i < count) return std::string(EnumNames<E>::names[i]);
    return std::to_string(i);
}

template <NamedEnum E>
std::optional<E> EnumFromString(std::string_view name) {
    int i = 0;
    for (std::string_view n : EnumNames<E>::names) {
        if (n == name) return static_cast<E>(i);
        ++i;
    }
    return std::nullopt;
}

template <NamedEnum E>
constexpr int EnumCount() {
    return static_cast<int>(std::size(EnumNames<E>::names));
}

}  // namespace engine
