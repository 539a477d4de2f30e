#pragma once
// Draws one procedural mesh at its object: the mesh kind, a colour, the mesh's size, offset and
// turn inside the object, and its materials (each draws the mesh once: a see-through stripes
// material over a solid one makes a moving belt). Optionally a soft blob shadow on the floor
// below. Headless: scenes load and copy it without a window; the renderer reads it through the
// scene's MeshRendererSystem.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_kind.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec4 colour{1.0f};
    glm::vec3 size{1.0f};    // the unit mesh's scale, before the object's own
    glm::vec3 offset{0.0f};  // the mesh's centre in the object's space
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // No materials draws the mesh once with the default one.
    std::vector<Material> materials;
    bool castShadow = false;
    float shadowRadius = 0.0f;  // 0: half the mesh's larger width
    float shadowStrength = 0.45f;
    // Off: the renderer stays live and its object keeps its place, but frames leave it out (a
    // tall stack that draws only its lowest items). Set by code, not by the scene.
    bool visible = true;

    // The renderer's own copy of material `index`; throws std::out_of_range naming the object.
    Material& GetMaterial(int index);
    const Material& GetMaterial(int index) const;

    // Unit mesh to world.
    glm::mat4 MeshToWorld() const;

    // Shows or hides every renderer on the object and below it, inactive ones too, so a look
    // switched on later (a tray turning dirty) follows. Allocates nothing.
    static void SetVisibleInTree(GameObject& root, bool visible);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<MeshRenderer>& t);

private:
    friend class MeshRendererSystem;
    int listIndex = -1;  // place in the system's list while live
};

}  // namespace engine
