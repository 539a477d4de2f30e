#pragma once
// The procedural shapes the renderer knows. Scene files name them; the renderer keeps one GPU
// mesh for each.
#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class MeshKind { Box, RoundedBox, Cylinder, Capsule, Cone, Sphere, Quad };

inline constexpr int MeshKindCount = 7;

inline constexpr std::array<std::string_view, MeshKindCount> MeshKindNames = {
    "Box", "RoundedBox", "Cylinder", "Capsule", "Cone", "Sphere", "Quad"};

inline std::string_view MeshKindName(MeshKind kind) { return MeshKindNames.at(static_cast<int>(kind)); }

inline std::optional<MeshKind> ParseMeshKind(std::string_view name) {
    for (int i = 0; i < MeshKindCount; ++i)
        if (MeshKindNames[i] == name) return static_cast<MeshKind>(i);
    return std::nullopt;
}

}  // namespace engine
