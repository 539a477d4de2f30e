#pragma once
// An office area. The player walking in opens the office's upgrade panel; after a panel is
// closed every area ignores the player until it walks out or 3 real seconds pass.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "game/enumerators/resource_type.h"

namespace game {

class ResourceSystem : public engine::Component {
public:
    ResourceType resourceType = ResourceType::Worker;
    bool stopCollision = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void StopCollisionForAWhile();

    static void Describe(engine::TypeBuilder<ResourceSystem>& t);
};

}  // namespace game
