#pragma once
// The game's publish/subscribe hub, one per scene so that two shops in one process never hear each
// other: one event per happening and one raise operation for each. Components subscribe to their
// own scene's events when enabled and unsubscribe when disabled; raisers raise on their own scene's.
#include <memory>

#include "engine/core/scene_system.h"
#include "engine/events/event.h"
#include "game/enumerators/resource_type.h"

namespace engine {
class Scene;
}

namespace game {

class ShopEvents : public engine::SceneSystem {
public:
    static constexpr engine::SystemOrder kOrder{engine::SystemPhase::None, 0};
    using SceneSystem::SceneSystem;

    // The scene's events, made on first use.
    static ShopEvents& Of(engine::Scene& scene);

    engine::Event<> OnDineInCustomerServed;
    engine::Event<> OnAddWorker;
    engine::Event<> OnIncrementSpeedPlayer;
    engine::Event<> OnIncrementLimitPlayer;
    engine::Event<> OnIncrementLimitWorker;
    engine::Event<> OnIncrementSpeedWorker;
    engine::Event<> OnIncrementProfits;
    engine::Event<> OnCashUpdated;
    engine::Event<> OnDriveThurCustomerServed;
    engine::Event<> OnCloseUpgradePanel;
    engine::Event<ResourceType> OnEnterResourceArea;

    void DineInCustomerServed() const { OnDineInCustomerServed.Raise(); }
    void DriveThurCustomerServed() const { OnDriveThurCustomerServed.Raise(); }
    void EnterResourceArea(ResourceType obj) const { OnEnterResourceArea.Raise(obj); }
    void CloseUpgradePanel() const { OnCloseUpgradePanel.Raise(); }
    void CashUpdated() const { OnCashUpdated.Raise(); }
    void AddWorkerEvent() const { OnAddWorker.Raise(); }
    void IncrementSpeedPlayer() const { OnIncrementSpeedPlayer.Raise(); }
    void IncrementSpeedWorker() const { OnIncrementSpeedWorker.Raise(); }
    void IncrementLimitPlayer() const { OnIncrementLimitPlayer.Raise(); }
    void IncrementLimitWorker() const { OnIncrementLimitWorker.Raise(); }
    void IncrementProfits() const { OnIncrementProfits.Raise(); }

    // Expires with the scene, and these events with it. A listener that is not a scene object
    // must unsubscribe itself, and may do so only while this has not expired.
    std::weak_ptr<const void> Lifetime() const { return lifetime; }

private:
    std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);
};

}  // namespace game
