#include "game/managers/events_manager.h"

#include "engine/core/type_builder.h"

namespace game {

void EventsManager::Describe(engine::TypeBuilder<EventsManager>& t) {
    // The panels' close control is bound to this in the scene.
    t.StaticOperation("CloseUpgradePanel", &EventsManager::CloseUpgradePanel);
}

}  // namespace game
