/*
 * Builds the mesh for each shape in one table and checks it against the geometry it should
 * approximate. The parameterised tests each rebuild the mesh and share no state, so a failure in
 * one does not stop the others. They cover attributes and index ranges, then bounds, winding, and
 * finally edges and volume; the later ones index vertices without testing the range themselves.
 * Two plain tests cover the quad's direction and an invalid kind.
 */
#include "engine/mesh/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <ostream>
#include <tuple>

namespace engine {
namespace {

struct Shape {
    MeshKind kind;
    glm::vec3 halfExtent;
    bool closed;
    double volume;  // analytic volume of the ideal shape
};

// Splits the rounded unit box into parts, with a as the flat side length: the core cube, six slabs
// of a * a * r, twelve quarter cylinders that make three whole ones of length a, and eight corner
// octants that make one sphere. With r = 0 it comes to 1, the sharp box.
double RoundedBoxVolume() {
    const double r = RoundedBoxRadius, a = 1.0 - 2.0 * r;
    return a * a * a + 6.0 * a * a * r + 3.0 * a * glm::pi<double>() * r * r +
           4.0 / 3.0 * glm::pi<double>() * r * r * r;
}

// The caps take r from each end of the unit height, leaving a cylinder of length 1 - 2r, and the
// two half spheres add up to one sphere.
double CapsuleVolume() {
    const double r = CapsuleRadius;
    return glm::pi<double>() * r * r * (1.0 - 2.0 * r) + 4.0 / 3.0 * glm::pi<double>() * r * r * r;
}

const Shape Shapes[] = {
    {MeshKind::Box, {0.5f, 0.5f, 0.5f}, true, 1.0},
    {MeshKind::RoundedBox, {0.5f, 0.5f, 0.5f}, true, RoundedBoxVolume()},
    {MeshKind::Cylinder, {0.5f, 0.5f, 0.5f}, true, glm::pi<double>() / 4.0},
    {MeshKind::Capsule, {CapsuleRadius, 0.5f, CapsuleRadius}, true, CapsuleVolume()},
    {MeshKind::Cone, {0.5f, 0.5f, 0.5f}, true, glm::pi<double>() / 12.0},
    {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}, true, glm::pi<double>() / 6.0},
    {MeshKind::Quad, {0.5f, 0.0f, 0.5f}, false, 0.0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shape
// for failures to print the kind.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << EnumToString(shape.kind);
}

class MeshDataTest : public ::testing::TestWithParam<Shape> {};

TEST_P(MeshDataTest, AttributesAreCompleteAndNormalsUnit) {
    const MeshData mesh = BuildMesh(GetParam().kind);
    ASSERT_FALSE(mesh.positions.empty());
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size());
    for (const glm::vec3& n : mesh.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    for (const glm::vec2& uv : mesh.uvs) {
        EXPECT_GE(uv.x, -1e-5f);
        EXPECT_LE(uv.x, 1.0f + 1e-5f);
        EXPECT_GE(uv.y, -1e-5f);
        EXPECT_LE(uv.y, 1.0f + 1e-5f);
    }
}

TEST_P(MeshDataTest, FillsItsUnitBoundsCentredOnTheOrigin) {
    const MeshData mesh = BuildMesh(GetParam().kind);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 half = GetParam().halfExtent;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], -half[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], half[axis], 1e-5f) << "axis " << axis;
    }
}

// Each triangle's winding must agree with the normals of its corners, so lighting and back-face
// culling see the same outside.
TEST_P(MeshDataTest, WindingAgreesWithNormals) {
    const MeshData mesh = BuildMesh(GetParam().kind);
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        const glm::vec3 face =
            glm::cross(mesh.positions[ib] - mesh.positions[ia], mesh.positions[ic] - mesh.positions[ia]);
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
        if (mesh.flat) {
            // The last corner shades the whole triangle, so its normal is the face's own.
            EXPECT_NEAR(glm::dot(glm::normalize(face), mesh.normals[ic]), 1.0f, 1e-5f)
                << "triangle " << t / 3;
        } else {
            // The sum points along the average of the corner normals. On curved surfaces it only
            // has to lie within 90 degrees of the face's own normal, since smooth normals tilt
            // away from it.
            const glm::vec3 corners = mesh.normals[ia] + mesh.normals[ib] + mesh.normals[ic];
            EXPECT_GT(glm::dot(glm::normalize(face), glm::normalize(corners)), 0.0f) << "triangle " << t / 3;
        }
    }
}

// A closed shape has every edge used once in each direction (no holes, no flipped triangle),
// and its signed volume is positive (faces point outwards) and close to the ideal shape's.
TEST_P(MeshDataTest, ClosedShapesAreWatertightAndOutward) {
    const Shape shape = GetParam();
    if (!shape.closed) GTEST_SKIP() << "open shape";
    const MeshData mesh = BuildMesh(shape.kind);

    // Seams duplicate vertices, so edges are matched by welded position.
    auto weld = [&](std::uint32_t i) {
        // Rounding to steps of 0.0001 gives equal keys to copies that differ by float noise: 0.5
        // and 0.500001 both become 5000.
        const glm::vec3 p = mesh.positions[i] * 1e4f;
        return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    };
    using Key = decltype(weld(0));
    std::map<std::pair<Key, Key>, int> edges;
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Key a = weld(mesh.indices[t + e]), b = weld(mesh.indices[t + (e + 1) % 3]);
            // An edge whose ends weld to one point has no direction to match, so it is left out.
            if (a != b) ++edges[{a, b}];
        }
        const glm::dvec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                         c = mesh.positions[mesh.indices[t + 2]];
        // Signed volume of the tetrahedron between the origin and this triangle, negative if the
        // triangle faces the origin. A unit box cut into twelve triangles of area 0.5, each at
        // distance 0.5, gives 1/12 per triangle and 1 in all.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "edge used twice in one direction";
        const auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "open or flipped edge";
    }
    // Round shapes are polygons of a dozen sides, up to a tenth smaller than the ideal.
    EXPECT_NEAR(volume, shape.volume, 0.1 * shape.volume);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, MeshDataTest, ::testing::ValuesIn(Shapes),
                         [](const auto& info) { return EnumToString(info.param.kind); });

TEST(MeshDataTest, QuadFacesUp) {
    const MeshData quad = BuildMesh(MeshKind::Quad);
    for (const glm::vec3& n : quad.normals) EXPECT_EQ(n, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(MeshDataTest, UnknownKindIsRefused) {
    EXPECT_THROW(BuildMesh(static_cast<MeshKind>(MeshKindCount)), std::out_of_range);
}

}  // namespace
}  // namespace engine
