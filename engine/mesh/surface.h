#pragma once
// How a mesh's surface is shaded. Together with the mesh kind it is what the renderer batches
// by: every (mesh, surface) pair is one draw call.
#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class Surface {
    Lit,      // the colour under the sun and sky light
    Planks,   // lit wooden boards laid along z in world space (floors, counters)
    Stripes,  // lit diagonal stripes that scroll with the texture offset (belts, zone borders)
    Unlit,    // the colour as it is (markers, glowing signs)
};

inline constexpr int SurfaceCount = 4;

inline constexpr std::array<std::string_view, SurfaceCount> SurfaceNames = {"Lit", "Planks", "Stripes", "Unlit"};

inline std::string_view SurfaceName(Surface surface) { return SurfaceNames.at(static_cast<int>(surface)); }

inline std::optional<Surface> ParseSurface(std::string_view name) {
    for (int i = 0; i < SurfaceCount; ++i)
        if (SurfaceNames[i] == name) return static_cast<Surface>(i);
    return std::nullopt;
}

}  // namespace engine
