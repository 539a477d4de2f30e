#pragma once
// The button in the window's top-right corner that opens the pause menu: a touch screen has no
// Escape. Prices and signs in the shop keep off it as they keep off the wallet.
#include <glm/glm.hpp>

#include "engine/render/ui_pass.h"

namespace app {

class PauseButton {
public:
    static engine::UiRect Rect(glm::vec2 windowSize);
    // Keeps world labels and pictures off the button; before the UI model is drawn.
    static void KeepClear(engine::UiPass& ui, glm::vec2 windowSize);
    // Draws it; true when it was tapped.
    static bool Draw(engine::UiPass& ui, glm::vec2 windowSize);
};

}  // namespace app
