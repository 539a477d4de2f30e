#pragma once
// The procedural shapes the renderer knows. Scene files name them; the renderer keeps one GPU
// mesh for each.
#include <string_view>

#include "engine/core/enum_names.h"

namespace engine {

enum class MeshKind { Box, RoundedBox, Cylinder, Capsule, Cone, Sphere, Quad };

}  // namespace engine

template <>
struct engine::EnumNames<engine::MeshKind> {
    static constexpr std::string_view names[] = {"Box",  "RoundedBox", "Cylinder", "Capsule",
                                                 "Cone", "Sphere",     "Quad"};
};

namespace engine {

inline constexpr int MeshKindCount = EnumCount<MeshKind>();

}  // namespace engine
