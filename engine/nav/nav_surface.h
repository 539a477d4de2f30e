#pragma once
// Marks an object as part of the navmesh: a walkable floor or a solid obstacle. The box is the
// object's own: its world position is the centre, its scale the size, and only its turn about
// the vertical axis counts. A floor is walked on its top face. Markers are read when the scene
// has loaded; switching one on or off later changes the mesh before the next crowd step: a floor
// re-bakes it, an obstacle rebuilds only the tiles under it.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/enum_names.h"
#include "engine/nav/nav_world.h"

namespace engine {

enum class NavSurfaceKind { Floor, Obstacle };

template <>
struct EnumNames<NavSurfaceKind> {
    static constexpr std::string_view names[] = {"Floor", "Obstacle"};
};

class NavSurface : public Component {
public:
    NavSurfaceKind kind = NavSurfaceKind::Floor;

    // The marker's box in world space, named by the object's path.
    NavBox Box() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavSurface>& t);
};

}  // namespace engine
