#pragma once
// One level of an upgrade row: a filled look and an empty look. Once filled it stays filled.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

class UpgradeTick : public engine::Component {
public:
    engine::Ref<engine::GameObject> done;
    engine::Ref<engine::GameObject> unDone;

    void DoneUpgrade();

    static void Describe(engine::TypeBuilder<UpgradeTick>& t);
};

}  // namespace game
