/*
 * Passes steering and taps on to the scene's stick and event system, and records both so they can
 * be read back.
 */
#include "game/bot/bot_input.h"

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"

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

void BotInput::Tap(glm::vec2 screenPoint) {
    curTaps.push_back(screenPoint);
    // The press must come before its release to form a click.
    events->FeedPointer(true, screenPoint);
    events->FeedPointer(false, screenPoint);
}

}  // namespace game
