#pragma once
// Shows and hides the two office upgrade panels, and sets the game's frame-rate cap.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/resource_type.h"

namespace engine {
class PanelGroup;
}

namespace game {

class UIManager : public engine::Component {
public:
    // The scene's upgrade panels, published when it wakes; nullptr when the scene has none.
    static UIManager* Instance(const engine::Scene& scene);

    engine::Ref<engine::PanelGroup> workerUpgradePanel;
    engine::Ref<engine::PanelGroup> playerUpgradePanel;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void EnableUpgradePanelFor(ResourceType obj);
    void CloseUpgradesPanel();

    static void Describe(engine::TypeBuilder<UIManager>& t);
};

}  // namespace game
