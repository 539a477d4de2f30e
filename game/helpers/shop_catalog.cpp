#include "game/helpers/shop_catalog.h"

#include <type_traits>
#include <typeinfo>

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

uint32_t ShopCatalog::ListsOf(const engine::Component& component) {
    static_assert(std::tuple_size_v<decltype(lists)> <= 32, "a bit a list");
    const std::type_index type(typeid(component));
    if (auto it = listsOf.find(type); it != listsOf.end()) return it->second;
    uint32_t bits = 0;
    uint32_t bit = 1;
    std::apply(
        [&](auto&... list) {
            auto test = [&](auto& refs) {
                using T = typename Target<typename std::remove_reference_t<decltype(refs)>::value_type>::Type;
                if (dynamic_cast<const T*>(&component)) bits |= bit;
                bit <<= 1;
            };
            (test(list), ...);
        },
        lists);
    listsOf.emplace(type, bits);
    return bits;
}

void ShopCatalog::Refresh(const engine::Scene& scene) {
    std::apply([](auto&... list) { (list.clear(), ...); }, lists);
    // One walk over every component in scene order; which lists a component joins is worked out
    // once for each concrete type, not by a cast to every listed type for every component.
    for (engine::Component* c : scene.FindObjectsOfType<engine::Component>(true)) {
        const uint32_t bits = ListsOf(*c);
        if (bits == 0) continue;
        uint32_t bit = 1;
        std::apply(
            [&](auto&... list) {
                auto add = [&](auto& refs) {
                    using T =
                        typename Target<typename std::remove_reference_t<decltype(refs)>::value_type>::Type;
                    if (bits & bit) refs.emplace_back(dynamic_cast<T*>(c));
                    bit <<= 1;
                };
                (add(list), ...);
            },
            lists);
    }
}

}  // namespace game
