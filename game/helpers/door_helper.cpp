/*
 * Turns a door pivot between two angles as tagged colliders enter and leave the trigger. The
 * isOpened flag gates both events, and Swing replaces whatever turn is running.
 */
#include "game/helpers/door_helper.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"

namespace game {

void DoorHelper::Describe(engine::TypeBuilder<DoorHelper>& t) {
    t.Field("doorPivot", &DoorHelper::doorPivot, engine::Required);
    t.Field("openingDelay", &DoorHelper::openingDelay);
    t.Field("openingAngle", &DoorHelper::openingAngle);
    t.Field("closingAngle", &DoorHelper::closingAngle);
    t.Field("isOpened", &DoorHelper::isOpened);
}

void DoorHelper::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Mover") || isOpened) return;
    Swing(openingAngle);
    // Set as the swing starts, not when it ends, so an exit during the opening can already close
    // the door.
    isOpened = true;
}

void DoorHelper::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Mover") || !isOpened) return;
    Swing(closingAngle);
    isOpened = false;
}

void DoorHelper::Swing(float angle) {
    engine::Transform* pivot = doorPivot.Get();
    if (!pivot) return;
    auto& tweens = engine::Tweens::Of(scene());
    // Without this an unfinished opening and the new closing would both drive the pivot.
    tweens.Kill(*pivot);
    tweens.LocalRotate(*pivot, glm::vec3(0, angle, 0), openingDelay).SetEase(engine::Ease::Linear);
}

}  // namespace game
