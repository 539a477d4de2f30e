#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"

namespace engine {

namespace {
// A minimised window reports 0 x 0; one pixel keeps every division defined.
float Usable(float v) {
    return std::isfinite(v) && v >= 1.0f ? v : 1.0f;
}
}  // namespace

Screen& Screen::Of(Scene& scene) {
    return scene.System<Screen>();
}

void Screen::SetSize(glm::vec2 pixels) {
    size = {Usable(pixels.x), Usable(pixels.y)};
    Refit();
}

void Screen::SetPixelDensity(float pixelsPerPoint) {
    pixelDensity = std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.0f ? pixelsPerPoint : 0.0f;
    Refit();
}

void Screen::SetSafeArea(glm::vec4 insets) {
    for (int i = 0; i < 4; ++i) safeArea[i] = std::isfinite(insets[i]) && insets[i] > 0.0f ? insets[i] : 0.0f;
    Refit();
}

ScreenRect Screen::SafeRect() const {
    const glm::vec2 lo{safeArea.x, safeArea.y};
    // Insets that leave nothing keep a pixel, so every division stays defined.
    const glm::vec2 inner = glm::max(size - lo - glm::vec2(safeArea.z, safeArea.w), glm::vec2(1.0f));
    return {glm::min(lo, size - glm::vec2(1.0f)), inner};
}

void Screen::Refit() {
    const glm::vec2 safe = SafeRect().size;
    scale = std::min(safe.x / kReferenceSize.x, safe.y / kReferenceSize.y);
    if (pixelDensity > 0.0f) scale = std::max(scale, kMinPointsPerReference * pixelDensity);
}

void Screen::SetScale(float s) {
    if (std::isfinite(s) && s > 0) scale = s;
}

glm::vec2 Screen::ViewportToScreen(const glm::vec3& viewport) const {
    return {viewport.x * size.x, (1.0f - viewport.y) * size.y};
}

}  // namespace engine
