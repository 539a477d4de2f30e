#include "game/managers/events_manager.h"

#include "engine/core/type_builder.h"
#include "game/managers/shop_events.h"

namespace game {

void EventsManager::Describe(engine::TypeBuilder<EventsManager>& t) {
    // The panels' close control is bound to this in the scene.
    t.Operation("CloseUpgradePanel", &EventsManager::CloseUpgradePanel);
}

void EventsManager::CloseUpgradePanel() {
    ShopEvents::Of(scene()).CloseUpgradePanel();
}

}  // namespace game
