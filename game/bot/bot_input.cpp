#include "game/bot/bot_input.h"

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"
#include "game/helpers/helpers.h"
#include "game/systems/player/player_movement.h"

namespace game {

BotInput::BotInput(engine::VirtualStick* stick, engine::EventSystem& events)
    : stick(stick), events(&events) {}

BotInput BotInput::Of(engine::Scene& scene) {
    return BotInput(scene.FindObjectOfType<engine::VirtualStick>(true), engine::EventSystem::Of(scene));
}

void BotInput::Steer(glm::vec2 axes) {
    curStick = axes;
    // Without a stick the reading is still recorded above.
    if (stick) stick->SetInput(axes);
}

glm::vec2 BotInput::StickFor(const PlayerMovement& player, glm::vec2 world) {
    if (!player.useSkewedInput) return world;
    // The skew is a turn: its inverse is its transpose.
    const glm::vec3 x = Helpers::ToIso(glm::vec3(1, 0, 0));
    const glm::vec3 z = Helpers::ToIso(glm::vec3(0, 0, 1));
    const glm::vec3 d(world.x, 0, world.y);
    return {glm::dot(d, x), glm::dot(d, z)};
}

void BotInput::Tap(glm::vec2 screenPoint) {
    curTaps.push_back(screenPoint);
    // The press must come before its release to form a click.
    events->FeedPointer(true, screenPoint);
    events->FeedPointer(false, screenPoint);
}

}  // namespace game
