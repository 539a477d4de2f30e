#pragma once
#include <cstdint>
#include <variant>

namespace engine {

// One stored value; the alternative it holds is the key's kind.
using PrefValue = std::variant<int32_t, float>;

}  // namespace engine
