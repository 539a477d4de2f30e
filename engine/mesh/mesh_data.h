#pragma once
// Procedural meshes built on the CPU. Every shape is unit-sized and centred on the origin with
// y up: it spans -0.5..0.5 on each axis (the capsule is half as wide as it is tall, the quad is
// flat in the XZ plane facing +y). Triangles wind counter-clockwise seen from outside.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/mesh/mesh_kind.h"

namespace engine {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Flat meshes share corners between faces: each triangle is shaded with the normal of its
    // last corner (OpenGL's provoking vertex), so a box needs 8 vertices instead of 24.
    bool flat = false;
};

// Corner radius of the rounded box, as a fraction of its unit edge.
inline constexpr float RoundedBoxRadius = 0.15f;
// Radius of the capsule; its height is 1.
inline constexpr float CapsuleRadius = 0.25f;

MeshData BuildMesh(MeshKind kind);

}  // namespace engine
