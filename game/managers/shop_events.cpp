#include "game/managers/shop_events.h"

#include "engine/core/scene.h"

namespace game {

ShopEvents& ShopEvents::Of(engine::Scene& scene) {
    return scene.System<ShopEvents>();
}

}  // namespace game
