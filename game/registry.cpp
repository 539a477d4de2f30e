#include "game/registry.h"

#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "game/managers/cash_manager.h"
#include "game/managers/events_manager.h"
#include "game/systems/player/player_animation.h"
#include "game/systems/player/player_movement.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    auto& r = engine::TypeRegistry::Get();
    // Managers.
    r.Register<EventsManager>("EventsManager");
    r.Register<CashManager>("CashManager");
    // The player.
    r.Register<PlayerAnimation>("PlayerAnimation");
    r.Register<PlayerMovement>("PlayerMovement");
}

}  // namespace game
