#pragma once
// The little shop as a scene: one object with a MeshRenderer for every instance of the list,
// placed by its transform, so drawing goes through the scene walk like the game's does. Each
// blob shadow goes to the renderer standing nearest above it.
#include <glm/gtx/matrix_decompose.hpp>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/mesh/draw_list.h"
#include "engine/mesh/mesh_renderer.h"

namespace fixtures {

inline void BuildSceneFromList(engine::Scene& scene, const engine::DrawList& list) {
    auto build = scene.Build();
    std::vector<engine::MeshRenderer*> made;
    for (const engine::DrawInstance& instance : list.instances) {
        glm::vec3 scale, translation, skew;
        glm::quat rotation;
        glm::vec4 perspective;
        glm::decompose(instance.model, scale, rotation, translation, skew, perspective);
        engine::GameObject& object = scene.CreateObject("Item");
        object.transform().SetLocalPosition(translation);
        object.transform().SetLocalRotation(rotation);
        object.transform().SetLocalScale(scale);
        engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.mesh = instance.mesh;
        renderer.colour = instance.colour;
        renderer.materials.resize(1);
        renderer.materials[0].surface = instance.surface;
        made.push_back(&renderer);
    }
    for (const engine::BlobShadow& shadow : list.shadows) {
        engine::MeshRenderer* nearest = nullptr;
        float best = 1e9f;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const glm::vec3 at(list.instances[i].model[3]);
            const float d =
                glm::distance(glm::vec2(at.x, at.z), glm::vec2(shadow.position.x, shadow.position.z));
            if (d < best && !made[i]->castShadow) {
                best = d;
                nearest = made[i];
            }
        }
        if (nearest == nullptr) continue;
        nearest->castShadow = true;
        nearest->shadowRadius = shadow.radius;
        nearest->shadowStrength = shadow.strength;
    }
}

}  // namespace fixtures
