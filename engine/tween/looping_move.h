#pragma once
// Moves its object back and forth for as long as it is live: from where it stands to `offset`
// away (local, in the parent's space) and back, each way in `duration` seconds, forever. A
// marker that bobs over a spot, a sign that sways. Switched off it stops where it is and goes
// back to its resting place; switched on it starts again from there.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/tween/ease.h"

namespace engine {

class LoopingMove : public Component {
public:
    glm::vec3 offset{0, 0.5f, 0};
    float duration = 0.5f;  // seconds one way
    Ease ease = Ease::InOutSine;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<LoopingMove>& t);

private:
    glm::vec3 restPosition{0};
};

void RegisterTweenTypes();

}  // namespace engine
