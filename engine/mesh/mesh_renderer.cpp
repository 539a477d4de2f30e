#include "engine/mesh/mesh_renderer.h"

#include <glm/ext/matrix_transform.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/field_traits.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/mesh/mesh_renderer_system.h"

namespace engine {

Material& MeshRenderer::GetMaterial(int index) {
    // The const overload does the range check; casting const away is allowed because this overload
    // runs on a non-const renderer.
    return const_cast<Material&>(static_cast<const MeshRenderer&>(*this).GetMaterial(index));
}

const Material& MeshRenderer::GetMaterial(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= materials.size())
        throw std::out_of_range("MeshRenderer on " + gameObject().Path() + " has no material " +
                                std::to_string(index) + " (it has " + std::to_string(materials.size()) + ")");
    return materials[static_cast<std::size_t>(index)];
}

glm::mat4 MeshRenderer::MeshToWorld() const {
    // Read from right to left: scale, turn, then shift, so size does not stretch the offset. With
    // size 2, no turn and offset (0, 1, 0), the top of a unit box at y 0.5 lands at 0.5 * 2 + 1 =
    // 2 in the object's space.
    const glm::mat4 local =
        glm::scale(glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(rotation), size);
    return transform().LocalToWorld() * local;
}

void MeshRenderer::SetVisibleInTree(GameObject& root, bool visible) {
    for (const auto& c : root.Components())
        if (auto* renderer = dynamic_cast<MeshRenderer*>(c.get())) renderer->visible = visible;
    for (Transform* child : root.transform().Children()) SetVisibleInTree(child->gameObject(), visible);
}

void MeshRenderer::OnEnable() {
    MeshRendererSystem::Of(scene()).Add(*this);
}

void MeshRenderer::OnDisable() {
    // The scene's systems outlive its components, also while the scene is torn down.
    if (MeshRendererSystem* system = scene().FindSystem<MeshRendererSystem>()) system->Remove(*this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("colour", &MeshRenderer::colour);
    t.Field("size", &MeshRenderer::size);
    t.Field("offset", &MeshRenderer::offset);
    t.Field("rotation", &MeshRenderer::rotation);
    t.Field("materials", &MeshRenderer::materials);
    t.Field("castShadow", &MeshRenderer::castShadow);
    t.Field("shadowRadius", &MeshRenderer::shadowRadius);
    t.Field("shadowStrength", &MeshRenderer::shadowStrength);
}

}  // namespace engine
