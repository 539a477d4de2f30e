#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One stored value; the alternative it holds is the key's kind.
using PrefValue = std::variant<int32_t, float>;

// What every reader of stored values (the save file, a recording's store) refuses: empty when
// `value` fits an integer key, else what is wrong with it.
std::string IntPrefProblem(int64_t value);
// The same for a float key: NaN, infinities and numbers beyond a float.
std::string FloatPrefProblem(double value);

// A key as messages print it, in quotes: a damaged save can hold any bytes as a key, and bytes
// that are no UTF-8 or control characters are written as \xNN so that one line stays one line of
// text.
std::string QuotedKey(std::string_view key);

}  // namespace engine
