#pragma once
// Fits a scene to the size it is shown at: the drawable size to its Screen (set only when it
// changes, as that also resets the UI scale) and the aspect to its main camera, before each
// frame. The windowed loop fits to the window; a replay fits to the sizes recorded with the run,
// so its presses land on the same buttons.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ref.h"

namespace engine {

class Camera;
class Scene;

class ScreenFit {
public:
    // With `pixelDensity` (drawable pixels per point, 0 when unknown) the UI keeps its smallest
    // sizes in points (Screen::SetPixelDensity); `safeArea` is the platform's insets in pixels.
    void Apply(Scene& scene, glm::ivec2 pixels, float pixelDensity = 0.0f,
               glm::vec4 safeArea = glm::vec4(0.0f));
    // The scene was swapped for another: the next Apply sets everything afresh.
    void Forget();

private:
    Ref<Camera> mainCamera;  // found once, searched again only when it has gone
    glm::ivec2 size{0};
    float density = 0.0f;
    glm::vec4 insets{0.0f};
};

}  // namespace engine
