#include "app/window/pause_button.h"

namespace app {

namespace {
constexpr float kSize = 52.0f, kMargin = 14.0f;  // points
}  // namespace

engine::UiRect PauseButton::Rect(glm::vec2 windowSize) {
    return {{windowSize.x - kSize - kMargin, kMargin}, {kSize, kSize}};
}

void PauseButton::KeepClear(engine::UiPass& ui, glm::vec2 windowSize) {
    ui.KeepClear(Rect(windowSize));
}

bool PauseButton::Draw(engine::UiPass& ui, glm::vec2 windowSize) {
    return ui.Button("pause", Rect(windowSize), "II", {0.27f, 0.17f, 0.1f, 0.9f}, 24.0f);
}

}  // namespace app
