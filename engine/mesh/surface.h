#pragma once
// How a mesh's surface is shaded. Together with the mesh kind it is what the renderer batches
// by: every (mesh, surface) pair is one draw call.
#include <string_view>

#include "engine/core/enum_names.h"

namespace engine {

enum class Surface {
    Lit,      // the colour under the sun and sky light
    Planks,   // lit wooden boards laid along z in world space (floors, counters)
    Stripes,  // lit diagonal stripes that scroll with the texture offset (belts, zone borders)
    Unlit,    // the colour as it is (markers, glowing signs)
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::Surface> {
    static constexpr std::string_view names[] = {"Lit", "Planks", "Stripes", "Unlit"};
};

namespace engine {

inline constexpr int SurfaceCount = EnumCount<Surface>();

}  // namespace engine
