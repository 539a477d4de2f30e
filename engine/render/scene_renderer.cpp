#include "engine/render/scene_renderer.h"

#include "engine/camera/camera.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/render/renderer.h"

namespace engine {

void SceneRenderer::Draw(Scene& scene) {
    Camera* camera = curCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        curCamera = camera;
    }
    if (camera != nullptr) {
        const glm::ivec2 size = renderer.TargetSize();
        if (size.x > 0 && size.y > 0)
            camera->aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
        list.view = camera->ViewMatrix();
        list.projection = camera->ProjectionMatrix();
    }
    MeshRendererSystem::Of(scene).Collect(list);
    renderer.Draw(list);
}

}  // namespace engine
