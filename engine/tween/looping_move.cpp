/*
 * Awake records the local rest position; enabling snaps back to it and starts an endless yoyo
 * tween, and disabling kills that tween before restoring the position, so Awake has to run first.
 */
#include "engine/tween/looping_move.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"

namespace engine {

void LoopingMove::Describe(TypeBuilder<LoopingMove>& t) {
    t.Field("offset", &LoopingMove::offset);
    t.Field("duration", &LoopingMove::duration);
    t.Field("ease", &LoopingMove::ease);
}

void LoopingMove::Awake() {
    restPosition = transform().LocalPosition();
}

void LoopingMove::OnEnable() {
    transform().SetLocalPosition(restPosition);
    Tweens::Of(scene())
        .LocalMove(transform(), restPosition + offset, duration)
        .SetEase(ease)
        .SetLoops(-1, LoopType::Yoyo);
}

// Kill(transform()) ends every tween on this transform, including those that other code started.
void LoopingMove::OnDisable() {
    // Found, not made: the scene may be closing.
    if (Tweens* tweens = scene().FindSystem<Tweens>()) tweens->Kill(transform());
    transform().SetLocalPosition(restPosition);
}

void RegisterTweenTypes() {
    TypeRegistry::Get().Register<LoopingMove>("LoopingMove");
}

}  // namespace engine
