#include "engine/render/scene_renderer.h"

#include "engine/mesh/mesh_renderer_system.h"
#include "engine/render/renderer.h"

namespace engine {

void SceneRenderer::Draw(Scene& scene) {
    MeshRendererSystem::Of(scene).Collect(list);
    renderer.Draw(list);
}

}  // namespace engine
