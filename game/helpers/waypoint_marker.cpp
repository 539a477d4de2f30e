#include "game/helpers/waypoint_marker.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_tree.h"

namespace game {

void WaypointMarker::Describe(engine::TypeBuilder<WaypointMarker>& t) {
    t.Field("mainCam", &WaypointMarker::mainCam);
    t.Field("markerPivot", &WaypointMarker::markerPivot, engine::Required);
    t.Field("target", &WaypointMarker::target);
}

bool WaypointMarker::IsOnScreen(const engine::Camera& camera, const glm::vec3& world) {
    const glm::vec3 view = camera.WorldToViewportPoint(world);
    return view.z > 0 && view.x > 0 && view.x < 1 && view.y > 0 && view.y < 1;
}

bool WaypointMarker::IsInSight(engine::Scene& scene, const engine::Camera& camera, const glm::vec3& world) {
    if (!IsOnScreen(camera, world)) return false;
    const glm::vec2 pixel = engine::Screen::Of(scene).ViewportToScreen(camera.WorldToViewportPoint(world));
    return !engine::UiTree::KeptClearAt(scene, pixel);
}

void WaypointMarker::LateUpdate() {
    engine::Transform* goal = target.Get();
    engine::Transform* pivot = markerPivot.Get();
    if (!goal || !pivot) return;
    const glm::vec3 to = goal->Position();
    const glm::vec3 from = pivot->Position();
    // Level: the pivot turns about the vertical axis only. Straight above or below, it keeps
    // its heading.
    const glm::vec3 level(to.x - from.x, 0, to.z - from.z);
    if (glm::dot(level, level) > 1e-8f) pivot->SetForward(level);
    if (engine::Camera* camera = mainCam.Get())
        pivot->gameObject().SetActive(!IsInSight(scene(), *camera, to));
}

}  // namespace game
