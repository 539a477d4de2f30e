#pragma once
// One frame's worth of things to draw, filled by the scene (or a test) and handed to the
// Renderer. Clear() keeps the lists' storage, so a list reused every frame stops allocating.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/mesh/mesh_kind.h"
#include "engine/mesh/surface.h"

namespace engine {

struct DrawInstance {
    MeshKind mesh = MeshKind::Box;
    Surface surface = Surface::Lit;
    glm::vec4 colour{1.0f};    // sRGB; alpha below 1 draws it see-through after the solid things
    glm::mat4 model{1.0f};     // unit mesh to world
    glm::vec2 uvOffset{0.0f};  // texture offset: scrolls the stripes
};

// A soft dark disc lying on the floor under a character or an item.
struct BlobShadow {
    glm::vec3 position{0.0f};  // on the surface it darkens
    float radius = 0.5f;
    float strength = 0.45f;  // darkness at the centre, 0..1
};

// A camera-facing round sprite: one particle.
struct Billboard {
    glm::vec3 position{0.0f};
    float size = 0.2f;  // world units across
    glm::vec4 colour{1.0f};
};

struct DrawList {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};

    // Colours are sRGB. The light direction points from the scene towards the sun.
    glm::vec3 lightDirection{0.25f, 0.85f, 0.55f};
    glm::vec3 lightColour{1.0f, 0.9f, 0.74f};
    glm::vec3 skyColour{0.78f, 0.77f, 0.8f};
    glm::vec3 groundColour{0.6f, 0.48f, 0.4f};
    glm::vec3 clearColour{0.96f, 0.85f, 0.7f};

    std::vector<DrawInstance> instances;
    std::vector<BlobShadow> shadows;
    std::vector<Billboard> billboards;

    void Clear() {
        instances.clear();
        shadows.clear();
        billboards.clear();
    }
};

}  // namespace engine
