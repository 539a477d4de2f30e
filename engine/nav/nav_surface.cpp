/*
 * Turns a marked object's transform into the box the navmesh is made from, and tells the scene's
 * navigation when a marker is switched on or off. The notice only asks for a rebuild; the boxes
 * are read when that runs.
 */
#include "engine/nav/nav_surface.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/nav/nav_system.h"

namespace engine {

NavBox NavSurface::Box() const {
    const Transform& t = transform();
    glm::vec3 forward = t.Rotation() * kForward;
    // An object tipped straight up or down still has a heading: the one its right side gives.
    if (std::abs(forward.x) + std::abs(forward.z) < 1e-4f) {
        const glm::vec3 right = t.Rotation() * kRight;
        // A right side of (1, 0, 0) gives the heading (0, 0, 1), which is yaw 0.
        forward = glm::vec3(-right.z, 0.0f, right.x);
    }
    return NavBox{t.Position(), glm::abs(t.LossyScale()) * 0.5f, std::atan2(forward.x, forward.z),
                  gameObject().Path()};
}

void NavSurface::OnEnable() {
    scene().System<NavSystem>().SurfacesChanged();
}

void NavSurface::OnDisable() {
    // There may be no navigation system at this point, and then nobody needs telling.
    if (NavSystem* nav = scene().FindSystem<NavSystem>()) nav->SurfacesChanged();
}

void NavSurface::Describe(TypeBuilder<NavSurface>& t) {
    t.Field("kind", &NavSurface::kind);
}

}  // namespace engine
