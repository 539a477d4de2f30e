#include "game/helpers/arrow_pointer.h"

#include <algorithm>

#include "engine/core/type_builder.h"

namespace game {

void ArrowPointer::Describe(engine::TypeBuilder<ArrowPointer>& t) {
    t.Field("target", &ArrowPointer::target);
}

void ArrowPointer::LateUpdate() {
    engine::Transform* goal = hintTarget ? hintTarget.Get() : target.Get();
    if (!goal) return;
    // A frame of 0.05 s or longer lands on the target.
    const float share = std::clamp(FrameTime().deltaTime * 20.0f, 0.0f, 1.0f);
    const glm::vec3 at = transform().Position();
    transform().SetPosition(at + (goal->Position() - at) * share);
}

}  // namespace game
