#include "game/systems/resource_system.h"

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/managers/shop_events.h"
#include "game/systems/player/player_movement.h"

namespace game {

void ResourceSystem::Describe(engine::TypeBuilder<ResourceSystem>& t) {
    t.Requires<engine::Collider>();
    t.Field("resourceType", &ResourceSystem::resourceType);
}

void ResourceSystem::OnEnable() {
    ShopEvents::Of(scene()).OnCloseUpgradePanel.Subscribe(this, &ResourceSystem::StopCollisionForAWhile);
}

void ResourceSystem::OnDisable() {
    ShopEvents::Of(scene()).OnCloseUpgradePanel.Unsubscribe(this, &ResourceSystem::StopCollisionForAWhile);
}

void ResourceSystem::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().GetComponent<PlayerMovement>() && !stopCollision)
        ShopEvents::Of(scene()).EnterResourceArea(resourceType);
}

void ResourceSystem::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().GetComponent<PlayerMovement>()) stopCollision = false;
}

void ResourceSystem::StopCollisionForAWhile() {
    stopCollision = true;
    // Captured in place of this, and tested when the call fires, because the component may be
    // destroyed during the three seconds.
    engine::Ref<ResourceSystem> self(this);
    engine::Tweens::Of(scene()).DelayedCall(
        3.0f,
        [self] {
            if (self) self->stopCollision = false;
        },
        true);
}

}  // namespace game
