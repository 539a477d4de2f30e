#include "engine/render/gamepad_rumble.h"

#include <SDL.h>

namespace engine {

void GamepadRumble::Pulse() {
    // The window opens every gamepad as it arrives; only those it opened are rumbled.
    bool reached = false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (pad != nullptr &&
            SDL_GameControllerRumble(pad, kLowFrequency, kHighFrequency, kMilliseconds) == 0)
            reached = true;
    }
    if (reached) ++felt;
}

}  // namespace engine
