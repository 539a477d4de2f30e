#include "engine/mesh/mesh_data.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Tessellation is sized for phone-sized items seen from the follow camera: a loaf covers a few
// dozen pixels, and a software rasteriser shades every vertex of thousands of instances. Tables
// and seats are large and few, so cylinders get more steps than loaves and heads.
constexpr int CylinderSegments = 24;
constexpr int ConeSegments = 16;
constexpr int SmallRoundSegments = 12;  // sphere and capsule
constexpr int SphereStacks = 8;
constexpr int CapsuleCapStacks = 3;
constexpr int CornerSegments = 1;  // per face across each rounded corner

void AddVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

std::uint32_t NextIndex(const MeshData& mesh) {
    return static_cast<std::uint32_t>(mesh.positions.size());
}

// A grid of (columns + 1) x (rows + 1) vertices already added from `first`, row by row; the
// quads wind counter-clockwise when the grid's u runs right and v runs up.
void AddGridIndices(MeshData& mesh, std::uint32_t first, int columns, int rows) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const std::uint32_t a =
                first + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            const std::uint32_t b = a + 1;
            const std::uint32_t c = b + stride;
            const std::uint32_t d = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
    }
}

struct FaceBasis {
    glm::vec3 normal, u, v;  // u x v == normal
};

constexpr FaceBasis BoxFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
};

// Boxes are the most repeated mesh (banknotes, trays, crates): eight shared corners, each face
// shaded by a corner of its own that ends both of its triangles.
MeshData BuildBox() {
    MeshData mesh;
    mesh.flat = true;
    auto cornerOf = [](glm::vec3 p) {
        return static_cast<std::uint32_t>((p.x > 0.0f ? 4 : 0) + (p.y > 0.0f ? 2 : 0) + (p.z > 0.0f ? 1 : 0));
    };
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 p((c & 4) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 1) ? 0.5f : -0.5f);
        AddVertex(mesh, p, glm::normalize(p), {p.x + 0.5f, 0.5f - p.z});
    }
    // One corner per face, in BoxFaces' order, no corner used twice.
    constexpr glm::vec3 shadingCorner[6] = {{0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f},
                                            {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f},
                                            {0.5f, 0.5f, 0.5f},  {-0.5f, -0.5f, -0.5f}};
    constexpr glm::vec2 loop[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int f = 0; f < 6; ++f) {
        const FaceBasis& face = BoxFaces[f];
        std::uint32_t corners[4];
        int last = 0;
        for (int k = 0; k < 4; ++k) {
            corners[k] = cornerOf(0.5f * (face.normal + loop[k].x * face.u + loop[k].y * face.v));
            if (corners[k] == cornerOf(shadingCorner[f])) last = k;
        }
        const std::uint32_t a = corners[(last + 1) % 4], b = corners[(last + 2) % 4],
                            c = corners[(last + 3) % 4], d = corners[last];
        mesh.normals[d] = face.normal;
        mesh.indices.insert(mesh.indices.end(), {a, b, d, b, c, d});
    }
    return mesh;
}

// Each face of a cube is subdivided and pushed out onto a box whose edges are quarter cylinders
// and whose corners are eighth spheres; grid steps across the corner band follow equal angles.
MeshData BuildRoundedBox() {
    const float r = RoundedBoxRadius;
    const float inner = 0.5f - r;
    std::vector<float> steps;
    for (int k = CornerSegments; k >= 1; --k)
        steps.push_back(-inner -
                        r * std::tan(glm::quarter_pi<float>() * static_cast<float>(k) / CornerSegments));
    steps.push_back(-inner);
    steps.push_back(inner);
    for (int k = 1; k <= CornerSegments; ++k)
        steps.push_back(inner +
                        r * std::tan(glm::quarter_pi<float>() * static_cast<float>(k) / CornerSegments));
    const int n = static_cast<int>(steps.size()) - 1;

    MeshData mesh;
    for (const FaceBasis& f : BoxFaces) {
        const std::uint32_t first = NextIndex(mesh);
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const glm::vec3 onCube = 0.5f * f.normal + steps[i] * f.u + steps[j] * f.v;
                const glm::vec3 core = glm::clamp(onCube, glm::vec3(-inner), glm::vec3(inner));
                const glm::vec3 normal = glm::normalize(onCube - core);
                AddVertex(mesh, core + r * normal, normal, {steps[i] + 0.5f, steps[j] + 0.5f});
            }
        AddGridIndices(mesh, first, n, n);
    }
    return mesh;
}

glm::vec3 Around(float angle) {
    return {std::sin(angle), 0.0f, std::cos(angle)};
}

// A flat disc facing straight up or down at height y.
void AddDisc(MeshData& mesh, float y, float radius, bool up, int segments) {
    const glm::vec3 normal{0.0f, up ? 1.0f : -1.0f, 0.0f};
    const std::uint32_t centre = NextIndex(mesh);
    AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 dir =
            Around(glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments));
        AddVertex(mesh, glm::vec3(0.0f, y, 0.0f) + radius * dir, normal,
                  {0.5f + 0.5f * dir.x, 0.5f - 0.5f * dir.z});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
        const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
        // Around() turns counter-clockwise seen from above, so the bottom disc takes the other order.
        if (up)
            mesh.indices.insert(mesh.indices.end(), {centre, a, b});
        else
            mesh.indices.insert(mesh.indices.end(), {centre, b, a});
    }
}

