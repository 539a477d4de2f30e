#include "game/helpers/btn_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/tween/tweens.h"
#include "engine/ui/event_system.h"
#include "game/managers/audio_manager.h"

namespace game {

void BtnAnimator::Describe(engine::TypeBuilder<BtnAnimator>& t) {
    t.Field("animateDelay", &BtnAnimator::animateDelay);
    t.Field("scaleDecrement", &BtnAnimator::scaleDecrement);
    t.Field("animateEase", &BtnAnimator::animateEase);
}

void BtnAnimator::Start() {
    audioManager = AudioManager::Instance(scene());
}

void BtnAnimator::LateUpdate() {
    const engine::EventSystem& events = engine::EventSystem::Of(scene());
    if (!events.PointerDownThisFrame()) return;
    engine::GameObject* button = events.Selected();
    if (!button || !button->CompareTag("Button")) return;
    // The sound is optional: without an audio manager the pulse still runs.
    if (AudioManager* audio = audioManager.Get()) audio->PlaySound("Btn");
    engine::Transform& t = button->transform();
    auto& tweens = engine::Tweens::Of(scene());
    // Ends a pulse still running, so that two tweens never write the same scale.
    tweens.Kill(t);
    tweens.Scale(t, 1.0f, 0).SetEase(engine::Ease::Linear);
    // Two runs in yoyo: down to scaleDecrement and back to 1.
    tweens.Scale(t, scaleDecrement, animateDelay).SetEase(animateEase).SetLoops(2, engine::LoopType::Yoyo);
}

}  // namespace game
