#pragma once
// The shipped shop as the tests load it: the app's own Session on a fresh in-memory store, the
// way `sim --memory` plays it, so no fixture keeps a store and scene of its own.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "engine/store/pref_value.h"

namespace testing {

// The shipped shop with `seed`, its store holding `startValues` before the scene loads.
inline app::SessionOptions ShippedShop(
    uint32_t seed = 1, std::vector<std::pair<std::string, engine::PrefValue>> startValues = {}) {
    app::SessionOptions options;
    options.memory = true;
    options.scenePath = app::Session::DefaultScenePath();
    options.seed = seed;
    options.startValues = std::move(startValues);
    return options;
}

}  // namespace testing
