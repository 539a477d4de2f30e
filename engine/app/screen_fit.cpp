#include "engine/app/screen_fit.h"

#include "engine/camera/camera.h"
#include "engine/core/scene.h"
#include "engine/ui/screen.h"

namespace engine {

void ScreenFit::Apply(Scene& scene, glm::ivec2 pixels, float pixelDensity, glm::vec4 safeArea) {
    if (pixels != size || pixelDensity != density || safeArea != insets) {
        size = pixels;
        density = pixelDensity;
        insets = safeArea;
        Screen& screen = Screen::Of(scene);
        screen.SetSafeArea(safeArea);
        screen.SetPixelDensity(pixelDensity);
        screen.SetSize(glm::vec2(pixels));
    }
    Camera* camera = mainCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        mainCamera = camera;
    }
    // Set before the frame, so what the game projects this frame matches what is drawn.
    if (camera != nullptr && pixels.x > 0 && pixels.y > 0)
        camera->aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
}

void ScreenFit::Forget() {
    mainCamera.Reset();
    size = glm::ivec2(0);
    density = 0.0f;
    insets = glm::vec4(0.0f);
}

}  // namespace engine
