#pragma once
// Scrolls the main texture of one material of the mesh renderer on this object while switched on
// (belts, water). The offset grows without bound; it is never wrapped back into 0..1.
// MoveSetter is bound in the scene to start and stop it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class TextureAnimate : public engine::Component {
public:
    int32_t matIndex = 0;
    engine::Ref<engine::MeshRenderer> renderer;
    float speedY = 0.1f;  // texture units per second
    float speedX = 0.1f;
    float curX = 0;
    float curY = 0;
    float curMultiplier = 0;
    static int MainTex;
    bool toMove = false;

    void Start() override;
    void LateUpdate() override;

    void MoveSetter(bool move) { toMove = move; }

    static void Describe(engine::TypeBuilder<TextureAnimate>& t);
};

}  // namespace game
