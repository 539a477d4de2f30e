#include "engine/render/scene_renderer.h"

#include "engine/camera/camera.h"
#include "engine/fx/particle_effect_system.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/render/renderer.h"

namespace engine {

void SceneRenderer::Draw(Scene& scene) {
    Build(scene);
    Submit();
}

void SceneRenderer::Build(Scene& scene) {
    Camera* camera = mainCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        mainCamera = camera;
    }
    if (camera != nullptr) {
        const glm::ivec2 size = renderer.TargetSize();
        if (size.x > 0 && size.y > 0)
            camera->aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
        list.view = camera->ViewMatrix();
        list.projection = camera->ProjectionMatrix();
    }
    pose.Apply(scene);
    MeshRendererSystem::Of(scene).Collect(list);
    // The particles ride behind the caller's billboards for this one draw; resizing back keeps
    // the storage, so the next frame appends without allocating.
    ownBillboards = list.billboards.size();
    ParticleEffectSystem::Of(scene).AppendBillboards(list.billboards);
}

void SceneRenderer::Submit() {
    renderer.Draw(list);
    list.billboards.resize(ownBillboards);
}

}  // namespace engine
