#pragma once
// The floor arrow: it glides to the mission target, a share of the remaining way each frame
// (frame time x 20, at most all of it), and stays there. Its rotation is the scene's.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class ArrowPointer : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    // A hint's place, which comes before the mission's while it is set (HintGuide).
    engine::Ref<engine::Transform> hintTarget;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<ArrowPointer>& t);
};

}  // namespace game
