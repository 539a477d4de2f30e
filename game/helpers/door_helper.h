#pragma once
// Swings a door open when a character tagged "Mover" walks into its trigger and shut when one
// walks out. It does not count: the first to leave shuts it, even with another still inside.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class DoorHelper : public engine::Component {
public:
    engine::Ref<engine::Transform> doorPivot;
    float openingDelay = 0;  // seconds of one swing
    float openingAngle = 0;  // degrees about the vertical axis, local
    float closingAngle = 0;
    bool isOpened = false;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<DoorHelper>& t);

private:
    void Swing(float angle);
};

}  // namespace game
