/*
 * Moves a material's texture offset a little each frame. Start validates the material index and
 * reads the starting offset; LateUpdate adds to it while toMove is set.
 */
#include "game/helpers/texture_animate.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/mesh/mesh_renderer.h"

namespace game {

// Looked up once and shared, so the per-frame call passes a number instead of a name.
int TextureAnimate::MainTex = engine::Material::PropertyToId(engine::Material::MainTextureProperty);

void TextureAnimate::Describe(engine::TypeBuilder<TextureAnimate>& t) {
    t.Field("matIndex", &TextureAnimate::matIndex);
    t.Field("speedY", &TextureAnimate::speedY);
    t.Field("speedX", &TextureAnimate::speedX);
    t.Field("curMultiplier", &TextureAnimate::curMultiplier);
    t.Operation("MoveSetter", &TextureAnimate::MoveSetter);
}

void TextureAnimate::Start() {
    engine::MeshRenderer* mesh = GetComponent<engine::MeshRenderer>();
    if (!mesh || matIndex < 0 || static_cast<size_t>(matIndex) >= mesh->materials.size()) {
        // Said once here rather than failing every frame.
        engine::Log::Error(gameObject().Path() +
                           ": TextureAnimate field \"matIndex\": " + std::to_string(matIndex) +
                           (mesh ? " is not one of the mesh renderer's " +
                                       std::to_string(mesh->materials.size()) + " materials"
                                 : " names a material, but the object has no mesh renderer"));
        return;
    }
    // Assigned only after matIndex has passed the check, since LateUpdate indexes the materials
    // without testing again.
    renderer = mesh;
    // Scrolling continues from the material's own offset, so the texture does not jump at the
    // first step.
    const glm::vec2 offset = mesh->GetMaterial(matIndex).MainTextureOffset();
    curX = offset.x;
    curY = offset.y;
}

void TextureAnimate::LateUpdate() {
    if (!toMove) return;
    engine::MeshRenderer* mesh = renderer.Get();
    if (!mesh) return;
    const float dt = FrameTime().deltaTime;
    // With speedX 0.1, multiplier 2 and a 0.02 s frame, curX grows by 0.004. At the default
    // multiplier of 0 nothing moves.
    curX += dt * speedX * curMultiplier;
    curY += dt * speedY * curMultiplier;
    mesh->GetMaterial(matIndex).SetTextureOffset(MainTex, {curX, curY});
}

}  // namespace game
