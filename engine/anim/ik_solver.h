#pragma once
// The full-body IK pose of a character: while this component is enabled the renderer poses the
// arms forward, hands on `target` when there is one. The game switches it as a whole with
// SetEnabled; the pose itself is the renderer's.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

class IkSolver : public Component {
public:
    // Where the hands go (the carried stack's base); empty: straight forward at chest height.
    Ref<Transform> target;
    // How far the pose pulls from the animated pose, 0..1.
    float weight = 1;

    // The IK pose applies: enabled on an active object.
    bool IsOn() const { return IsActiveAndEnabled(); }

    static void Describe(TypeBuilder<IkSolver>& t);
};

}  // namespace engine
