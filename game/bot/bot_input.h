#pragma once
// The autoplay player's hands: the only way it acts on the game. It moves the virtual stick the
// way a thumb would (scripted input, which a person at the device overrides) and taps the
// screen through the event system the way a finger would; the next frame handles both as it
// handles a person's input.
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class EventSystem;
class Scene;
class VirtualStick;
}  // namespace engine

namespace game {

class PlayerMovement;

class BotInput {
public:
    BotInput(engine::VirtualStick* stick, engine::EventSystem& events);
    // The scene's stick (none: steering does nothing) and its event system.
    static BotInput Of(engine::Scene& scene);

    // Stick axes, each -1..1: x right, y up on the screen.
    void Steer(glm::vec2 axes);
    // A press and a release at a screen point (pixels, top left, y down): a click on the button
    // there, if any.
    void Tap(glm::vec2 screenPoint);

    // The stick reading that steers the player along a world direction on the floor (x, z).
    static glm::vec2 StickFor(const PlayerMovement& player, glm::vec2 world);

    // What these hands have given: the last stick reading and every tap, in order.
    glm::vec2 Stick() const { return curStick; }
    const std::vector<glm::vec2>& Taps() const { return curTaps; }

private:
    engine::VirtualStick* stick;
    engine::EventSystem* events;
    glm::vec2 curStick{0};
    std::vector<glm::vec2> curTaps;
};

}  // namespace game
