#pragma once
// The progression part of the run report: which zones are built in the order they were paid,
// and how far every upgrade has gone, as the scene's ShopRecord tells.
#include <nlohmann/json.hpp>

namespace engine {
class Scene;
}

namespace app {

// Adds unlocked ([{type, id}] of the built zones, in the order they were paid; zones paid
// before the order was kept come first, in scene order) and upgrades ({rows: level by row
// type, zones: upgrades bought by zone key stem}).
void AddProgressFields(nlohmann::json& report, engine::Scene& scene);

}  // namespace app
