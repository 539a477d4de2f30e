#include "game/bot/shop_catalog.h"

#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_surface.h"
#include "engine/ui/button.h"
#include "game/helpers/sitting_point.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/unlock_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/counter_upgrade_base.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/resource_system.h"

namespace game {

bool ShopCatalog::IsActive(const engine::Component& component) {
    return component.gameObject().ActiveInHierarchy();
}

void ShopCatalog::Refresh(const engine::Scene& scene) {
    std::apply(
        [&](auto&... list) {
            auto fill = [&](auto& refs) {
                using T = typename Target<typename std::remove_reference_t<decltype(refs)>::value_type>::Type;
                refs.clear();
                for (T* c : scene.FindObjectsOfType<T>(true)) refs.emplace_back(c);
            };
            (fill(list), ...);
        },
        lists);
}

}  // namespace game