// Rings from bottom to top: each ring is (height, radius, normal's radial and vertical parts).
struct Ring {
    float y, radius, normalOut, normalUp, v;
};

void AddLathe(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
    const std::uint32_t first = NextIndex(mesh);
    for (const Ring& ring : rings)
        for (int i = 0; i <= segments; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(segments);
            const glm::vec3 dir = Around(glm::two_pi<float>() * s);
            const glm::vec3 normal =
                glm::normalize(ring.normalOut * dir + glm::vec3(0.0f, ring.normalUp, 0.0f));
            AddVertex(mesh, glm::vec3(0.0f, ring.y, 0.0f) + ring.radius * dir, normal, {s, ring.v});
        }
    AddGridIndices(mesh, first, segments, static_cast<int>(rings.size()) - 1);
    // Quads touching a pole have one collapsed edge; drop the half with two corners on the pole.
    std::vector<std::uint32_t> kept;
    kept.reserve(mesh.indices.size());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3& a = mesh.positions[mesh.indices[t]];
        const glm::vec3& b = mesh.positions[mesh.indices[t + 1]];
        const glm::vec3& c = mesh.positions[mesh.indices[t + 2]];
        if (a != b && b != c && c != a)
            kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t),
                        mesh.indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
    mesh.indices = std::move(kept);
}

// A half sphere's rings from its equator towards its pole, around a centre at height centreY.
void AddCapRings(std::vector<Ring>& rings, float centreY, float radius, int stacks, bool upper, float v0,
                 float v1) {
    for (int k = 0; k <= stacks; ++k) {
        const float t = static_cast<float>(upper ? k : stacks - k) / static_cast<float>(stacks);
        const float angle = glm::half_pi<float>() * t;
        const float up = std::sin(angle), out = t == 1.0f ? 0.0f : std::cos(angle);
        const float sign = upper ? 1.0f : -1.0f;
        rings.push_back({centreY + sign * radius * up, radius * out, out, sign * up,
                         upper ? v0 + (v1 - v0) * t : v1 - (v1 - v0) * t});
    }
}

MeshData BuildSphere() {
    std::vector<Ring> rings;
    for (int k = 0; k <= SphereStacks; ++k) {
        const float t = static_cast<float>(k) / SphereStacks;
        const float angle = glm::pi<float>() * (t - 0.5f);
        // Poles exactly on the axis: a float cosine of a right angle is not quite zero.
        const float out = (k == 0 || k == SphereStacks) ? 0.0f : std::cos(angle);
        rings.push_back({0.5f * std::sin(angle), 0.5f * out, out, std::sin(angle), t});
    }
    MeshData mesh;
    AddLathe(mesh, rings, SmallRoundSegments);
    return mesh;
}

MeshData BuildCapsule() {
    const float r = CapsuleRadius;
    const float half = 0.5f - r;  // half the straight part
    std::vector<Ring> rings;
    AddCapRings(rings, -half, r, CapsuleCapStacks, false, 0.0f, 0.25f);
    AddCapRings(rings, half, r, CapsuleCapStacks, true, 0.75f, 1.0f);
    MeshData mesh;
    AddLathe(mesh, rings, SmallRoundSegments);
    return mesh;
}

MeshData BuildCylinder() {
    MeshData mesh;
    AddLathe(mesh, {{-0.5f, 0.5f, 1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f, 1.0f}}, CylinderSegments);
    AddDisc(mesh, 0.5f, 0.5f, true, CylinderSegments);
    AddDisc(mesh, -0.5f, 0.5f, false, CylinderSegments);
    return mesh;
}

MeshData BuildCone() {
    MeshData mesh;
    // The slope's normal leans up by radius / height; the apex ring keeps it so shading stays smooth.
    AddLathe(mesh, {{-0.5f, 0.5f, 1.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 1.0f, 0.5f, 1.0f}}, ConeSegments);
    AddDisc(mesh, -0.5f, 0.5f, false, ConeSegments);
    return mesh;
}

MeshData BuildQuad() {
    MeshData mesh;
    const FaceBasis top = BoxFaces[4];
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i) {
            const float s = static_cast<float>(i), t = static_cast<float>(j);
            AddVertex(mesh, (s - 0.5f) * top.u + (t - 0.5f) * top.v, top.normal, {s, t});
        }
    AddGridIndices(mesh, 0, 1, 1);
    return mesh;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return BuildBox();
        case MeshKind::RoundedBox:
            return BuildRoundedBox();
        case MeshKind::Cylinder:
            return BuildCylinder();
        case MeshKind::Capsule:
            return BuildCapsule();
        case MeshKind::Cone:
            return BuildCone();
        case MeshKind::Sphere:
            return BuildSphere();
        case MeshKind::Quad:
            return BuildQuad();
    }
    throw std::out_of_range("BuildMesh: no mesh kind " + std::to_string(static_cast<int>(kind)));
}

}  // namespace engine
