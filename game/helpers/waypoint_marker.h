#pragma once
// The pointer carried on the player's body: it turns level toward the mission target and shows
// only while the target is outside the camera's view. The onboarding sets the target, enables
// the component and shows or hides the pivot's object.
#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class WaypointMarker : public engine::Component {
public:
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::Transform> markerPivot;
    engine::Ref<engine::Transform> target;

    void LateUpdate() override;

    // On screen means strictly inside the view and in front of the camera: a point on the
    // edge, or behind the lens with x and y inside 0..1, is off screen.
    static bool IsOnScreen(const engine::Camera& camera, const glm::vec3& world);
    // On screen and not under the HUD (the wallet, the caption): a target hidden there is as
    // good as off screen.
    static bool IsInSight(engine::Scene& scene, const engine::Camera& camera, const glm::vec3& world);

    static void Describe(engine::TypeBuilder<WaypointMarker>& t);
};

}  // namespace game
