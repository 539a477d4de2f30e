#pragma once
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class Animator;
}

namespace game {

// Drives the character's walk blend.
class PlayerAnimation : public engine::Component {
public:
    engine::Ref<engine::Animator> playerAnim;

    // The controller's id of the float parameter "MoveBlend".
    static int Move();

    void PlayStrafeAnim(float value);

    static void Describe(engine::TypeBuilder<PlayerAnimation>& t);
};

}  // namespace game
