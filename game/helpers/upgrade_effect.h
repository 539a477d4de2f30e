#pragma once
// What an office row's next level does, as a short line for the row ("Speed 6 → 6.5"), read
// from the components the upgrade reaches and computed by the same operations that apply it.
// A row with every level bought shows the value it has reached ("Speed 8.5").
#include <string>

#include "game/enumerators/item_upgrade_type.h"

namespace engine {
class Scene;
}

namespace game {

class UpgradeEffect {
public:
    // Empty when the shop has nothing the upgrade would reach (no player, no worker roster,
    // no cash pile).
    static std::string NextLevelText(engine::Scene& scene, ItemUpgradeType type, bool maxed);

    // "6", "6.5", "3.25": at most two decimals, no trailing zeros.
    static std::string Number(float value);
};

}  // namespace game
