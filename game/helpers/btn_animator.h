#pragma once
// Watches every on-screen button: a press while a control tagged "Button" is selected plays the
// click sound and a shrink-and-return pulse on that control, restarted from full size when it
// is pressed again within a pulse.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"

namespace game {

class AudioManager;

class BtnAnimator : public engine::Component {
public:
    float animateDelay = 0;    // seconds of one half of the pulse
    float scaleDecrement = 0;  // the uniform scale the button shrinks to
    engine::Ease animateEase = engine::Ease::OutQuad;
    engine::Ref<AudioManager> audioManager;

    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<BtnAnimator>& t);
};

}  // namespace game
