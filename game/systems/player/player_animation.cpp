/*
 * Feeds a blend value to the animator parameter "MoveBlend", whose hashed id is computed once, on
 * first use; without an animator the value is dropped.
 */
#include "game/systems/player/player_animation.h"

#include "engine/anim/animator.h"
#include "engine/core/type_builder.h"

namespace game {

int PlayerAnimation::Move() {
    static const int id = engine::Animator::StringToHash("MoveBlend");
    return id;
}

void PlayerAnimation::PlayStrafeAnim(float value) {
    if (playerAnim) playerAnim->SetFloat(Move(), value);
}

void PlayerAnimation::Describe(engine::TypeBuilder<PlayerAnimation>& t) {
    t.Field("playerAnim", &PlayerAnimation::playerAnim);
}

}  // namespace game
