#include "game/helpers/shop_catalog.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace game {

bool ShopCatalog::IsActive(const engine::Component& component) {
    return component.gameObject().ActiveInHierarchy();
}

void ShopCatalog::Refresh(const engine::Scene& scene) {
    lists.clear();
    found.clear();
    for (engine::Component* c : scene.FindObjectsOfType<engine::Component>(true)) found.emplace_back(c);
}

const ShopCatalog::List& ShopCatalog::ListOf(std::type_index type, Test isA) const {
    if (auto it = lists.find(type); it != lists.end()) return it->second;
    List& list = lists[type];
    // One gone since the refresh would be skipped as dead anyway.
    for (const engine::Ref<engine::Component>& ref : found)
        if (const engine::Component* c = ref.Get(); c && isA(*c)) list.push_back(ref);
    return list;
}

}  // namespace game
