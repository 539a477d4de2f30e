#include "engine/mesh/mesh_renderer_system.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/mesh/mesh_renderer.h"

namespace engine {

void MeshRendererSystem::Add(MeshRenderer& renderer) {
    if (renderer.listIndex >= 0) return;
    renderer.listIndex = static_cast<int>(live.size());
    live.emplace_back(renderer);
}

// Swap with the last: the order of drawing does not matter to the batches.
void MeshRendererSystem::Remove(MeshRenderer& renderer) {
    const int index = renderer.listIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= live.size()) return;
    renderer.listIndex = -1;
    // With A, B, C listed, removing A copies C into slot 0 and sets its index to 0 before the tail
    // is dropped. Removing C, already last, skips the move.
    if (static_cast<std::size_t>(index) + 1 != live.size()) {
        live[static_cast<std::size_t>(index)] = live.back();
        if (MeshRenderer* moved = live[static_cast<std::size_t>(index)].Get()) moved->listIndex = index;
    }
    live.pop_back();
}

void MeshRendererSystem::Collect(DrawList& list) const {
    list.instances.clear();
    list.shadows.clear();
    static const Material defaultMaterial;
    for (const Ref<MeshRenderer>& ref : live) {
        const MeshRenderer* r = ref.Get();
        if (r == nullptr || !r->visible) continue;
        const glm::mat4 model = r->MeshToWorld();
        const std::size_t materialCount = std::max<std::size_t>(r->materials.size(), 1);
        for (std::size_t m = 0; m < materialCount; ++m) {
            const Material& material = r->materials.empty() ? defaultMaterial : r->materials[m];
            list.instances.push_back(DrawInstance{r->mesh, material.surface, r->colour * material.colour,
                                                  model, material.MainTextureOffset()});
        }
        if (r->castShadow) {
            const glm::vec3 centre(model[3]);
            // The widest of the mesh's axes as seen from above.
            float width = 0.0f;
            for (int axis = 0; axis < 3; ++axis)
                width = std::max(width, glm::length(glm::vec2(model[axis].x, model[axis].z)));
            const float radius = r->shadowRadius > 0.0f ? r->shadowRadius : 0.5f * width;
            // Shadows lie on the floor (y = 0) below the mesh.
            list.shadows.push_back(BlobShadow{{centre.x, 0.0f, centre.z}, radius, r->shadowStrength});
        }
    }
}

}  // namespace engine
