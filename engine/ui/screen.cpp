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
    scale = std::min(size.x / kReferenceSize.x, size.y / kReferenceSize.y);
}

void Screen::SetScale(float s) {
    if (std::isfinite(s) && s > 0) scale = s;
}

glm::vec2 Screen::ViewportToScreen(const glm::vec3& viewport) const {
    return {viewport.x * size.x, (1.0f - viewport.y) * size.y};
}

}  // namespace engine
